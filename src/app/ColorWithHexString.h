// Colours from hexadecimal text: "RGB", "RRGGBB" or "RRGGBBAA", with an
// optional leading "#". Used for the panel colour and the feedback widgets.
#pragma once

#include <QColor>
#include <QString>

// An invalid colour when the text is not three, six or eight hex digits.
QColor colorWithHexString(const QString& hexString);
