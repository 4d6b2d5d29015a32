// The user-defaults store and the Services member that creates it.
#include "platform/defaults/UserDefaults.h"

#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace platform {

std::shared_ptr<UserDefaults> UserDefaults::open(const QString& path)
{
    return std::make_shared<UserDefaults>(path);
}

UserDefaults& UserDefaults::shared()
{
    return Services::current().defaults();
}

UserDefaults::UserDefaults(const QString& path) : path_(path)
{
    load();
}

void UserDefaults::load()
{
    QFile file(path_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // The file may be perfectly good and only out of reach right now:
        // leave it where it is and never write over it in this run.
        protectFile_ = true;
        platformLog(QStringLiteral("UserDefaults: cannot open %1 (%2); keeping it, changes stay in memory")
                        .arg(path_, file.errorString()));
        return;
    }
    const PlistLimits limits;
    QString error;
    std::optional<PlistValue> root;
    if (file.size() > limits.maxBytes) {
        error = QStringLiteral("file is larger than %1 bytes").arg(limits.maxBytes);
    } else {
        root = PlistValue::parse(file.readAll(), &error, limits);
        if (root && !root->isDictionary()) {
            error = QStringLiteral("top value is not a dictionary (found %1)").arg(root->typeName());
            root.reset();
        }
    }
    file.close();
    if (root) {
        values_ = root->toDictionary();
        return;
    }

    // Unreadable content: move it aside so it is kept for inspection and the
    // next write does not replace it, then start empty.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path_ + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path_ + QStringLiteral(".corrupt-") + stamp + QStringLiteral("-%1").arg(n);
    if (QFile::rename(path_, aside)) {
        platformLog(QStringLiteral("UserDefaults: %1 cannot be read (%2); moved it to %3 and started empty")
                        .arg(path_, error, aside));
    } else {
        protectFile_ = true;
        platformLog(QStringLiteral("UserDefaults: %1 cannot be read (%2) nor moved aside; keeping it, "
                                   "changes stay in memory")
                        .arg(path_, error));
    }
}

bool UserDefaults::writeLocked()
{
    if (protectFile_) {
        platformLog(QStringLiteral("UserDefaults: not writing %1: an unreadable file is kept there").arg(path_));
        lastWriteOk_ = false;
        return false;
    }
    QString error;
    const QByteArray bytes = PlistValue(values_).toBinary(&error);
    if (bytes.isEmpty()) {
        platformLog(QStringLiteral("UserDefaults: cannot encode the store: %1").arg(error));
        lastWriteOk_ = false;
        return false;
    }
    lastWriteOk_ = writeFileAtomically(path_, bytes, &error);
    if (!lastWriteOk_)
        platformLog(QStringLiteral("UserDefaults: cannot write %1: %2").arg(path_, error));
    return lastWriteOk_;
}

bool UserDefaults::isPresent(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return values_.contains(key);
}

QStringList UserDefaults::keys() const
{
    QMutexLocker lock(&mutex_);
    return values_.keys();
}

PlistValue UserDefaults::object(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return values_.value(key);
}

bool UserDefaults::set(const QString& key, const PlistValue& value)
{
    if (value.isNull())
        return remove(key);
    // A value the property-list form cannot hold (a string with a NUL, a date
    // out of range) is refused before it can spoil the whole store.
    QString error;
    if (!value.isEncodable(&error)) {
        platformLog(QStringLiteral("UserDefaults: cannot store \"%1\": %2").arg(key, error));
        return false;
    }
    QMutexLocker lock(&mutex_);
    values_.insert(key, value);
    return writeLocked();
}

bool UserDefaults::remove(const QString& key)
{
    QMutexLocker lock(&mutex_);
    if (!values_.remove(key))
        return true;
    return writeLocked();
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&mutex_);
    return writeLocked();
}

bool UserDefaults::lastWriteSucceeded() const
{
    QMutexLocker lock(&mutex_);
    return lastWriteOk_;
}

std::optional<bool> UserDefaults::boolIfPresent(const QString& key) const
{
    const PlistValue v = object(key);
    return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

std::optional<qint64> UserDefaults::integerIfPresent(const QString& key) const
{
    bool ok = false;
    const qint64 value = object(key).toInt64(0, &ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> UserDefaults::doubleIfPresent(const QString& key) const
{
    bool ok = false;
    const double value = object(key).toDouble(0, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> UserDefaults::stringIfPresent(const QString& key) const
{
    const PlistValue v = object(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataIfPresent(const QString& key) const
{
    const PlistValue v = object(key);
    return v.isData() ? std::optional<QByteArray>(v.toData()) : std::nullopt;
}

std::optional<QDateTime> UserDefaults::dateIfPresent(const QString& key) const
{
    const PlistValue v = object(key);
    return v.isDate() ? std::optional<QDateTime>(v.toDate()) : std::nullopt;
}

std::optional<QStringList> UserDefaults::stringListIfPresent(const QString& key) const
{
    return object(key).toStringList();
}

std::optional<PlistArray> UserDefaults::arrayIfPresent(const QString& key) const
{
    const PlistValue v = object(key);
    return v.isArray() ? std::optional<PlistArray>(v.toArray()) : std::nullopt;
}

std::optional<PlistDictionary> UserDefaults::dictionaryIfPresent(const QString& key) const
{
    const PlistValue v = object(key);
    return v.isDictionary() ? std::optional<PlistDictionary>(v.toDictionary()) : std::nullopt;
}

// Declared in Services.h; defined here, next to the class it creates.
UserDefaults& Services::defaults()
{
    if (!defaults_)
        defaults_ = UserDefaults::open(folders().config() + QStringLiteral("/defaults.plist"));
    return *defaults_;
}

} // namespace platform
