// A property-list value tree over libplist: null, bool, integer (the whole
// int64 range and the uint64 range above it), real (NaN and infinities kept),
// string, data, date, array, dictionary and the UID of keyed archives. It
// converts to and from libplist nodes and reads and writes both the binary and
// the XML form. Parsing outside data is bounded (input size, nesting depth,
// element count) and fails with a readable error, never a crash.
//
// Dictionaries keep their keys in insertion order; inserting an existing key
// replaces the value in place. Writers therefore produce their keys in the
// order they coded them, which keeps output stable and easy to compare.
//
// Limits of the format as libplist 2.2 stores it: strings cannot hold a NUL
// character (writing one fails rather than truncating), dates are whole
// seconds plus microseconds from 2001-01-01 UTC within the signed 32-bit
// second range (1933 to 2069), and the XML form keeps dates to the second.
// Reading keeps to the same limits, so whatever is read can be written back:
// a string value ends at its first NUL (as libplist stores it), a
// dictionary key holding a NUL or a binary date outside that range refuses
// the list.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

class PlistValue;
class PlistDictionary;
using PlistArray = QList<PlistValue>;

// Bounds applied to every property list read from outside.
struct PlistLimits {
    // Largest accepted input, in bytes.
    qint64 maxBytes = 64ll * 1024 * 1024;
    // Deepest accepted nesting of arrays and dictionaries (the root is depth 1).
    int maxDepth = 128;
    // Most values in the whole tree (every value counts, containers included;
    // a binary object referenced twice counts twice, since it is read twice).
    qint64 maxElements = 4'000'000;
};

class PlistValue {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary, Uid };
    using Limits = PlistLimits;

    PlistValue() = default;
    PlistValue(std::nullptr_t) {}
    PlistValue(bool value);
    PlistValue(int value);
    PlistValue(unsigned value);
    PlistValue(long value);
    PlistValue(unsigned long value);
    PlistValue(long long value);
    PlistValue(unsigned long long value);
    PlistValue(double value);
    PlistValue(float value);
    PlistValue(const char* utf8);
    PlistValue(const QString& value);
    PlistValue(const QByteArray& data);
    PlistValue(const QDateTime& date);
    PlistValue(const PlistArray& array);
    PlistValue(PlistArray&& array);
    PlistValue(const PlistDictionary& dictionary);
    PlistValue(PlistDictionary&& dictionary);
    PlistValue(const QStringList& strings);

    // A keyed-archive object reference.
    static PlistValue uid(quint64 index);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isInteger() const { return type_ == Type::Integer; }
    bool isReal() const { return type_ == Type::Real; }
    // An integer or a real.
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return type_ == Type::String; }
    bool isData() const { return type_ == Type::Data; }
    bool isDate() const { return type_ == Type::Date; }
    bool isArray() const { return type_ == Type::Array; }
    bool isDictionary() const { return type_ == Type::Dictionary; }
    bool isUid() const { return type_ == Type::Uid; }
    // True for an integer above the int64 range (it only fits a uint64).
    bool isUnsignedBeyondInt64() const { return type_ == Type::Integer && unsigned_; }

    // Typed reads. Each answers `fallback` (and sets *ok false) when the value
    // has another type or does not fit the asked type.
    bool toBool(bool fallback = false, bool* ok = nullptr) const;
    qint64 toInt64(qint64 fallback = 0, bool* ok = nullptr) const;
    quint64 toUInt64(quint64 fallback = 0, bool* ok = nullptr) const;
    // Reals and integers alike.
    double toDouble(double fallback = 0, bool* ok = nullptr) const;
    QString toString(const QString& fallback = {}, bool* ok = nullptr) const;
    QByteArray toData(const QByteArray& fallback = {}, bool* ok = nullptr) const;
    QDateTime toDate(const QDateTime& fallback = {}, bool* ok = nullptr) const;
    quint64 toUid(quint64 fallback = 0, bool* ok = nullptr) const;
    // The array or dictionary; an empty one for any other type.
    const PlistArray& toArray() const;
    const PlistDictionary& toDictionary() const;
    // An array whose every element is a string; nothing otherwise.
    std::optional<QStringList> toStringList() const;

    // Dictionary look-up: the value under `key`, or a null value when this is
    // not a dictionary or has no such key.
    PlistValue value(const QString& key) const;
    bool contains(const QString& key) const;
    // Array element, or a null value when out of range or not an array.
    PlistValue at(qsizetype index) const;
    // Elements of an array or entries of a dictionary; 0 otherwise.
    qsizetype size() const;

    // Deep comparison. Reals compare by value, except that NaN equals NaN, so
    // a value read back from its own bytes compares equal to the original.
    bool operator==(const PlistValue& other) const;
    bool operator!=(const PlistValue& other) const { return !(*this == other); }

    // Short name of the type ("string", "real", ...), for error messages.
    QString typeName() const;
    static QString typeName(Type type);

    // True when the tree can be written as a property list: no null value
    // inside, no NUL in a string or key, every date in range.
    bool isEncodable(QString* error = nullptr) const;

    // Encoded forms. On failure (a null value inside the tree, a string with
    // a NUL, a date out of range) they answer an empty array and fill *error.
    QByteArray toBinary(QString* error = nullptr) const;
    QByteArray toXml(QString* error = nullptr) const;

    // Reads a binary or XML property list within `limits`. Nothing (with a
    // reason in *error) for anything malformed, truncated, cyclic or too big.
    static std::optional<PlistValue> parse(const QByteArray& bytes, QString* error = nullptr,
                                           const PlistLimits& limits = PlistLimits());

    // libplist interop. `PlistNode` is libplist's `plist_t`. `toNode` gives a
    // new node owned by the caller (free it with plist_free), or null with
    // *error set. `fromNode` copies a node (which stays the caller's); it
    // checks depth and element count as it goes.
    using PlistNode = void*;
    PlistNode toNode(QString* error = nullptr) const;
    static std::optional<PlistValue> fromNode(PlistNode node, QString* error = nullptr,
                                              const PlistLimits& limits = PlistLimits());

    // Mutable access for building trees in place. `asArray`/`asDictionary`
    // turn a null value into an empty container first; on any other type
    // they replace the value.
    PlistArray& asArray();
    PlistDictionary& asDictionary();

private:
    void detach();

    Type type_ = Type::Null;
    bool unsigned_ = false; // Integer: `bits_` holds a uint64 above INT64_MAX
    quint64 bits_ = 0;      // Bool, Integer (two's complement) and Uid
    double real_ = 0;
    QString string_;
    QByteArray data_;
    QDateTime date_;
    // Containers are shared between copies and copied on the first write.
    std::shared_ptr<PlistArray> array_;
    std::shared_ptr<PlistDictionary> dictionary_;
};

// A dictionary that keeps its keys in insertion order.
class PlistDictionary {
public:
    using Entry = std::pair<QString, PlistValue>;

    PlistDictionary() = default;
    PlistDictionary(std::initializer_list<Entry> entries);

    // Adds `key`, or replaces its value where it stands.
    void insert(const QString& key, const PlistValue& value);
    bool remove(const QString& key);
    bool contains(const QString& key) const { return index_.contains(key); }
    // The value under `key`; a null value when absent.
    PlistValue value(const QString& key) const;
    // Pointer to the stored value, or null when absent.
    const PlistValue* find(const QString& key) const;
    PlistValue* find(const QString& key);

    QStringList keys() const;
    const QList<Entry>& entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }

    QList<Entry>::const_iterator begin() const { return entries_.begin(); }
    QList<Entry>::const_iterator end() const { return entries_.end(); }

    // Same keys with equal values; the order of keys does not matter.
    bool operator==(const PlistDictionary& other) const;
    bool operator!=(const PlistDictionary& other) const { return !(*this == other); }

private:
    QList<Entry> entries_;
    QHash<QString, qsizetype> index_;
};

} // namespace platform
