#include "app/ColorWithHexString.h"

QColor colorWithHexString(const QString& hexString)
{
    QString hex = hexString.startsWith(u'#') ? hexString.mid(1) : hexString;
    for (QChar c : hex)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return {};
    if (hex.size() == 3)
        hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
    if (hex.size() == 6)
        hex += QLatin1String("FF");
    if (hex.size() != 8)
        return {};
    const auto component = [&](int i) { return hex.mid(i * 2, 2).toInt(nullptr, 16) / 255.0; };
    return QColor::fromRgbF(float(component(0)), float(component(1)), float(component(2)), float(component(3)));
}
