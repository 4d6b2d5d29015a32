/*
 * Converts between hex text and colours. Reading drops one leading "#", splits the rest into
 * user-perceived characters, widens short forms to eight characters and turns each pair into one
 * channel. Writing rounds each channel back to a byte, with alpha last.
 */
#include "common/ColorWithHexString.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The user-perceived characters of `text`.
QStringList characters(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder returns -1 once past the end, so each piece runs from the previous boundary to
    // the current one.
    while (finder.toNextBoundary() >= 0) {
        out << text.mid(start, finder.position() - start);
        start = finder.position();
    }
    return out;
}

int pairValue(const QString& pair)
{
    const QByteArray bytes = pair.toUtf8();
    return int(std::strtoul(bytes.constData(), nullptr, 16) & 0xFFFFFFFFu);
}

} // namespace

QColor colorWithHexString(const QString& hexString)
{
    const QString text = hexString.startsWith(u'#') ? hexString.mid(1) : hexString;
    QStringList chars = characters(text);
    // The widening steps must run in this order: "F80" becomes "FF8800" here, then gains an opaque
    // "FF" below.
    if (chars.size() == 3)
        chars = {chars[0], chars[0], chars[1], chars[1], chars[2], chars[2]};
    if (chars.size() == 6)
        chars += QStringList{"F", "F"};
    if (chars.size() != 8)
        return QColor::fromRgbF(0, 0, 0, 0);
    double v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = std::min(1.0, pairValue(chars[2 * i] + chars[2 * i + 1]) / 255.0);
    return QColor::fromRgbF(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

QString hexString(const QColor& color)
{
    const auto byte = [](double c) { return int(std::lround(c * 255.0)) & 0xFF; };
    // An invalid colour is written as opaque black, "000000FF".
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(0, 0, 0);
    return QString::asprintf("%02X%02X%02X%02X", byte(rgb.redF()), byte(rgb.greenF()), byte(rgb.blueF()),
                             byte(color.isValid() ? rgb.alphaF() : 1.0));
}
