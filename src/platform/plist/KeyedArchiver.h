// Keyed archives in the standard form: a dictionary with "$archiver"
// ("NSKeyedArchiver"), "$version" (100000), "$objects" (index 0 is the
// string "$null") and "$top" (root key -> UID). An object is a dictionary
// whose "$class" refers to a class record {"$classname", "$classes"};
// strings, numbers and data live in "$objects" themselves and are referred
// to by UID; integers, reals and booleans coded as plain values sit in the
// object's own dictionary. Arrays and dictionaries use the classes "NSArray"
// and "NSDictionary" with "NS.objects" / "NS.keys".
//
//     KeyedArchiver a;
//     ArchiveRef root = a.beginObject("PDLData", {"PDLData", "NSObject"});
//     a.encode(root, "Version", 1);
//     a.encode(root, "Photo", pngBytes);
//     a.encodeNull(root, "State");
//     a.setTop("data", root);
//     QByteArray bytes = a.finishBinary();
//
//     KeyedUnarchiver u(bytes, {"PDLData"});
//     std::optional<ArchivedObject> data = u.decodeTopObject("data");
//     std::optional<QByteArray> photo = data ? data->decodeData("Photo") : std::nullopt;
//     if (!u.ok()) ... u.error()
//
// Reading is defensive: the archive is parsed within PlistLimits, and every
// object reachable from "$top" is checked before the first read: UIDs in
// range, no reference cycles, nesting within the depth bound, every class
// in the caller's allowed set; entry 0 must be the "$null" string, so the
// null reference never leads to an object. Reads follow references only
// into entries that passed this check. Reads check types; a wrong type sets
// the unarchiver's error (the first one is kept) and answers nothing.
#pragma once

#include "platform/plist/PlistValue.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

// A reference to an entry of "$objects"; index 0 is the null reference.
struct ArchiveRef {
    quint64 uid = 0;
    bool isNull() const { return uid == 0; }
    bool operator==(const ArchiveRef&) const = default;
};

class KeyedArchiver {
public:
    KeyedArchiver();

    // A new object of class `className`; `classes` is the class followed by
    // its superclasses (defaults to {className, "NSObject"}).
    ArchiveRef beginObject(const QString& className, const QStringList& classes = {});

    // Plain values in the object's own dictionary (the integer, real and
    // boolean coding of a keyed archive).
    void encode(ArchiveRef object, const QString& key, bool value);
    void encode(ArchiveRef object, const QString& key, int value);
    void encode(ArchiveRef object, const QString& key, qint64 value);
    void encode(ArchiveRef object, const QString& key, double value);
    // Objects referred to by UID: a string, data, another object.
    void encode(ArchiveRef object, const QString& key, const QString& value);
    void encode(ArchiveRef object, const QString& key, const char* utf8);
    void encode(ArchiveRef object, const QString& key, const QByteArray& data);
    void encode(ArchiveRef object, const QString& key, ArchiveRef reference);
    // The null reference ($null), as written for an absent object.
    void encodeNull(ArchiveRef object, const QString& key);

    // Entries of "$objects" that other objects refer to. Strings are shared:
    // the same text added twice gives the same reference.
    ArchiveRef addString(const QString& value);
    ArchiveRef addData(const QByteArray& data);
    // A number object (integer, real or boolean) in "$objects".
    ArchiveRef addNumber(const PlistValue& number);
    // "NSArray" of the given references.
    ArchiveRef addArray(const QList<ArchiveRef>& items);
    // "NSDictionary": keys and objects in matching order.
    ArchiveRef addDictionary(const QList<ArchiveRef>& keys, const QList<ArchiveRef>& objects);
    // A plain value tree as archive objects: strings, data and numbers as
    // themselves, arrays as NSArray, dictionaries as NSDictionary.
    ArchiveRef addValue(const PlistValue& value);

    void setTop(const QString& key, ArchiveRef reference);

    // The finished archive. Further coding after finishing is not supported.
    PlistValue finish() const;
    QByteArray finishBinary(QString* error = nullptr) const;
    QByteArray finishXml(QString* error = nullptr) const;

private:
    ArchiveRef append(const PlistValue& object);
    ArchiveRef classRecord(const QString& className, const QStringList& classes);
    void set(ArchiveRef object, const QString& key, const PlistValue& value);

    PlistArray objects_;
    PlistDictionary top_;
    QHash<QString, quint64> strings_;
    QHash<QString, quint64> classes_;
};

class KeyedUnarchiver;

// An object of an archive: a handle that stays valid while its unarchiver lives.
class ArchivedObject {
public:
    QString className() const;
    QStringList keys() const;
    bool contains(const QString& key) const;

    // Each read answers nothing for an absent key or the null reference
    // (without an error) and for a value of another type (setting the error).
    // Integers and booleans are read as stored in place or through a number
    // object; a real is read from a real or an integer.
    std::optional<qint64> decodeInt(const QString& key) const;
    std::optional<bool> decodeBool(const QString& key) const;
    std::optional<double> decodeDouble(const QString& key) const;
    std::optional<QString> decodeString(const QString& key) const;
    // Plain data, or an "NSData"/"NSMutableData" object with "NS.bytes".
    std::optional<QByteArray> decodeData(const QString& key) const;
    std::optional<ArchivedObject> decodeObject(const QString& key) const;
    // The elements of an "NSArray" that are objects of the allowed classes.
    std::optional<QList<ArchivedObject>> decodeObjectArray(const QString& key) const;
    // Strings, numbers and data as themselves, NSArray as an array and
    // NSDictionary (string keys) as a dictionary.
    std::optional<PlistValue> decodeValue(const QString& key) const;

    // The index of this object in "$objects".
    quint64 uid() const { return uid_; }

    // The unarchiver's shared state (defined in the implementation).
    struct State;

private:
    friend class KeyedUnarchiver;
    ArchivedObject(std::shared_ptr<State> state, quint64 uid) : state_(std::move(state)), uid_(uid) {}

    std::shared_ptr<State> state_;
    quint64 uid_ = 0;
};

class KeyedUnarchiver {
public:
    // Parses and checks the whole archive; see ok()/error().
    KeyedUnarchiver(const QByteArray& bytes, const QStringList& allowedClasses,
                    const PlistLimits& limits = PlistLimits());
    ~KeyedUnarchiver();

    // No failure so far (parsing, checking or a typed read).
    bool ok() const;
    QString error() const;

    QStringList topKeys() const;
    // The object under a root key. A missing key, a null reference or a
    // non-object fails with an error.
    std::optional<ArchivedObject> decodeTopObject(const QString& key);

private:
    std::shared_ptr<ArchivedObject::State> state_;
};

} // namespace platform
