// The reuse identifier of a cell class: its printed type name run through
// the `Reusable` rule. A class in an anonymous namespace is printed the way
// a type private to one source file is ("(Name in _1F2E3D4C)"), so the rule
// gives its bare name; any other class is printed with its namespaces.
#pragma once

#include <QString>

#include <typeinfo>

// The printed name of the type whose mangled name is `mangledName`.
QString printedTypeName(const char* mangledName);

// `Reusable::reuseIdentifier` of the printed name.
QString reuseIdentifierForType(const std::type_info& type);

template <class Cell>
QString reuseIdentifierOf()
{
    return reuseIdentifierForType(typeid(Cell));
}
