// Binary lists that once crashed or stalled the reader, or that it read but
// could not write back: forged key offsets, NUL inside keys and strings,
// dates beyond what libplist can convert.
#include "platform/plist/PlistValue.h"

#include "CraftedBinaryPlist.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;
using namespace crafted;

namespace {

constexpr quint64 kFarAway = 0x00ffffffffffff00ull;

} // namespace

TEST(PlistHardeningTest, ForgedKeysAndDatesAreRefusedWithAReason)
{
    const QByteArray key = asciiObject("k");
    const QByteArray value = intObject(1);
    const QByteArray oneEntry = dictObject({{1, 2}});
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        // The key's offset lies far outside the file: reading its type byte
        // first would read wild memory.
        {"key offset far outside", binaryPlist({oneEntry, key, value}, 0, {{1, kFarAway}}), "key"},
        {"key offset inside the offset table", binaryPlist({oneEntry, key, value}, 0, {{1, 30}}), "key"},
        {"key offset before the objects", binaryPlist({oneEntry, key, value}, 0, {{1, 2}}), "key"},
        {"key string longer than the file",
         binaryPlist({oneEntry, QByteArray("\x5F\x10\x7F", 3) + "k", value}), "key"},
        {"ASCII key holding a NUL", binaryPlist({oneEntry, asciiObject(QByteArray("a\0b", 3)), value}), "NUL"},
        {"ASCII key that is one NUL", binaryPlist({oneEntry, asciiObject(QByteArray(1, '\0')), value}), "NUL"},
        {"UTF-16 key holding U+0000",
         binaryPlist({oneEntry, utf16Object(QString(QChar(0x00e9)) + QChar(0) + QChar(0x00e8)), value}), "NUL"},
        {"nested dictionary with a NUL key",
         binaryPlist({arrayObject({1}), dictObject({{2, 3}}), asciiObject(QByteArray("x\0", 2)), value}), "NUL"},
        {"date beyond 2069", binaryPlist({dateObject(3e9)}), "date"},
        {"date before 1933", binaryPlist({dateObject(-3e9)}), "date"},
        {"date NaN", binaryPlist({dateObject(std::numeric_limits<double>::quiet_NaN())}), "date"},
        {"date infinite", binaryPlist({dateObject(std::numeric_limits<double>::infinity())}), "date"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(PlistValue::parse(c.bytes, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << qPrintable(error);
    }
    // The fixtures differ from readable lists only in what is forged.
    EXPECT_TRUE(PlistValue::parse(binaryPlist({oneEntry, key, value})));
    EXPECT_TRUE(PlistValue::parse(binaryPlist({oneEntry, utf16Object(QStringLiteral("\u00e9k")), value})));
}

TEST(PlistHardeningTest, EverythingReadCanBeWrittenBack)
{
    // A string with a NUL inside (libplist takes a raw NUL byte in XML text)
    // ends at the NUL, as libplist stores it, and nothing beyond libplist's
    // copy is read; dates at the edge of the range stay within it. Each tree
    // read must encode again, or one such value would make every later save
    // of the file that holds it fail.
    const QString cut = QStringLiteral("a");
    const auto xml = [](const QByteArray& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
    };
    const QByteArray nul(1, '\0');
    const struct {
        const char* name;
        QByteArray bytes;
        PlistValue expected;
    } cases[] = {
        {"XML string with a NUL", xml("<string>a" + nul + "b</string>"), PlistValue(cut)},
        {"XML string value with a NUL", xml("<dict><key>k</key><string>a" + nul + "b</string></dict>"),
         PlistValue(PlistDictionary{{"k", cut}})},
        {"XML array of strings with a NUL", xml("<array><string>a" + nul + "b</string><string>c</string></array>"),
         PlistValue(PlistArray{PlistValue(cut), PlistValue("c")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PlistValue> read = PlistValue::parse(c.bytes);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.expected);
        QString error;
        const QByteArray again = read->toBinary(&error);
        EXPECT_FALSE(again.isEmpty()) << qPrintable(error);
        EXPECT_EQ(PlistValue::parse(again), c.expected);
    }

    for (const double seconds : {-2147483648.5, -2147483647.25, 2147483647.75}) {
        SCOPED_TRACE(seconds);
        const std::optional<PlistValue> read = PlistValue::parse(binaryPlist({dateObject(seconds)}));
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->isDate());
        QString error;
        EXPECT_FALSE(read->toBinary(&error).isEmpty()) << qPrintable(error);
    }
}
