/*
 * Turns a type's mangled name into readable text and hands it to `Reusable::reuseIdentifier`,
 * first rewriting names of classes that sit directly in an anonymous namespace.
 */
#include "widgets/controls/settings-table/CellIdentifier.h"

#include "render/support/Reusable.h"

#include <QRegularExpression>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

QString printedTypeName(const char* mangledName)
{
    int status = 0;
    // `__cxa_demangle` returns a malloc'ed buffer, so it must be released with `free`, not
    // `delete`. On failure the mangled name is used as it is.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status),
                                                     std::free);
    const QString name = status == 0 && demangled ? QString::fromLatin1(demangled.get())
                                                  : QString::fromLatin1(mangledName);
    // Anchored at both ends, so nested or templated names do not match and are returned as
    // printed.
    static const QRegularExpression fileLocal(QStringLiteral("^\\(anonymous namespace\\)::(\\w+)$"));
    const QRegularExpressionMatch m = fileLocal.match(name);
    if (!m.hasMatch())
        return name;
    // The mangled name differs between files only by the class name, so it
    // stands in for the file's discriminator.
    const QString discriminator =
        QStringLiteral("%1").arg(qHash(QByteArray(mangledName)) & 0xFFFFFFFFu, 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("(%1 in _%2)").arg(m.captured(1), discriminator);
}

QString reuseIdentifierForType(const std::type_info& type)
{
    return Reusable::reuseIdentifier(printedTypeName(type.name()));
}
