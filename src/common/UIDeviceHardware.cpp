#include "common/UIDeviceHardware.h"

#include <QStringList>

#include <sys/utsname.h>

QString UIDeviceHardware::platform() const
{
    struct utsname name {};
    if (uname(&name) != 0)
        return {};
    return QString::fromUtf8(name.machine);
}

int UIDeviceHardware::resolutionSupported() const { return resolutionSupportedFor(platform()); }

int UIDeviceHardware::resolutionSupportedFor(const QString& identifier)
{
    const auto containsAny = [&](const QStringList& parts) {
        for (const QString& p : parts)
            if (identifier.contains(p))
                return true;
        return false;
    };
    const auto range = [](const QString& prefix, int from, int to) {
        QStringList parts;
        for (int i = from; i <= to; ++i)
            parts.append(prefix + QString::number(i));
        return parts;
    };
    // Every matching rule sets the level; the last one decides.
    int level = 3;
    if (containsAny({"iPhone1", "iPhone2", "iPod1", "iPod2", "iPod3", "iPad1"}))
        level = 0;
    if (containsAny(range("iPhone", 3, 8)))
        level = 1;
    if (containsAny(range("iPhone", 9, 11)))
        level = 2;
    if (containsAny(range("iPhone", 12, 20)))
        level = 3;
    if (containsAny(range("iPad", 2, 5)))
        level = 0;
    if (identifier.contains(QLatin1String("iPad6")))
        level = 1;
    if (containsAny(range("iPad", 7, 10)))
        level = 3;
    if (identifier.contains(QLatin1String("iPad11")))
        level = 2;
    if (containsAny(range("iPad", 12, 20)))
        level = 3;
    if (containsAny(range("iPod", 5, 7)))
        level = 0;
    if (containsAny(range("iPod", 8, 12)))
        level = 2;
    if (identifier.contains(QLatin1String("arm")) || identifier == QLatin1String("i386")
        || identifier == QLatin1String("x86_64"))
        level = 3;
    return level;
}

QString UIDeviceHardware::platformString() const { return platformStringFor(platform()); }

QString UIDeviceHardware::platformStringFor(const QString& identifier)
{
    if (identifier == QLatin1String("i386") || identifier == QLatin1String("x86_64"))
        return QStringLiteral("Simulator");
    if (identifier == QLatin1String("iPhone1,1"))
        return QStringLiteral("iPhone 1G");
    if (identifier == QLatin1String("iPhone1,2"))
        return QStringLiteral("iPhone 3G");
    if (identifier == QLatin1String("iPod1,1"))
        return QStringLiteral("iPod Touch 1G");
    if (identifier == QLatin1String("iPad1,1"))
        return QStringLiteral("iPad");
    return identifier;
}
