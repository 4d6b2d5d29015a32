#include "platform/settings/Settings.h"

#include <QFile>
#include <QSettings>

namespace platform {

Settings Settings::load(const QString& filePath)
{
    Settings s;
    if (QFile::exists(filePath)) {
        QSettings ini(filePath, QSettings::IniFormat);
        for (const QString& key : ini.allKeys())
            s.fileValues_.insert(key, ini.value(key).toString());
    }
    return s;
}

QString Settings::environmentName(const QString& key)
{
    QString name = QStringLiteral("VISTALOOM_") + key.toUpper();
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return name;
}

QString Settings::value(const QString& key) const
{
    if (auto it = overrides_.constFind(key); it != overrides_.constEnd())
        return *it;
    const QByteArray env = qgetenv(environmentName(key).toUtf8().constData());
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    return fileValues_.value(key);
}

bool Settings::contains(const QString& key) const
{
    return !value(key).isEmpty();
}

void Settings::set(const QString& key, const QString& value)
{
    overrides_.insert(key, value);
}

} // namespace platform
