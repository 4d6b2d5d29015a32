// The user-defaults store and the Services member that creates it.
#include "platform/defaults/UserDefaults.h"

#include "platform/Services.h"
#include "platform/files/FileLock.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::shared_ptr<UserDefaults> UserDefaults::open(const QString& path, const PlistLimits& limits)
{
    return std::make_shared<UserDefaults>(path, limits);
}

UserDefaults& UserDefaults::shared()
{
    return Services::current().defaults();
}

UserDefaults::UserDefaults(const QString& path, const PlistLimits& limits) : path_(path), limits_(limits)
{
    load();
}

namespace {

// Opens `path` for reading only when it is a regular file. The descriptor is
// opened without blocking and checked before anything is read, so a FIFO or
// a device put in the file's place can neither stall nor feed the reader.
// Answers -1 with a reason otherwise.
int openRegularFile(const QString& path, QString* reason)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *reason = QStringLiteral("not a regular file");
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never block; restore the ordinary mode anyway.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// How long a write waits for another running copy to let go of the file.
constexpr std::chrono::milliseconds lockWait(5000);

} // namespace

UserDefaults::FileStamp UserDefaults::stampOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec)};
}

std::optional<PlistDictionary> UserDefaults::readFile(QString* error, bool* unopenable) const
{
    *unopenable = false;
    QString reason;
    const int fd = openRegularFile(path_, &reason);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        *unopenable = true;
        *error = reason.isEmpty() ? file.errorString() : reason;
        return std::nullopt;
    }
    // Read one byte beyond the limit so an oversized file is told apart
    // without reading all of it.
    const QByteArray bytes = readUpTo(file, limits_.maxBytes);
    file.close();
    if (bytes.size() > limits_.maxBytes) {
        *error = QStringLiteral("file is larger than %1 bytes").arg(limits_.maxBytes);
        return std::nullopt;
    }
    std::optional<PlistValue> root = PlistValue::parse(bytes, error, limits_);
    if (root && !root->isDictionary()) {
        *error = QStringLiteral("top value is not a dictionary (found %1)").arg(root->typeName());
        return std::nullopt;
    }
    if (!root)
        return std::nullopt;
    return root->toDictionary();
}

void UserDefaults::load()
{
    const QFileInfo info(path_);
    if (!info.exists() && !info.isSymLink())
        return;
    const FileStamp fileStamp = stampOf(path_);
    QString error;
    bool unopenable = false;
    if (std::optional<PlistDictionary> read = readFile(&error, &unopenable)) {
        values_ = std::move(*read);
        seen_ = fileStamp;
        return;
    }
    if (unopenable) {
        // The file may be perfectly good and only out of reach right now:
        // leave it where it is and never write over it in this run.
        protectFile_ = true;
        platformLog(QStringLiteral("UserDefaults: cannot open %1 (%2); keeping it, changes stay in memory")
                        .arg(path_, error));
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

void UserDefaults::takeInOtherWritesLocked()
{
    const FileStamp now = stampOf(path_);
    if (!now.exists || now == seen_)
        return;
    QString error;
    bool unopenable = false;
    std::optional<PlistDictionary> merged = readFile(&error, &unopenable);
    if (!merged)
        return;  // what cannot be read now is written over only as before: with this store's values
    for (const QString& key : std::as_const(unwritten_)) {
        if (const PlistValue* ours = values_.find(key))
            merged->insert(key, *ours);
        else
            merged->remove(key);
    }
    values_ = std::move(*merged);
    seen_ = now;
}

UserDefaults::WriteResult UserDefaults::writeLocked()
{
    if (protectFile_) {
        platformLog(QStringLiteral("UserDefaults: not writing %1: an unreadable file is kept there").arg(path_));
        lastWriteOk_ = false;
        return WriteResult::Failed;
    }
    QString error;
    const QByteArray bytes = PlistValue(values_).toBinary(&error);
    if (bytes.isEmpty()) {
        platformLog(QStringLiteral("UserDefaults: cannot encode the store: %1").arg(error));
        lastWriteOk_ = false;
        return WriteResult::Refused;
    }
    // A file the next start could not read would be moved aside with every
    // value in it.
    if (bytes.size() > limits_.maxBytes) {
        platformLog(QStringLiteral("UserDefaults: not writing %1: the store would take %2 bytes, more than the %3 "
                                   "it can read back")
                        .arg(path_)
                        .arg(bytes.size())
                        .arg(limits_.maxBytes));
        lastWriteOk_ = false;
        return WriteResult::Refused;
    }
    lastWriteOk_ = writeFileAtomically(path_, bytes, &error);
    if (!lastWriteOk_) {
        platformLog(QStringLiteral("UserDefaults: cannot write %1: %2").arg(path_, error));
        return WriteResult::Failed;
    }
    unwritten_.clear();
    seen_ = stampOf(path_);
    return WriteResult::Written;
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
    const PlistValue* stored = values_.find(key);
    // The file already holds this value: writing it again would only cost a
    // whole-file rewrite (a session capture sets the same keys on every edit).
    if (stored && *stored == value && lastWriteOk_ && !protectFile_)
        return true;
    FileLock fileLock(path_ + QStringLiteral(".lock"));
    const bool busy = !lockAndTakeIn(fileLock);
    stored = values_.find(key);
    const std::optional<PlistValue> previous = stored ? std::optional<PlistValue>(*stored) : std::nullopt;
    values_.insert(key, value);
    const WriteResult result = busy ? WriteResult::Failed : writeLocked();
    if (result == WriteResult::Failed)
        unwritten_.insert(key);
    if (result == WriteResult::Refused) {
        // Undo the change, so the store in memory stays one the file can hold
        // and later writes of other keys are not refused along with it.
        if (previous)
            values_.insert(key, *previous);
        else
            values_.remove(key);
        platformLog(QStringLiteral("UserDefaults: the change of \"%1\" was refused and not kept").arg(key));
    }
    return result == WriteResult::Written;
}

bool UserDefaults::remove(const QString& key)
{
    QMutexLocker lock(&mutex_);
    FileLock fileLock(path_ + QStringLiteral(".lock"));
    const bool busy = !lockAndTakeIn(fileLock);
    if (!values_.remove(key))
        return true;
    const WriteResult result = busy ? WriteResult::Failed : writeLocked();
    if (result != WriteResult::Written)
        unwritten_.insert(key);
    return result == WriteResult::Written;
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&mutex_);
    FileLock fileLock(path_ + QStringLiteral(".lock"));
    if (!lockAndTakeIn(fileLock))
        return false;
    return writeLocked() == WriteResult::Written;
}

// Held around every write of the store: another running copy writes the
// same file. Without a lock file at all (an unwritable folder) the store
// writes as before; a lock another copy keeps past the wait is busy, and
// then nothing is written, since the file may hold keys not yet taken in.
bool UserDefaults::lockAndTakeIn(FileLock& fileLock)
{
    if (protectFile_)
        return true;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    switch (fileLock.lock(lockWait)) {
    case FileLock::State::held:
        takeInOtherWritesLocked();
        return true;
    case FileLock::State::unavailable:
        return true;
    case FileLock::State::busy:
        break;
    }
    platformLog(QStringLiteral("UserDefaults: not writing %1: another copy of the program keeps it locked; "
                               "the change stays pending")
                    .arg(path_));
    lastWriteOk_ = false;
    return false;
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
