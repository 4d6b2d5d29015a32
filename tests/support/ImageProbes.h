// Measurements the screen grab tests take of a grabbed picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace testing_support {

// The mean colour of `area` of `image` (the part inside the picture), or an
// invalid colour when nothing of it is inside.
inline QColor meanColour(const QImage& image, const QRect& area)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

} // namespace testing_support
