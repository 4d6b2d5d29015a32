/*
 * Turns the text of a table cell into a number, a flag or an optional text. The row readers look a
 * column up and, for numbers and flags, hand its cell to the prefix scanners, which ignore
 * whatever follows the number. The strict pair instead gives nothing unless the number fills the
 * cell. Both float readers go through one C-locale handle, so the decimal separator is a point
 * whatever locale the process has set.
 */
#include "catalogue/CatalogueCells.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace catalogue_cells {

namespace {

qsizetype skipWhiteSpace(const QString& cell)
{
    qsizetype i = 0;
    while (i < cell.size() && cell.at(i).isSpace())
        ++i;
    return i;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Made on the first call and kept for the life of the process, so reading a cell does not build a
// locale each time.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

qint32 integerPrefix(const QString& cell)
{
    qsizetype i = skipWhiteSpace(cell);
    bool negative = false;
    if (i < cell.size() && (cell.at(i) == u'+' || cell.at(i) == u'-')) {
        negative = cell.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    // The cap is one above the largest 32-bit value, 2147483648, so that its negation is exactly
    // the smallest one. Capping after each digit also keeps the product far from 64-bit overflow,
    // however long the cell: "-9999999999" ends as -2147483648 and "9999999999" as 2147483647.
    const qint64 cap = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; i < cell.size() && isDigit(cell.at(i)); ++i) {
        value = value * 10 + (cell.at(i).unicode() - u'0');
        if (value > cap)
            value = cap;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (value < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

float floatPrefix(const QString& cell)
{
    qsizetype i = skipWhiteSpace(cell);
    QByteArray number;
    if (i < cell.size() && (cell.at(i) == u'+' || cell.at(i) == u'-'))
        number.append(char(cell.at(i++).unicode()));
    bool digits = false;
    for (; i < cell.size() && isDigit(cell.at(i)); ++i, digits = true)
        number.append(char(cell.at(i).unicode()));
    // Digits on either side of the point are enough: ".5" and "5." are numbers, while "." alone
    // gives 0.
    if (i < cell.size() && cell.at(i) == u'.') {
        number.append('.');
        for (++i; i < cell.size() && isDigit(cell.at(i)); ++i, digits = true)
            number.append(char(cell.at(i).unicode()));
    }
    if (!digits)
        return 0;
    // The exponent is gathered aside and joined only once it has a digit, so "2e+" reads as 2 and
    // "2e3" as 2000.
    if (i < cell.size() && (cell.at(i) == u'e' || cell.at(i) == u'E')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (j < cell.size() && (cell.at(j) == u'+' || cell.at(j) == u'-'))
            exponent.append(char(cell.at(j++).unicode()));
        if (j < cell.size() && isDigit(cell.at(j))) {
            for (; j < cell.size() && isDigit(cell.at(j)); ++j)
                exponent.append(char(cell.at(j).unicode()));
            number.append(exponent);
        }
    }
    return strtof_l(number.constData(), nullptr, cLocale());
}

qint64 integer(const Row& row, const QString& column)
{
    const auto it = row.constFind(column);
    return it == row.constEnd() ? 0 : integerPrefix(*it);
}

float real(const Row& row, const QString& column)
{
    const auto it = row.constFind(column);
    return it == row.constEnd() ? 0.0f : floatPrefix(*it);
}

// Goes by the number at the start of the cell: "1" and " 1x" are true, "2", "true" and an empty
// cell are false.
bool boolean(const Row& row, const QString& column)
{
    const auto it = row.constFind(column);
    return it != row.constEnd() && integerPrefix(*it) == 1;
}

std::optional<QString> text(const Row& row, const QString& column)
{
    const auto it = row.constFind(column);
    if (it == row.constEnd())
        return std::nullopt;
    return *it;
}

// Unlike text(), an empty cell counts as absent here.
std::optional<QString> path(const Row& row, const QString& column)
{
    const auto it = row.constFind(column);
    if (it == row.constEnd() || it->isEmpty())
        return std::nullopt;
    return *it;
}

QString lutPath(const Row& row, const QString& column)
{
    return path(row, column).value_or(QStringLiteral("original.png"));
}

std::optional<qint64> strictInteger(const QString& cell)
{
    // A character outside Latin-1 is either dropped, which the size comparison catches, or
    // replaced, which the digit loop catches.
    const QByteArray ascii = cell.toLatin1();
    if (cell.isEmpty() || ascii.size() != cell.size())
        return std::nullopt;
    qsizetype start = (ascii.at(0) == '+' || ascii.at(0) == '-') ? 1 : 0;
    if (start == ascii.size())
        return std::nullopt;
    for (qsizetype i = start; i < ascii.size(); ++i)
        if (ascii.at(i) < '0' || ascii.at(i) > '9')
            return std::nullopt;
    // from_chars takes no "+".
    const char* first = ascii.constData() + (ascii.at(0) == '+' ? 1 : 0);
    const char* last = ascii.constData() + ascii.size();
    qint64 value = 0;
    // A number beyond 64 bits is refused, not saturated as in integerPrefix: "9223372036854775808"
    // gives nothing.
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::optional<double> strictFloat(const QString& cell)
{
    // strtod_l skips leading white space by itself, so it has to be ruled out beforehand.
    if (cell.isEmpty() || cell.at(0).isSpace())
        return std::nullopt;
    const QByteArray utf8 = cell.toUtf8();
    if (utf8.contains('\0'))
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(utf8.constData(), &end, cLocale());
    // The end pointer must have moved and reached the last byte: "1.5px" stops after 3 of 5 bytes
    // and gives nothing.
    if (end == utf8.constData() || end != utf8.constData() + utf8.size())
        return std::nullopt;
    return value;
}

} // namespace catalogue_cells
