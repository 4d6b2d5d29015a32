#include "Hero.h"

#include "Painters.h"

#include <QPainter>
#include <QRadialGradient>

namespace painters {

QImage heroPicture(int width, int height)
{
    QImage image = landscape(width, height, seedOf(QStringLiteral("hero1")), TimeOfDay::sunset);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A warm glow along the horizon and darker corners draw the eye to the
    // middle of the wide frame.
    QRadialGradient glow(QPointF(width * 0.5, height * 0.55), width * 0.45);
    glow.setColorAt(0.0, QColor(255, 190, 120, 70));
    glow.setColorAt(1.0, QColor(255, 190, 120, 0));
    painter.fillRect(image.rect(), glow);
    QRadialGradient vignette(QPointF(width * 0.5, height * 0.5), width * 0.75);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(10, 5, 25, 150));
    painter.fillRect(image.rect(), vignette);
    return image;
}

} // namespace painters
