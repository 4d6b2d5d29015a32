/*
 * Turns hex text into a clamped 32-bit number, then splits its low 24 bits into red, green and
 * blue. Bits above those are ignored, and alpha comes only from the argument, clamped to 0 to 1.
 */
#include "common/ColorUtil.h"

#include "platform/log/Log.h"

namespace {

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

QColor ColorUtil::colorFromHexString(const QString& text, float alpha)
{
    const QString rest = text.mid(1);
    qsizetype i = 0;
    while (i < rest.size() && rest.at(i).isSpace())
        ++i;
    // The prefix is skipped only when a hex digit follows it; otherwise the "0" is read as a digit
    // and reading stops at the "x".
    if (i + 2 < rest.size() + 1 && rest.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0
        && i + 2 < rest.size() && hexDigit(rest.at(i + 2)) >= 0)
        i += 2;
    quint64 value = 0;
    // Longer numbers stick at 0xFFFFFFFF instead of wrapping, so nine or more significant digits
    // give white.
    for (; i < rest.size() && hexDigit(rest.at(i)) >= 0; ++i)
        value = std::min<quint64>((value << 4) | quint64(hexDigit(rest.at(i))), 0xFFFFFFFFull);
    return colorFromHexValue(quint32(value), alpha);
}

QColor ColorUtil::colorFromHexValue(quint32 value, float alpha)
{
    return QColor::fromRgbF(float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
                            float(value & 0xFF) / 255.0f, std::clamp(alpha, 0.0f, 1.0f));
}
