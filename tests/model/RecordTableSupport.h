// Helpers for the record field tables: one row per field, and the short
// constructors the tables are written with. Reals of 32-bit fields are
// written as the float value widened to double, as the records store them.
#pragma once

#include "platform/plist/PlistValue.h"

#include <vector>

namespace record_tables {

struct FieldRow {
    const char* key;
    platform::PlistValue defaultValue;
    // What decoding gives when the key is missing.
    platform::PlistValue missingValue;
    // A value of the wrong kind for this field.
    platform::PlistValue wrongValue;
    // A value other than the default.
    platform::PlistValue otherValue;
};

inline platform::PlistValue I(long long v) { return platform::PlistValue(v); }
inline platform::PlistValue R(double v) { return platform::PlistValue(double(float(v))); }
inline platform::PlistValue B(bool v) { return platform::PlistValue(v); }
inline platform::PlistValue S(const char* v) { return platform::PlistValue(QString::fromUtf8(v)); }
inline platform::PlistValue P(double x, double y)
{
    return platform::PlistValue(platform::PlistArray{platform::PlistValue(x), platform::PlistValue(y)});
}
inline platform::PlistValue RECT(double x, double y, double w, double h)
{
    return platform::PlistValue(platform::PlistArray{P(x, y), P(w, h)});
}
inline platform::PlistValue V3(double x, double y, double z)
{
    return platform::PlistValue(platform::PlistArray{R(x), R(y), R(z)});
}
inline platform::PlistValue V4(double x, double y, double z, double w)
{
    return platform::PlistValue(platform::PlistArray{R(x), R(y), R(z), R(w)});
}

// A dictionary holding every row's value picked by `pick`.
template<class Pick>
platform::PlistDictionary dictionaryOf(const std::vector<FieldRow>& rows, Pick pick)
{
    platform::PlistDictionary dictionary;
    for (const FieldRow& row : rows)
        dictionary.insert(QString::fromLatin1(row.key), pick(row));
    return dictionary;
}

} // namespace record_tables
