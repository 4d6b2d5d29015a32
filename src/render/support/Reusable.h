// The reuse identifier that table-view cells derive from their own type name,
// and the regular-expression capture helper behind it.
#pragma once
#include <QString>
#include <QStringList>

namespace Reusable {

// The identifier for a type whose textual description is `typeDescription`.
// A description of the form "(Name in _1A2B3C)" — how a type private to one
// source file is described — yields "Name"; any other description is used
// unchanged.
QString reuseIdentifier(const QString& typeDescription);

// For a QObject-derived cell type: its class name, run through the rule above.
template <class Cell>
QString reuseIdentifier()
{
    return reuseIdentifier(QString::fromLatin1(Cell::staticMetaObject.className()));
}

// Every match of `pattern` in `text`, in order, each contributing its whole
// match first and then its groups. An invalid pattern or no match gives an
// empty list. Matching is case-insensitive.
QStringList captures(const QString& pattern, const QString& text);

} // namespace Reusable
