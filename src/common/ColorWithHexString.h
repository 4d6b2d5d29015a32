// Colours from and to hexadecimal text. Reading takes "RGB", "RRGGBB" or
// "AARRGGBB" with an optional leading "#"; writing gives "RRGGBBAA". The two
// forms put alpha at opposite ends, so a written text does not read back the
// same: stored texts of both kinds rely on this.
#pragma once

#include <QColor>
#include <QString>

// Never fails: a text of any other length gives transparent black, and each
// pair is read the way strtoul reads base 16 (it stops at the first non-digit).
QColor colorWithHexString(const QString& hexString);

// Eight upper-case digits: red, green, blue, alpha.
QString hexString(const QColor& color);
