// Colours from and to hexadecimal text. Reading takes "RGB", "RRGGBB" or
// "RRGGBBAA" with an optional leading "#"; writing gives "RRGGBBAA", so a
// written text reads back as the same colour. Eight digits always carry
// alpha last, in both directions.
#pragma once

#include <QColor>
#include <QString>

// Never fails: a text of any other length gives transparent black, and each
// pair is read the way strtoul reads base 16 (it stops at the first non-digit).
QColor colorWithHexString(const QString& hexString);

// Eight upper-case digits: red, green, blue, alpha.
QString hexString(const QColor& color);
