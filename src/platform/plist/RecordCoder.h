// Field-by-field coding of persisted records into property-list dictionaries.
// A record describes its fields once, in one member function used for both
// directions:
//
//     void code(platform::RecordCoder& c)
//     {
//         c.field("presetID", presetID, 0);
//         c.field("intensity", intensity, 1.0f);
//         c.field("prompt", prompt, QString());
//         c.writeOnly("flareIntensity", flareIntensity);   // written, never read back
//         c.required("id", id);                           // must be present
//         c.field("projectFilename", projectFilename);     // std::optional: absent <-> nothing
//     }
//
// Encoding writes every field under its key, in the order listed. Decoding
// applies the rules of our stored records: a missing key gives the value the
// caller names for it (the "missing" argument), a present key whose value has
// the wrong type fails the whole record, keys the record does not know are
// ignored. The first failure is kept with the path of the offending key
// ("ep.blurMaskTypeID: expected integer, found string"); callers get nothing
// rather than a half-read record.
//
// Encoding must not change the record: encodeRecord() calls code() on a
// record it was handed as const (the coder only reads fields in that mode).
//
// Types: bool, the integer types, double, float, QString, QByteArray (data),
// QDateTime (date), QUuid (upper-case string), QPointF/QSizeF ([x, y]),
// QRectF ([[x, y], [w, h]]), QTransform ([a, b, c, d, tx, ty]), QVector3D and
// QVector4D (arrays of reals), enumerations (integers), PlistValue (anything),
// PlistDictionary, nested records (any type with code(RecordCoder&)), shared
// pointers to records, QList/std::vector of any of those, QMap<QString, T>,
// and std::optional fields. Specialise PlistCoding<T> for other types.
#pragma once

#include "platform/plist/PlistValue.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QPointF;
class QSizeF;
class QRectF;
class QTransform;
class QVector3D;
class QVector4D;
class QUuid;

namespace platform {

class RecordCoder;

// Where and why decoding failed.
struct PlistCodingError {
    QString path;    // "ep.blurMaskTypeID", "[3].id"; empty at the top
    QString message; // "expected integer, found string"

    void prefixKey(const QString& key);
    void prefixIndex(qsizetype index);
    // "path: message", or the message alone at the top.
    QString text() const;
};

// How one C++ type maps to a property-list value. `decode` answers false and
// fills `error` when the value has the wrong type or does not fit.
template<class T, class Enable = void>
struct PlistCoding; // no generic form: an uncovered type fails to compile

#define VL_PLIST_CODING(Type)                                                          \
    template<>                                                                          \
    struct PlistCoding<Type> {                                                          \
        static PlistValue encode(const Type& value);                                    \
        static bool decode(const PlistValue& in, Type& out, PlistCodingError& error);   \
    };

VL_PLIST_CODING(bool)
VL_PLIST_CODING(int)
VL_PLIST_CODING(unsigned)
VL_PLIST_CODING(long)
VL_PLIST_CODING(unsigned long)
VL_PLIST_CODING(long long)
VL_PLIST_CODING(unsigned long long)
VL_PLIST_CODING(double)
VL_PLIST_CODING(float)
VL_PLIST_CODING(QString)
VL_PLIST_CODING(QByteArray)
VL_PLIST_CODING(QDateTime)
VL_PLIST_CODING(QUuid)
VL_PLIST_CODING(QPointF)
VL_PLIST_CODING(QSizeF)
VL_PLIST_CODING(QRectF)
VL_PLIST_CODING(QTransform)
VL_PLIST_CODING(QVector3D)
VL_PLIST_CODING(QVector4D)
VL_PLIST_CODING(PlistValue)
VL_PLIST_CODING(PlistDictionary)

#undef VL_PLIST_CODING

// "expected <what>, found <type of in>".
QString plistTypeMismatch(const QString& expected, const PlistValue& in);

template<class T>
concept CodableRecord = requires(T& record, RecordCoder& coder) { record.code(coder); };

class RecordCoder {
public:
    enum class Mode { Encoding, Decoding };

    // An encoder that fills an empty dictionary.
    RecordCoder();
    // A decoder over `source`; fails at once when it is not a dictionary.
    explicit RecordCoder(const PlistValue& source);

    static RecordCoder encoder() { return RecordCoder(); }
    static RecordCoder decoder(const PlistValue& source) { return RecordCoder(source); }

    Mode mode() const { return mode_; }
    bool isEncoding() const { return mode_ == Mode::Encoding; }
    bool isDecoding() const { return mode_ == Mode::Decoding; }

    // No failure so far.
    bool ok() const { return !failed_; }
    // The first failure as one line ("key: expected real, found string").
    QString error() const { return error_.text(); }
    const PlistCodingError& codingError() const { return error_; }

    // The encoded dictionary (encoding), or the source (decoding).
    const PlistDictionary& dictionary() const { return dictionary_; }
    PlistValue result() const { return PlistValue(dictionary_); }

    // A field with a fixed value for a missing key.
    template<class T>
    void field(const QString& key, T& value, const std::type_identity_t<std::remove_const_t<T>>& missing)
    {
        if (isEncoding()) {
            write(key, value);
            return;
        }
        if constexpr (std::is_const_v<T>) {
            readOnlyRecord(key);
        } else {
            const PlistValue* stored = dictionary_.find(key);
            if (!stored) {
                value = missing;
                return;
            }
            read(key, *stored, value);
        }
    }

    // An optional field: absent value <-> absent key.
    template<class T>
    void field(const QString& key, std::optional<T>& value)
    {
        if (isEncoding()) {
            if (value)
                write(key, *value);
            return;
        }
        const PlistValue* stored = dictionary_.find(key);
        if (!stored) {
            value.reset();
            return;
        }
        T decoded{};
        if (read(key, *stored, decoded))
            value = std::move(decoded);
    }
    template<class T>
    void field(const QString& key, const std::optional<T>& value)
    {
        if (isEncoding()) {
            if (value)
                write(key, *value);
            return;
        }
        readOnlyRecord(key);
    }

    // A field whose key must be present: a missing key fails the record.
    template<class T>
    void required(const QString& key, T& value)
    {
        if (isEncoding()) {
            write(key, value);
            return;
        }
        if constexpr (std::is_const_v<T>) {
            readOnlyRecord(key);
        } else {
            const PlistValue* stored = dictionary_.find(key);
            if (!stored) {
                failAt(key, QStringLiteral("missing required key"));
                return;
            }
            read(key, *stored, value);
        }
    }

    // Written when encoding, skipped when decoding (the field keeps its value).
    template<class T>
    void writeOnly(const QString& key, const T& value)
    {
        if (isEncoding())
            write(key, value);
    }

    // Decoding: the stored value under `key`, or null when absent.
    const PlistValue* stored(const QString& key) const { return dictionary_.find(key); }

    // Fails the record for a reason of its own (say, an enumeration value out
    // of range). Only the first failure is kept.
    void fail(const QString& message);
    void failAt(const QString& key, const QString& message);
    // Takes over the failure of a nested decoding, under `key`.
    void failAt(const QString& key, PlistCodingError nested);

private:
    template<class T>
    void write(const QString& key, const T& value)
    {
        dictionary_.insert(key, PlistCoding<std::remove_cv_t<T>>::encode(value));
    }

    template<class T>
    bool read(const QString& key, const PlistValue& stored, T& value)
    {
        if (failed_)
            return false;
        PlistCodingError nested;
        if (!PlistCoding<T>::decode(stored, value, nested)) {
            failAt(key, std::move(nested));
            return false;
        }
        return true;
    }

    void readOnlyRecord(const QString& key);

    Mode mode_;
    bool failed_ = false;
    PlistCodingError error_;
    PlistDictionary dictionary_;
};

// --- Composite types -------------------------------------------------------

template<class T>
struct PlistCoding<T, std::enable_if_t<std::is_enum_v<T>>> {
    static PlistValue encode(const T& value) { return PlistValue(static_cast<long long>(value)); }
    static bool decode(const PlistValue& in, T& out, PlistCodingError& error)
    {
        std::underlying_type_t<T> raw{};
        if (!PlistCoding<std::underlying_type_t<T>>::decode(in, raw, error))
            return false;
        out = static_cast<T>(raw);
        return true;
    }
};

template<class T>
struct PlistCoding<QList<T>> {
    static PlistValue encode(const QList<T>& values)
    {
        PlistArray array;
        array.reserve(values.size());
        for (const T& v : values)
            array.append(PlistCoding<T>::encode(v));
        return PlistValue(std::move(array));
    }
    static bool decode(const PlistValue& in, QList<T>& out, PlistCodingError& error)
    {
        if (!in.isArray()) {
            error.message = plistTypeMismatch(QStringLiteral("array"), in);
            return false;
        }
        QList<T> result;
        result.reserve(in.size());
        const PlistArray& array = in.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            T item{};
            if (!PlistCoding<T>::decode(array.at(i), item, error)) {
                error.prefixIndex(i);
                return false;
            }
            result.append(std::move(item));
        }
        out = std::move(result);
        return true;
    }
};

template<class T>
struct PlistCoding<std::vector<T>> {
    static PlistValue encode(const std::vector<T>& values)
    {
        PlistArray array;
        array.reserve(qsizetype(values.size()));
        for (const T& v : values)
            array.append(PlistCoding<T>::encode(v));
        return PlistValue(std::move(array));
    }
    static bool decode(const PlistValue& in, std::vector<T>& out, PlistCodingError& error)
    {
        QList<T> list;
        if (!PlistCoding<QList<T>>::decode(in, list, error))
            return false;
        out.assign(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
        return true;
    }
};

template<class T>
struct PlistCoding<QMap<QString, T>> {
    static PlistValue encode(const QMap<QString, T>& values)
    {
        PlistDictionary dictionary;
        for (auto it = values.begin(); it != values.end(); ++it)
            dictionary.insert(it.key(), PlistCoding<T>::encode(it.value()));
        return PlistValue(std::move(dictionary));
    }
    static bool decode(const PlistValue& in, QMap<QString, T>& out, PlistCodingError& error)
    {
        if (!in.isDictionary()) {
            error.message = plistTypeMismatch(QStringLiteral("dictionary"), in);
            return false;
        }
        QMap<QString, T> result;
        for (const auto& [key, value] : in.toDictionary()) {
            T item{};
            if (!PlistCoding<T>::decode(value, item, error)) {
                error.prefixKey(key);
                return false;
            }
            result.insert(key, std::move(item));
        }
        out = std::move(result);
        return true;
    }
};

// Nested records: a dictionary coded by the record's own code().
template<CodableRecord T>
struct PlistCoding<T> {
    static PlistValue encode(const T& record)
    {
        RecordCoder coder;
        // Encoding only reads the fields (see the note at the top of this file).
        const_cast<T&>(record).code(coder);
        return coder.result();
    }
    static bool decode(const PlistValue& in, T& out, PlistCodingError& error)
    {
        if (!in.isDictionary()) {
            error.message = plistTypeMismatch(QStringLiteral("dictionary"), in);
            return false;
        }
        // Decodes in place, starting from the record's current values; on a
        // failure the caller drops the whole outer value (see decodeValue).
        RecordCoder coder(in);
        out.code(coder);
        if (!coder.ok()) {
            error = coder.codingError();
            return false;
        }
        return true;
    }
};

// Records held by shared reference. Encoding a null pointer writes the
// record's default form; decoding makes a fresh record.
template<CodableRecord T>
struct PlistCoding<std::shared_ptr<T>> {
    static PlistValue encode(const std::shared_ptr<T>& record)
    {
        return record ? PlistCoding<T>::encode(*record) : PlistCoding<T>::encode(T());
    }
    static bool decode(const PlistValue& in, std::shared_ptr<T>& out, PlistCodingError& error)
    {
        auto record = std::make_shared<T>();
        if (!PlistCoding<T>::decode(in, *record, error))
            return false;
        out = std::move(record);
        return true;
    }
};

// --- Whole values ----------------------------------------------------------

template<class T>
PlistValue encodeValue(const T& value)
{
    return PlistCoding<T>::encode(value);
}

// Decodes `value` as a T, starting from a default-constructed T. Nothing is
// handed out on a failure, so callers never see a half-decoded record.
template<class T>
std::optional<T> decodeValue(const PlistValue& value, QString* error = nullptr)
{
    T result{};
    PlistCodingError failure;
    if (!PlistCoding<T>::decode(value, result, failure)) {
        if (error)
            *error = failure.text();
        return std::nullopt;
    }
    return result;
}

// The form of the default property-list encoder: a binary property list.
template<class T>
QByteArray encodeToBinary(const T& value, QString* error = nullptr)
{
    return encodeValue(value).toBinary(error);
}

// Reads a binary (or XML) property list and decodes it as a T.
template<class T>
std::optional<T> decodeFromBinary(const QByteArray& bytes, QString* error = nullptr,
                                  const PlistLimits& limits = PlistLimits())
{
    const std::optional<PlistValue> value = PlistValue::parse(bytes, error, limits);
    if (!value)
        return std::nullopt;
    return decodeValue<T>(*value, error);
}

} // namespace platform
