// Hand-made binary property lists for tests that need bytes our own writer
// never produces: objects are given raw, references are one byte, and each
// object's offset may be replaced to point anywhere.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstring>

namespace crafted {

// A binary list of `objects` (raw bytes each) with 8-byte offsets, so any
// offset can be forged through `forgedOffsets` (object index -> offset).
inline QByteArray binaryPlist(const QList<QByteArray>& objects, quint8 top = 0,
                              const QMap<int, quint64>& forgedOffsets = {})
{
    constexpr int offsetSize = 8;
    QByteArray out = "bplist00";
    QList<quint64> offsets;
    for (const QByteArray& o : objects) {
        offsets.append(quint64(out.size()));
        out += o;
    }
    for (auto it = forgedOffsets.begin(); it != forgedOffsets.end(); ++it)
        offsets[it.key()] = it.value();
    const quint64 table = quint64(out.size());
    for (quint64 off : offsets)
        for (int i = offsetSize - 1; i >= 0; --i)
            out += char((off >> (8 * i)) & 0xff);
    QByteArray trailer(32, '\0');
    trailer[6] = char(offsetSize);
    trailer[7] = 1;
    auto put = [&](int at, quint64 v) {
        for (int i = 0; i < 8; ++i)
            trailer[at + i] = char((v >> (8 * (7 - i))) & 0xff);
    };
    put(8, quint64(objects.size()));
    put(16, top);
    put(24, table);
    return out + trailer;
}

// A dictionary of up to 14 entries: key and value references in pairs.
inline QByteArray dictObject(const QList<QPair<quint8, quint8>>& entries)
{
    QByteArray o;
    o += char(0xD0 | entries.size());
    for (const auto& e : entries)
        o += char(e.first);
    for (const auto& e : entries)
        o += char(e.second);
    return o;
}

inline QByteArray arrayObject(const QList<quint8>& refs)
{
    QByteArray o;
    o += char(0xA0 | refs.size());
    for (quint8 r : refs)
        o += char(r);
    return o;
}

// An ASCII string object of fewer than 15 bytes, NULs allowed.
inline QByteArray asciiObject(const QByteArray& bytes)
{
    return char(0x50 | bytes.size()) + bytes;
}

// A UTF-16 string object of fewer than 15 code units.
inline QByteArray utf16Object(const QString& text)
{
    QByteArray o;
    o += char(0x60 | text.size());
    for (QChar c : text) {
        o += char(c.unicode() >> 8);
        o += char(c.unicode() & 0xff);
    }
    return o;
}

inline QByteArray intObject(quint8 v)
{
    return QByteArray("\x10", 1) + char(v);
}

// A date object of `seconds` from 2001-01-01.
inline QByteArray dateObject(double seconds)
{
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof seconds);
    std::memcpy(&bits, &seconds, sizeof bits);
    QByteArray o("\x33", 1);
    for (int i = 7; i >= 0; --i)
        o += char((bits >> (8 * i)) & 0xff);
    return o;
}

} // namespace crafted
