// Colours from "#RRGGBB" text or a 24-bit value with a given alpha.
#pragma once

#include <QColor>
#include <QString>

class ColorUtil {
public:
    // Skips the first character (the "#") and reads the rest as a hex number
    // the way a text scanner does: leading white space and "0x" accepted,
    // reading stops at the first non-hex character, no digits give 0.
    static QColor colorFromHexString(const QString& text, float alpha);
    static QColor colorFromHexValue(quint32 value, float alpha);
};
