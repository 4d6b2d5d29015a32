// The record coder and the property-list forms of the basic field types.
#include "platform/plist/RecordCoder.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QUuid>
#include <QVector3D>
#include <QVector4D>

#include <cfloat>
#include <cmath>
#include <limits>

namespace platform {

// Paths grow from the inside out: the innermost failure starts with an empty path and each
// enclosing level prepends its own step. A path that begins with an index takes no dot, so key
// "items" before "[3].id" gives "items[3].id", while "ep" before "blurMaskTypeID" gives
// "ep.blurMaskTypeID".
void PlistCodingError::prefixKey(const QString& key)
{
    if (path.isEmpty())
        path = key;
    else if (path.startsWith(QLatin1Char('[')))
        path = key + path;
    else
        path = key + QLatin1Char('.') + path;
}

// The counterpart for array elements, called by the loop that knows the position. Index 3 before
// "id" gives "[3].id"; index 1 before "[0]" gives "[1][0]".
void PlistCodingError::prefixIndex(qsizetype index)
{
    const QString step = QStringLiteral("[%1]").arg(index);
    if (path.isEmpty() || path.startsWith(QLatin1Char('[')))
        path = step + path;
    else
        path = step + QLatin1Char('.') + path;
}

QString PlistCodingError::text() const
{
    if (path.isEmpty())
        return message;
    return path + QStringLiteral(": ") + message;
}

QString plistTypeMismatch(const QString& expected, const PlistValue& in)
{
    return QStringLiteral("expected %1, found %2").arg(expected, in.typeName());
}

// --- RecordCoder -----------------------------------------------------------

RecordCoder::RecordCoder() : mode_(Mode::Encoding) {}

// A source of another type leaves dictionary_ empty and the failure set. Later field() calls then
// still assign their missing values, so the caller has to check ok() before using the record.
RecordCoder::RecordCoder(const PlistValue& source) : mode_(Mode::Decoding)
{
    if (source.isDictionary())
        dictionary_ = source.toDictionary();
    else
        fail(plistTypeMismatch(QStringLiteral("dictionary"), source));
}

void RecordCoder::fail(const QString& message)
{
    // Keeping the first failure matters because code() can run on through the remaining fields
    // after one goes wrong; a later message would hide the cause.
    if (failed_)
        return;
    failed_ = true;
    error_ = PlistCodingError{QString(), message};
}

void RecordCoder::failAt(const QString& key, const QString& message)
{
    if (failed_)
        return;
    failed_ = true;
    error_ = PlistCodingError{key, message};
}

// The nested failure arrives with a path relative to the nested value. It is prefixed here, so
// "[2]" under key "center" is reported as "center[2]"; an empty path becomes just the key.
void RecordCoder::failAt(const QString& key, PlistCodingError nested)
{
    if (failed_)
        return;
    failed_ = true;
    nested.prefixKey(key);
    error_ = std::move(nested);
}

// Reached when a field is const while decoding. The header's templates must compile for const
// fields as well, so the refusal comes at run time as an ordinary failure.
void RecordCoder::readOnlyRecord(const QString& key)
{
    failAt(key, QStringLiteral("cannot decode into a read-only record"));
}

// --- Scalars ---------------------------------------------------------------

namespace {

// Accepts a stored integer only if it survives narrowing to Int, and leaves out untouched
// otherwise. The type check comes first so that a string is reported as a mismatch and not as a
// range problem.
template<class Int>
bool decodeInteger(const PlistValue& in, Int& out, PlistCodingError& error)
{
    if (!in.isInteger()) {
        error.message = plistTypeMismatch(QStringLiteral("integer"), in);
        return false;
    }
    bool fits = false;
    if constexpr (std::is_signed_v<Int>) {
        // Two tests guard the cast: fits covers the 64-bit read, and the comparison narrows that
        // to Int. For a 32-bit int, 3000000000 passes the first but exceeds 2147483647 and is
        // refused.
        const qint64 v = in.toInt64(0, &fits);
        fits = fits && v >= qint64(std::numeric_limits<Int>::min()) && v <= qint64(std::numeric_limits<Int>::max());
        if (fits)
            out = Int(v);
    } else {
        const quint64 v = in.toUInt64(0, &fits);
        fits = fits && v <= quint64(std::numeric_limits<Int>::max());
        if (fits)
            out = Int(v);
    }
    if (!fits)
        error.message = QStringLiteral("integer does not fit the field");
    return fits;
}

// Numbers for real-valued fields. Integers are accepted as well as reals: a
// whole number is a valid value of a real field, and other writers (XML by
// hand, JSON converters, older versions) store whole reals as integers; the
// platform decoder we follow reads such numbers into floating fields too.
bool decodeReal(const PlistValue& in, double& out, PlistCodingError& error)
{
    bool ok = false;
    const double v = in.toDouble(0, &ok);
    if (!ok) {
        error.message = plistTypeMismatch(QStringLiteral("real"), in);
        return false;
    }
    out = v;
    return true;
}

bool decodeFloat(const PlistValue& in, float& out, PlistCodingError& error)
{
    double v = 0;
    if (!decodeReal(in, v, error))
        return false;
    // Only finite numbers are checked against the range: 1e39 is refused, since FLT_MAX is about
    // 3.4e38, while infinities and NaN pass through. Loss of precision is not an error, so 0.1
    // becomes a nearby float.
    if (std::isfinite(v) && std::fabs(v) > double(FLT_MAX)) {
        error.message = QStringLiteral("number %1 does not fit a 32-bit real").arg(v);
        return false;
    }
    out = float(v);
    return true;
}

// An array of exactly `count` numbers.
bool decodeReals(const PlistValue& in, int count, double* out, PlistCodingError& error)
{
    if (!in.isArray() || in.size() != count) {
        error.message = in.isArray() ? QStringLiteral("expected an array of %1 numbers, found %2 elements")
                                           .arg(count)
                                           .arg(in.size())
                                     : plistTypeMismatch(QStringLiteral("array"), in);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Elements before the failing one have already been written to out, so callers pass a
        // local buffer and build their result only after success. For [1, "a"] the path becomes
        // "[1]".
        if (!decodeReal(in.at(i), out[i], error)) {
            error.prefixIndex(i);
            return false;
        }
    }
    return true;
}

bool decodeFloats(const PlistValue& in, int count, float* out, PlistCodingError& error)
{
    // The buffer limits count to 4, which the vector types keep to with 3 and 4; a longer form
    // needs a larger buffer.
    double values[4] = {};
    if (!decodeReals(in, count, values, error))
        return false;
    for (int i = 0; i < count; ++i) {
        PlistCodingError sub;
        // The first pass settled the array length and element types, which leaves the 32-bit range
        // to check. Wrapping each double again reuses decodeFloat() for that.
        if (!decodeFloat(PlistValue(values[i]), out[i], sub)) {
            error = sub;
            error.prefixIndex(i);
            return false;
        }
    }
    return true;
}

PlistValue reals(std::initializer_list<double> values)
{
    PlistArray array;
    for (double v : values)
        array.append(PlistValue(v));
    return PlistValue(std::move(array));
}

} // namespace

// int, long and long long are distinct C++ types even where two have the same width, so each needs
// its own specialisation. The range test in decodeInteger() adapts to platforms where long has 32
// or 64 bits.
#define VL_INTEGER_CODING(Type)                                                               \
    PlistValue PlistCoding<Type>::encode(const Type& value) { return PlistValue(value); }     \
    bool PlistCoding<Type>::decode(const PlistValue& in, Type& out, PlistCodingError& error)  \
    {                                                                                          \
        return decodeInteger(in, out, error);                                                  \
    }

VL_INTEGER_CODING(int)
VL_INTEGER_CODING(unsigned)
VL_INTEGER_CODING(long)
VL_INTEGER_CODING(unsigned long)
VL_INTEGER_CODING(long long)
VL_INTEGER_CODING(unsigned long long)

#undef VL_INTEGER_CODING

PlistValue PlistCoding<bool>::encode(const bool& value) { return PlistValue(value); }
bool PlistCoding<bool>::decode(const PlistValue& in, bool& out, PlistCodingError& error)
{
    if (!in.isBool()) {
        error.message = plistTypeMismatch(QStringLiteral("boolean"), in);
        return false;
    }
    out = in.toBool();
    return true;
}

PlistValue PlistCoding<double>::encode(const double& value) { return PlistValue(value); }
bool PlistCoding<double>::decode(const PlistValue& in, double& out, PlistCodingError& error)
{
    return decodeReal(in, out, error);
}

PlistValue PlistCoding<float>::encode(const float& value) { return PlistValue(value); }
bool PlistCoding<float>::decode(const PlistValue& in, float& out, PlistCodingError& error)
{
    return decodeFloat(in, out, error);
}

PlistValue PlistCoding<QString>::encode(const QString& value) { return PlistValue(value); }
bool PlistCoding<QString>::decode(const PlistValue& in, QString& out, PlistCodingError& error)
{
    if (!in.isString()) {
        error.message = plistTypeMismatch(QStringLiteral("string"), in);
        return false;
    }
    out = in.toString();
    return true;
}

PlistValue PlistCoding<QByteArray>::encode(const QByteArray& value) { return PlistValue(value); }
bool PlistCoding<QByteArray>::decode(const PlistValue& in, QByteArray& out, PlistCodingError& error)
{
    if (!in.isData()) {
        error.message = plistTypeMismatch(QStringLiteral("data"), in);
        return false;
    }
    out = in.toData();
    return true;
}

PlistValue PlistCoding<QDateTime>::encode(const QDateTime& value) { return PlistValue(value); }
bool PlistCoding<QDateTime>::decode(const PlistValue& in, QDateTime& out, PlistCodingError& error)
{
    if (!in.isDate()) {
        error.message = plistTypeMismatch(QStringLiteral("date"), in);
        return false;
    }
    out = in.toDate();
    return true;
}

// Canonical 36-character form, upper-case hexadecimal with hyphens.
PlistValue PlistCoding<QUuid>::encode(const QUuid& value)
{
    return PlistValue(value.toString(QUuid::WithoutBraces).toUpper());
}
bool PlistCoding<QUuid>::decode(const PlistValue& in, QUuid& out, PlistCodingError& error)
{
    if (!in.isString()) {
        error.message = plistTypeMismatch(QStringLiteral("UUID string"), in);
        return false;
    }
    const QString text = in.toString();
    const QUuid uuid = QUuid::fromString(text);
    // The length test admits only the form without braces, though fromString() also takes braces.
    // Since fromString() answers a null UUID for text it cannot parse, a null result is accepted
    // only when the text spells that UUID out.
    if (text.size() != 36 || (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))) {
        // The quoted text is cut to 64 characters so that a huge string does not end up in the
        // message.
        error.message = QStringLiteral("\"%1\" is not a UUID").arg(text.left(64));
        return false;
    }
    // Lower-case text is accepted too, and comes out in upper case when encoded again.
    out = uuid;
    return true;
}

PlistValue PlistCoding<QPointF>::encode(const QPointF& value) { return reals({value.x(), value.y()}); }
bool PlistCoding<QPointF>::decode(const PlistValue& in, QPointF& out, PlistCodingError& error)
{
    double v[2];
    if (!decodeReals(in, 2, v, error))
        return false;
    out = QPointF(v[0], v[1]);
    return true;
}

PlistValue PlistCoding<QSizeF>::encode(const QSizeF& value) { return reals({value.width(), value.height()}); }
bool PlistCoding<QSizeF>::decode(const PlistValue& in, QSizeF& out, PlistCodingError& error)
{
    double v[2];
    if (!decodeReals(in, 2, v, error))
        return false;
    out = QSizeF(v[0], v[1]);
    return true;
}

PlistValue PlistCoding<QRectF>::encode(const QRectF& value)
{
    return PlistValue(PlistArray{reals({value.x(), value.y()}), reals({value.width(), value.height()})});
}
bool PlistCoding<QRectF>::decode(const PlistValue& in, QRectF& out, PlistCodingError& error)
{
    if (!in.isArray() || in.size() != 2) {
        error.message = in.isArray() ? QStringLiteral("expected [[x, y], [width, height]]")
                                     : plistTypeMismatch(QStringLiteral("array"), in);
        return false;
    }
    double origin[2], size[2];
    if (!decodeReals(in.at(0), 2, origin, error)) {
        error.prefixIndex(0);
        return false;
    }
    if (!decodeReals(in.at(1), 2, size, error)) {
        // decodeReals() has already put the inner index in the path, so the outer one goes in
        // front: a bad height gives "[1]", then "[1][1]".
        error.prefixIndex(1);
        return false;
    }
    out = QRectF(origin[0], origin[1], size[0], size[1]);
    return true;
}

// [a, b, c, d, tx, ty]: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
PlistValue PlistCoding<QTransform>::encode(const QTransform& t)
{
    // Only the affine part is stored. Scaling by 2 with a shift of 10 along x gives [2, 0, 0, 2,
    // 10, 0], which maps x = 3 to 2*3 + 0 + 10 = 16.
    return reals({t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()});
}
bool PlistCoding<QTransform>::decode(const PlistValue& in, QTransform& out, PlistCodingError& error)
{
    double v[6];
    if (!decodeReals(in, 6, v, error))
        return false;
    out = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
}

PlistValue PlistCoding<QVector3D>::encode(const QVector3D& v)
{
    // Widening float to double is exact, so the cast back in decodeFloat() restores the same
    // value.
    return reals({double(v.x()), double(v.y()), double(v.z())});
}
bool PlistCoding<QVector3D>::decode(const PlistValue& in, QVector3D& out, PlistCodingError& error)
{
    float v[3];
    if (!decodeFloats(in, 3, v, error))
        return false;
    out = QVector3D(v[0], v[1], v[2]);
    return true;
}

PlistValue PlistCoding<QVector4D>::encode(const QVector4D& v)
{
    return reals({double(v.x()), double(v.y()), double(v.z()), double(v.w())});
}
bool PlistCoding<QVector4D>::decode(const PlistValue& in, QVector4D& out, PlistCodingError& error)
{
    float v[4];
    if (!decodeFloats(in, 4, v, error))
        return false;
    out = QVector4D(v[0], v[1], v[2], v[3]);
    return true;
}

PlistValue PlistCoding<PlistValue>::encode(const PlistValue& value) { return value; }
// Takes whatever is stored, so a record can carry a value whose type it does not fix. This decode
// cannot fail, hence the unnamed error parameter.
bool PlistCoding<PlistValue>::decode(const PlistValue& in, PlistValue& out, PlistCodingError&)
{
    out = in;
    return true;
}

PlistValue PlistCoding<PlistDictionary>::encode(const PlistDictionary& value) { return PlistValue(value); }
bool PlistCoding<PlistDictionary>::decode(const PlistValue& in, PlistDictionary& out, PlistCodingError& error)
{
    // Only the outer type is checked; the entries are handed over without looking at their types.
    if (!in.isDictionary()) {
        error.message = plistTypeMismatch(QStringLiteral("dictionary"), in);
        return false;
    }
    out = in.toDictionary();
    return true;
}

} // namespace platform
