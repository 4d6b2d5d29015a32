// Deployment settings: service endpoints, keys and tokens. They come from the
// settings file ("vistaloom.conf", INI form, in the configuration folder) and
// from environment variables named VISTALOOM_<KEY IN UPPER CASE>, which win.
// Values are secrets as often as not: nothing here ever logs one.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform {

class Settings {
public:
    Settings() = default;
    // Reads the INI file at `filePath` (missing is fine) and the process environment.
    static Settings load(const QString& filePath);

    // The value of `key`, or an empty text when it is not configured.
    QString value(const QString& key) const;
    bool contains(const QString& key) const;
    // Overrides a value in memory (tests, command-line set-up).
    void set(const QString& key, const QString& value);

    static QString environmentName(const QString& key);

private:
    QHash<QString, QString> fileValues_;
    QHash<QString, QString> overrides_;
};

} // namespace platform
