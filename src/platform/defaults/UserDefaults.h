// The user-defaults store: typed values under string keys, kept in memory
// and written out synchronously on every change as one binary property list
// (through an atomic replace, so a crash mid-write leaves the old file).
//
// Reads are typed; a value of another type reads as absent. The *IfPresent
// reads answer nothing then; the plain reads answer their fallback.
//
// A file that exists but cannot be parsed is never overwritten: it is moved
// aside to "<name>.corrupt-<UTC timestamp>" and the store starts empty. When
// it cannot be moved (or cannot be read at all, or is not a regular file),
// the store keeps its values in memory only and logs every write it skips.
//
// Another running copy of the program may share the file: every write takes
// a lock file, takes in what was written since this store last read or wrote
// the file, keeps its own changes not yet written, and writes the result, so
// neither copy writes over the other's keys.
//
// The store never writes a file it could not read back: a change that would
// take it past the read limit (or that the property-list form cannot hold)
// is refused, logged and undone in memory.
#pragma once

#include "platform/plist/PlistValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

class FileLock;

class UserDefaults {
public:
    // The store kept in the file at `path` (created on the first write).
    static std::shared_ptr<UserDefaults> open(const QString& path, const PlistLimits& limits = PlistLimits());
    // The store of the services in force (Services::current().defaults()).
    static UserDefaults& shared();

    const QString& path() const { return path_; }

    // A value of any type is stored under `key`.
    bool isPresent(const QString& key) const;
    QStringList keys() const;
    // The stored value; a null value when absent.
    PlistValue object(const QString& key) const;

    // Writers. Each stores the value and writes the whole store; the answer
    // says whether the file was written. A value the file cannot take (too
    // large for the read limit, not encodable) is refused and not kept; when
    // only the disk write fails the value stays in memory for this run.
    // Every failure is logged.
    bool set(const QString& key, const PlistValue& value);
    bool setBool(const QString& key, bool value) { return set(key, PlistValue(value)); }
    bool setInteger(const QString& key, qint64 value) { return set(key, PlistValue(value)); }
    bool setDouble(const QString& key, double value) { return set(key, PlistValue(value)); }
    bool setString(const QString& key, const QString& value) { return set(key, PlistValue(value)); }
    bool setData(const QString& key, const QByteArray& value) { return set(key, PlistValue(value)); }
    bool setDate(const QString& key, const QDateTime& value) { return set(key, PlistValue(value)); }
    bool setStringList(const QString& key, const QStringList& value) { return set(key, PlistValue(value)); }
    bool setArray(const QString& key, const PlistArray& value) { return set(key, PlistValue(value)); }
    bool setDictionary(const QString& key, const PlistDictionary& value) { return set(key, PlistValue(value)); }
    // Removes the key (and writes the store when it was present).
    bool remove(const QString& key);

    // Typed reads; a missing key or another type answers nothing.
    std::optional<bool> boolIfPresent(const QString& key) const;
    std::optional<qint64> integerIfPresent(const QString& key) const;
    // Reals, and integers read as reals.
    std::optional<double> doubleIfPresent(const QString& key) const;
    std::optional<QString> stringIfPresent(const QString& key) const;
    std::optional<QByteArray> dataIfPresent(const QString& key) const;
    std::optional<QDateTime> dateIfPresent(const QString& key) const;
    // An array whose every element is a string.
    std::optional<QStringList> stringListIfPresent(const QString& key) const;
    std::optional<PlistArray> arrayIfPresent(const QString& key) const;
    std::optional<PlistDictionary> dictionaryIfPresent(const QString& key) const;

    bool boolValue(const QString& key, bool fallback = false) const { return boolIfPresent(key).value_or(fallback); }
    qint64 integerValue(const QString& key, qint64 fallback = 0) const { return integerIfPresent(key).value_or(fallback); }
    double doubleValue(const QString& key, double fallback = 0) const { return doubleIfPresent(key).value_or(fallback); }
    QString stringValue(const QString& key, const QString& fallback = {}) const
    {
        return stringIfPresent(key).value_or(fallback);
    }
    QByteArray dataValue(const QString& key) const { return dataIfPresent(key).value_or(QByteArray()); }

    // Writes the store again; false when the file cannot be written (or is
    // protected because an unreadable file sits there).
    bool synchronize();
    // The last write succeeded.
    bool lastWriteSucceeded() const;

    explicit UserDefaults(const QString& path, const PlistLimits& limits = PlistLimits());
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

private:
    enum class WriteResult { Written, Refused, Failed };
    // Which version of the file was last read or written here.
    struct FileStamp {
        bool exists = false;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& path);
    void load();
    // The file's dictionary, or nothing (with the reason) when it cannot be read.
    std::optional<PlistDictionary> readFile(QString* error, bool* unopenable) const;
    // Takes in the file's values when another copy wrote it since, keeping
    // the changes of this store that are not written yet.
    void takeInOtherWritesLocked();
    WriteResult writeLocked();
    // Takes the lock file and what other copies wrote since; false (logged)
    // when another copy keeps the lock past the wait, and then nothing may
    // be written: the file may hold keys this store has not seen.
    bool lockAndTakeIn(FileLock& fileLock);

    QString path_;
    PlistLimits limits_;
    mutable QMutex mutex_;
    PlistDictionary values_;
    // An unreadable file sits at `path_` and could not be moved aside: never write over it.
    bool protectFile_ = false;
    bool lastWriteOk_ = true;
    FileStamp seen_;
    // Keys changed here whose change has not reached the file yet.
    QSet<QString> unwritten_;
};

} // namespace platform
