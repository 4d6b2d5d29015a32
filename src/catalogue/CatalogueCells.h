// Cell conversions of the catalogue tables. The preset and element-type
// tables read lenient prefixes in the manner of a C scanner ("12abc" is 12,
// "abc" is 0, 32-bit integers saturate); the AI tables accept a number only
// when it is the whole cell.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace catalogue_cells {

// The 32-bit integer at the start of the cell (after leading white space,
// optional sign), saturated; 0 when the cell does not start with a number.
qint32 integerPrefix(const QString& cell);
// The single-precision number at the start of the cell; 0 when none.
float floatPrefix(const QString& cell);

using Row = QHash<QString, QString>;
// Column readers: each gives the conversion's value for a missing column.
qint64 integer(const Row& row, const QString& column);
float real(const Row& row, const QString& column);
bool boolean(const Row& row, const QString& column);
std::optional<QString> text(const Row& row, const QString& column);
std::optional<QString> path(const Row& row, const QString& column);
QString lutPath(const Row& row, const QString& column);

// The whole cell as an optional sign and decimal digits fitting 64 bits.
std::optional<qint64> strictInteger(const QString& cell);
// The whole cell as one number in the C locale's notation (decimal, hex
// float, infinity, NaN, optional sign); no white space before it or text after.
std::optional<double> strictFloat(const QString& cell);

} // namespace catalogue_cells
