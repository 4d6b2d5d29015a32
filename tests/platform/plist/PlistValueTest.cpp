// The property-list value tree: round trips through both forms for every
// type, and refusal of malformed, truncated, cyclic and oversized input.
#include "platform/plist/PlistValue.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform;

namespace {

// The time is fixed to UTC, so a case names the same calendar time on whatever machine runs the
// tests.
QDateTime utc(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, QTimeZone::utc());
}

// One value with the label that a failure prints through SCOPED_TRACE. The binary trip is checked
// for each case; the flag only switches off the XML half.
struct RoundTripCase {
    const char* name;
    PlistValue value;
    bool xml = true; // false where the XML form is less precise (dates with milliseconds)
};

// The values sit at the edges of each type: empty containers, the ends of the integer ranges, the
// smallest and largest doubles, and dates 250 ms either side of 978307200000, which is 2001-01-01
// UTC, the zero point of property-list dates. XML dates hold whole seconds, so 1700000000123 could
// not come back equal from that form and its case turns XML off.
std::vector<RoundTripCase> roundTripCases()
{
    // The "beyondInt64" case converts this to quint64 before adding one, which gives 2^63, the
    // first integer that no longer fits a qint64. Adding to the signed value instead would
    // overflow, which is undefined behaviour.
    const qint64 big = std::numeric_limits<qint64>::max();
    // The keys are out of alphabetical order, and the data value begins with a zero byte. Its
    // length of 2 has to be passed explicitly, because QByteArray would otherwise stop at that
    // zero and hold nothing.
    PlistDictionary nested{{"zeta", 1}, {"alpha", PlistArray{PlistValue("x"), PlistValue(2.5), PlistValue(false)}},
                           {"mid", PlistDictionary{{"deep", PlistValue(QByteArray("\x00\x01", 2))}}}};
    return {
        {"true", PlistValue(true)},
        {"false", PlistValue(false)},
        {"zero", PlistValue(0)},
        {"minusOne", PlistValue(-1)},
        {"int64Min", PlistValue(std::numeric_limits<qint64>::min())},
        {"int64Max", PlistValue(big)},
        {"beyondInt64", PlistValue(quint64(big) + 1)},
        {"uint64Max", PlistValue(std::numeric_limits<quint64>::max())},
        {"real", PlistValue(0.1)},
        {"tinyReal", PlistValue(5e-324)},
        {"hugeReal", PlistValue(1.7976931348623157e308)},
        {"nan", PlistValue(std::nan(""))},
        {"plusInfinity", PlistValue(std::numeric_limits<double>::infinity())},
        {"minusInfinity", PlistValue(-std::numeric_limits<double>::infinity())},
        {"emptyString", PlistValue(QString())},
        {"unicodeString", PlistValue(QStringLiteral("h\u00e9llo \u65e5\u672c \U0001F600 \u2713"))},
        {"asciiString", PlistValue("plain <&> text")},
        {"emptyData", PlistValue(QByteArray())},
        {"binaryData", PlistValue(QByteArray("\x00\xff\x10\x00z", 5))},
        {"dateWholeSeconds", PlistValue(utc(1700000000000))},
        {"dateBefore2001", PlistValue(utc(900000000000))},
        {"dateWithMilliseconds", PlistValue(utc(1700000000123)), false},
        {"dateBefore2001WithMilliseconds", PlistValue(utc(900000000250)), false},
        {"dateJustBefore2001", PlistValue(utc(978307199750)), false},
        {"dateJustAfter2001", PlistValue(utc(978307200250)), false},
        {"uid", PlistValue::uid(42)},
        {"emptyArray", PlistValue(PlistArray())},
        {"emptyDictionary", PlistValue(PlistDictionary())},
        {"nested", PlistValue(nested)},
        {"arrayOfEmpties", PlistValue(PlistArray{PlistValue(PlistArray()), PlistValue(PlistDictionary()),
                                                 PlistValue(QString())})},
    };
}

} // namespace

// Each value is encoded, parsed and compared with the original. The "nan" case goes through the
// same comparison, so equality of PlistValue has to count two NaN reals as equal, unlike the plain
// double comparison.
TEST(PlistValueTest, EveryTypeRoundTripsThroughBothForms)
{
    for (const RoundTripCase& c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        // Inside an array as well as at the root: libplist handles both paths.
        for (const PlistValue& value : {c.value, PlistValue(PlistArray{c.value, PlistValue(1)})}) {
            QString error;
            const QByteArray binary = value.toBinary(&error);
            // A failed ASSERT leaves the whole test, so the cases after it do not run; a failed
            // EXPECT only records the mismatch and goes on. The assertions here guard what the
            // following lines dereference.
            ASSERT_FALSE(binary.isEmpty()) << qPrintable(error);
            ASSERT_TRUE(binary.startsWith("bplist00"));
            // The parser is given only the bytes, here and for XML below, so it has to recognise
            // the form from the content.
            const auto fromBinary = PlistValue::parse(binary, &error);
            ASSERT_TRUE(fromBinary) << qPrintable(error);
            EXPECT_TRUE(*fromBinary == value);
            // By this point the binary checks have run, so only the XML trip is skipped.
            if (!c.xml)
                continue;
            const QByteArray xml = value.toXml(&error);
            ASSERT_TRUE(xml.contains("<plist")) << qPrintable(error);
            const auto fromXml = PlistValue::parse(xml, &error);
            ASSERT_TRUE(fromXml) << qPrintable(error) << xml.constData();
            EXPECT_TRUE(*fromXml == value) << xml.constData();
        }
    }
}

// NaN compares unequal to itself as a double, so the kind is tested with std::isnan. std::isinf
// accepts both signs, so the sign of the infinity needs its own comparison with zero.
TEST(PlistValueTest, SpecialRealsKeepTheirKindAndSign)
{
    const PlistValue values(PlistArray{PlistValue(std::nan("")), PlistValue(-std::numeric_limits<double>::infinity()),
                                       PlistValue(-0.0)});
    for (const QByteArray& bytes : {values.toBinary(), values.toXml()}) {
        const auto back = PlistValue::parse(bytes);
        ASSERT_TRUE(back);
        EXPECT_TRUE(std::isnan(back->at(0).toDouble()));
        EXPECT_TRUE(std::isinf(back->at(1).toDouble()));
        EXPECT_LT(back->at(1).toDouble(), 0);
        EXPECT_TRUE(back->at(0).isReal());
    }
}

// The largest quint64 has the same 64 bits as the signed value -1, so a reader that lost track of
// signedness would confuse the two. The typed reads report through the flag whether the stored
// number fits the requested type.
TEST(PlistValueTest, IntegersKeepTheirRange)
{
    const auto back = PlistValue::parse(PlistValue(PlistArray{PlistValue(std::numeric_limits<quint64>::max()),
                                                              PlistValue(-5)})
                                            .toBinary());
    ASSERT_TRUE(back);
    bool ok = true;
    EXPECT_EQ(back->at(0).toUInt64(0, &ok), std::numeric_limits<quint64>::max());
    EXPECT_TRUE(ok);
    back->at(0).toInt64(0, &ok);
    EXPECT_FALSE(ok) << "a value above the int64 range must not read as a negative int64";
    EXPECT_EQ(back->at(1).toInt64(), -5);
    back->at(1).toUInt64(0, &ok);
    EXPECT_FALSE(ok);
}

// Inserting an existing key changes its value but keeps its place: after b=1, a=2, c=3 and then
// a=4, the keys are still b, a, c, and a reads 4.
TEST(PlistValueTest, DictionariesKeepInsertionOrderAndReplaceInPlace)
{
    PlistDictionary d;
    d.insert("b", 1);
    d.insert("a", 2);
    d.insert("c", 3);
    d.insert("a", 4);
    EXPECT_EQ(d.keys(), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(d.value("a").toInt64(), 4);
    // The order must also survive the file form, not just the container in memory.
    const auto back = PlistValue::parse(PlistValue(d).toBinary());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toDictionary().keys(), (QStringList{"b", "a", "c"}));
    // Removing the first key moves the others forward, so looking up "c" afterwards shows that
    // lookups still find the right entry. A key that is gone reads as a null value rather than as
    // an error.
    EXPECT_TRUE(d.remove("b"));
    EXPECT_EQ(d.keys(), (QStringList{"a", "c"}));
    EXPECT_EQ(d.value("c").toInt64(), 3);
    EXPECT_TRUE(d.value("b").isNull());
}

// asArray() gives write access to the array inside the copy. Appending there must not reach the
// value it was copied from, so a stays at one element while b grows to two.
TEST(PlistValueTest, CopiesAreIndependent)
{
    PlistValue a(PlistArray{PlistValue(1)});
    PlistValue b = a;
    b.asArray().append(PlistValue(2));
    EXPECT_EQ(a.size(), 1);
    EXPECT_EQ(b.size(), 2);
}

// A read of the wrong type returns the caller's fallback and clears the flag. Integers do widen to
// double, so 3 reads as 3.0, but a boolean is not a number: true read as an integer gives the
// fallback 9, not 1. toStringList() is all or nothing, so one element that is not a string leaves
// no list at all.
TEST(PlistValueTest, TypedReadsAnswerTheFallbackForOtherTypes)
{
    const PlistValue s("text");
    bool ok = true;
    EXPECT_EQ(s.toInt64(7, &ok), 7);
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.toBool(true), true);
    EXPECT_EQ(PlistValue(3).toDouble(), 3.0);
    EXPECT_EQ(PlistValue(true).toInt64(9), 9);
    EXPECT_FALSE(PlistValue(PlistArray{PlistValue("a"), PlistValue(1)}).toStringList());
    EXPECT_EQ(*PlistValue(QStringList{"a", "b"}).toStringList(), (QStringList{"a", "b"}));
}

// isEncodable(), toBinary() and toXml() have to agree: a value refused by the first must give
// empty bytes from the other two. A null is refused at the root and also inside an array, so the
// check has to walk the whole tree.
TEST(PlistValueTest, ValuesThatCannotBeStoredFailToEncode)
{
    // The date of -5000000000000 ms falls in the year 1811. The strings with a NUL are assembled
    // from a QChar(0), which QString keeps as an ordinary character.
    const struct {
        const char* name;
        PlistValue value;
    } cases[] = {
        {"null root", PlistValue()},
        {"null inside", PlistValue(PlistArray{PlistValue(1), PlistValue()})},
        {"NUL in string", PlistValue(QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"))},
        {"NUL in key", PlistValue(PlistDictionary{{QString(QChar(0)), 1}})},
        {"date out of range", PlistValue(utc(-5000000000000))},
        {"invalid date", PlistValue(QDateTime())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(c.value.isEncodable(&error));
        EXPECT_FALSE(error.isEmpty());
        // Without this the message left by isEncodable() would satisfy the next check even if
        // toBinary() gave no reason.
        error.clear();
        EXPECT_TRUE(c.value.toBinary(&error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(c.value.toXml().isEmpty());
    }
}

// --- Refusals --------------------------------------------------------------

namespace {

// Builds a binary property list from raw objects (1-byte offsets and references).
QByteArray binaryPlist(const QList<QByteArray>& objects, quint8 top = 0, int offsetSize = 2)
{
    QByteArray out = "bplist00";
    // Each offset is the length written so far, so the first object is at 8, directly after the
    // header.
    QList<quint64> offsets;
    for (const QByteArray& o : objects) {
        offsets.append(quint64(out.size()));
        out += o;
    }
    const quint64 table = quint64(out.size());
    // Offsets go out with the highest byte first: with a size of 2, offset 266 (0x010A) becomes
    // the bytes 01 0A.
    for (quint64 off : offsets)
        for (int i = offsetSize - 1; i >= 0; --i)
            out += char((off >> (8 * i)) & 0xff);
    QByteArray trailer(32, '\0');
    trailer[6] = char(offsetSize);
    // References take one byte, so an object can only name indexes 0 to 255.
    trailer[7] = 1;
    // Writes one of the trailer's three 64-bit numbers, highest byte first: the object count, the
    // root's index and the start of the offset table.
    auto put = [&](int at, quint64 v) {
        for (int i = 0; i < 8; ++i)
            trailer[at + i] = char((v >> (8 * (7 - i))) & 0xff);
    };
    put(8, quint64(objects.size()));
    // The index is not checked against the list, which lets a caller name a root that does not
    // exist.
    put(16, top);
    put(24, table);
    return out + trailer;
}

// The low four bits of the first byte hold the element count, so two references give A2 followed
// by two index bytes. Pass at most 14: a count of 15 in those bits announces a separate length,
// and 16 or more would change the type bits.
QByteArray arrayObject(const QList<quint8>& refs)
{
    QByteArray o;
    o += char(0xA0 | refs.size());
    for (quint8 r : refs)
        o += char(r);
    return o;
}

// Two bytes in all: intObject(7) gives 10 07. The explicit length and the append keep a value of 0
// from being taken for the end of a string.
QByteArray intObject(quint8 v)
{
    return QByteArray("\x10", 1) + char(v);
}

QByteArray nestedXml(int depth)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + QByteArray("<array>").repeated(depth) + "<true/>"
           + QByteArray("</array>").repeated(depth) + "</plist>";
}

// Object i is an array whose single element is object i + 1, and the integer at index depth ends
// the chain. At a depth of 256 the last reference would wrap to 0 and turn the chain into a cycle.
QByteArray nestedBinary(int depth)
{
    QList<QByteArray> objects;
    for (int i = 0; i < depth; ++i)
        objects.append(arrayObject({quint8(i + 1)}));
    objects.append(intObject(1));
    // Two-byte references are needed beyond 255 objects; keep depth below that.
    return binaryPlist(objects);
}

} // namespace

TEST(PlistValueTest, CraftedBinaryHelperProducesReadableLists)
{
    // Guards the refusal table below: the same builder yields valid input.
    const auto value = PlistValue::parse(binaryPlist({arrayObject({1, 2}), intObject(7), intObject(9)}));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->size(), 2);
    EXPECT_EQ(value->at(1).toInt64(), 9);
    // A depth of 100 must be readable in both forms, while the refusal table uses 200, so the
    // default depth limit has to lie between them.
    const auto nested = PlistValue::parse(nestedBinary(100));
    ASSERT_TRUE(nested);
    const auto xml = PlistValue::parse(nestedXml(100));
    ASSERT_TRUE(xml);
}

// Each bad input must be refused with a message that names its own cause. The reason is matched as
// a fragment, so the wording around it may change, but a refusal for some other cause fails the
// test.
TEST(PlistValueTest, MalformedInputIsRefusedWithAReason)
{
    // 200 bytes of data exceed this limit on their own, whatever the encoding adds.
    PlistLimits small;
    small.maxBytes = 64;
    PlistLimits fewElements;
    fewElements.maxElements = 10;

    // A chain of 30 arrays, each holding the next one twice: 2^30 values once expanded.
    QList<QByteArray> doubling;
    // The chain has no cycle and takes up under 200 bytes as a file, so only counting elements as
    // they are expanded can stop it.
    for (int i = 0; i < 30; ++i)
        doubling.append(arrayObject({quint8(i + 1), quint8(i + 1)}));
    doubling.append(intObject(0));

    QByteArray badTrailer = binaryPlist({intObject(1)});
    badTrailer[badTrailer.size() - 32 + 6] = 9; // offset size 9

    QByteArray badOffset = binaryPlist({arrayObject({1}), intObject(1)});
    // This is the low byte of the last table entry. The second object's offset changes from 10 to
    // 240, while the table starts at 12 and the whole file is 48 bytes long.
    badOffset[badOffset.size() - 32 - 1] = char(0xf0); // second object's offset points into the table

    // Empty braces select the default limits. In the hand-written objects, D1 01 01 is a
    // dictionary with one entry whose key and value are both object 1, an integer; 8F announces a
    // UID of 16 bytes; and 61 D8 00 is a one-unit UTF-16 string holding half of a surrogate pair.
    const struct {
        const char* name;
        QByteArray bytes;
        PlistLimits limits;
        const char* reason;
    } cases[] = {
        {"empty", QByteArray(), {}, "empty"},
        {"garbage", QByteArray("not a plist at all"), {}, "not a readable"},
        {"header only", QByteArray("bplist00"), {}, "truncated"},
        {"other binary version", QByteArray("bplist15") + QByteArray(40, '\0'), {}, "version"},
        {"oversized", PlistValue(QByteArray(200, 'x')).toBinary(), small, "too large"},
        {"deep binary", nestedBinary(200), {}, "deeper"},
        {"deep xml", nestedXml(200), {}, "deeper"},
        {"many elements", PlistValue(PlistArray(20, PlistValue(1))).toBinary(), fewElements, "elements"},
        {"many elements xml", PlistValue(PlistArray(20, PlistValue(1))).toXml(), fewElements, "elements"},
        {"self reference", binaryPlist({arrayObject({0})}), {}, "cycle"},
        {"two-object cycle", binaryPlist({arrayObject({1}), arrayObject({0})}), {}, "cycle"},
        {"reference out of range", binaryPlist({arrayObject({5})}), {}, "out of range"},
        {"root out of range", binaryPlist({intObject(1)}, 3), {}, "root"},
        {"bad trailer", badTrailer, {}, "trailer"},
        {"offset into table", badOffset, {}, "offset"},
        {"self-multiplying", binaryPlist(doubling), {}, "elements"},
        {"dictionary key not a string", binaryPlist({QByteArray("\xD1\x01\x01", 3), intObject(1)}), {}, "key"},
        {"oversized UID", binaryPlist({QByteArray("\x8F", 1) + QByteArray(16, '\x01')}), {}, "UID"},
        {"lone surrogate", binaryPlist({QByteArray("\x61\xD8\x00", 3)}), {}, "string"},
        {"unclosed xml", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><true/>"), {}, "not a readable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(PlistValue::parse(c.bytes, &error, c.limits));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << qPrintable(error);
    }
}

// The trailer is the last 32 bytes, so cutting even one byte makes the reader take the wrong bytes
// for it. The full list is parsed first, to show that the refusals come from the cut alone. The
// loop starts at the empty prefix.
TEST(PlistValueTest, EveryTruncationOfABinaryListIsRefused)
{
    const PlistValue value(PlistDictionary{{"name", "value"}, {"list", PlistArray{PlistValue(1), PlistValue(2.5)}},
                                           {"data", QByteArray(40, 'd')}});
    const QByteArray bytes = value.toBinary();
    ASSERT_TRUE(PlistValue::parse(bytes));
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        QString error;
        EXPECT_FALSE(PlistValue::parse(bytes.left(n), &error)) << "prefix of " << n << " bytes";
        EXPECT_FALSE(error.isEmpty());
    }
}

// A flipped bit inside a string or number can still leave a readable list with another value, so
// the test cannot demand a refusal each time and only expects that some occur.
TEST(PlistValueTest, EverySingleByteCorruptionIsHandled)
{
    // Any answer is fine as long as reading neither crashes nor hangs.
    const PlistValue value(PlistDictionary{{"k", PlistArray{PlistValue("s"), PlistValue(7), PlistValue(1.5)}},
                                           {"u", QStringLiteral("\u00e9\u00e8")}});
    const QByteArray bytes = value.toBinary();
    int refused = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // A fresh copy for each round keeps exactly one bit different from the valid list.
            QByteArray broken = bytes;
            broken[i] = char(broken[i] ^ (1 << bit));
            if (!PlistValue::parse(broken))
                ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}
