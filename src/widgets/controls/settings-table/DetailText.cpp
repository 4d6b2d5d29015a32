/*
 * Maps the kind of a detail text to a cell style and to a reuse-identifier suffix; the two
 * switches must stay in step so that rows of different styles get different identifiers, with
 * `none` taking the default in both.
 */
#include "widgets/controls/settings-table/DetailText.h"

TableViewCell::CellStyle DetailText::cellStyle() const
{
    switch (kind_) {
    case Kind::subtitle:
        return TableViewCell::CellStyle::subtitle;
    case Kind::value1:
        return TableViewCell::CellStyle::value1;
    case Kind::value2:
        return TableViewCell::CellStyle::value2;
    case Kind::none:
        break;
    }
    return TableViewCell::CellStyle::defaultStyle;
}

QString DetailText::reuseIdentifierSuffix() const
{
    switch (kind_) {
    case Kind::subtitle:
        return QStringLiteral(".subtitle");
    case Kind::value1:
        return QStringLiteral(".value1");
    case Kind::value2:
        return QStringLiteral(".value2");
    case Kind::none:
        break;
    }
    return QStringLiteral(".default");
}
