// Keyed archives whose first entry (the one the null reference names) is not
// "$null", and archives whose plain values expand without bound: each is
// refused with a reason, never followed into a crash, a stack overflow or a
// forbidden object.
#include "platform/plist/KeyedArchiver.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// An archive of exactly these entries ("$objects"), with top "data" -> `top`.
QByteArray archiveOf(const PlistArray& objects, quint64 top)
{
    PlistDictionary root{{"$version", 100000},
                         {"$archiver", "NSKeyedArchiver"},
                         {"$top", PlistDictionary{{"data", PlistValue::uid(top)}}},
                         {"$objects", objects}};
    return PlistValue(root).toBinary();
}

PlistValue classRecord(const char* name)
{
    return PlistValue(PlistDictionary{{"$classname", name}, {"$classes", QStringList{name, "NSObject"}}});
}

PlistValue uids(std::initializer_list<quint64> list)
{
    PlistArray array;
    for (quint64 uid : list)
        array.append(PlistValue::uid(uid));
    return PlistValue(array);
}

// An object of the class at `cls` with the given members.
PlistValue objectOf(quint64 cls, PlistDictionary members = {})
{
    members.insert("$class", PlistValue::uid(cls));
    return PlistValue(members);
}

const QStringList kAllowed{"PDLData", "NSArray"};

// Entries 1..3 are the same in each case: class records and the top object,
// whose "list" is an NSArray holding the null reference and whose "child"
// and "items" lead to entry 0 directly and through an array.
QByteArray withFirstEntry(const PlistValue& first)
{
    return archiveOf({first, classRecord("NSArray"), classRecord("PDLData"),
                      objectOf(2, {{"child", PlistValue::uid(0)},
                                   {"list", PlistValue::uid(4)},
                                   {"items", PlistValue::uid(4)}}),
                      objectOf(1, {{"NS.objects", uids({0})}}), classRecord("Forbidden")},
                     3);
}

} // namespace

TEST(KeyedArchiverHardeningTest, TheFirstEntryIsCheckedLikeEveryOther)
{
    const struct {
        const char* name;
        PlistValue first;
    } cases[] = {
        {"an object of a forbidden class", objectOf(5, {{"payload", "x"}})},
        {"an array holding itself", objectOf(1, {{"NS.objects", uids({0})}})},
        {"an array holding a reference out of range", objectOf(1, {{"NS.objects", uids({999})}})},
        {"an allowed object", objectOf(2)},
        {"another string", PlistValue("$nil")},
        {"a number", PlistValue(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedUnarchiver u(withFirstEntry(c.first), kAllowed);
        EXPECT_FALSE(u.ok());
        EXPECT_TRUE(u.error().contains(QLatin1String("$null"))) << qPrintable(u.error());
        const std::optional<ArchivedObject> top = u.decodeTopObject("data");
        EXPECT_FALSE(top);
        if (top) {
            // Reached only if the archive was let through: nothing beyond
            // entry 0 may be handed out, and nothing may loop or read astray.
            EXPECT_FALSE(top->decodeObject("child"));
            EXPECT_FALSE(top->decodeObjectArray("items"));
            EXPECT_FALSE(top->decodeValue("list"));
        }
    }

    // The same archive with "$null" first reads, and its null references stay null.
    KeyedUnarchiver good(withFirstEntry(PlistValue("$null")), kAllowed);
    ASSERT_TRUE(good.ok()) << qPrintable(good.error());
    const std::optional<ArchivedObject> top = good.decodeTopObject("data");
    ASSERT_TRUE(top);
    EXPECT_FALSE(top->decodeObject("child"));
    EXPECT_TRUE(good.ok()) << qPrintable(good.error());
    EXPECT_FALSE(top->decodeObjectArray("items")) << "a null reference is no object";
    EXPECT_FALSE(good.ok());
}

TEST(KeyedArchiverHardeningTest, SharedCollectionsExpandWithinTheBound)
{
    // Forty arrays, each holding the next one twice: checked once each, but
    // 2^40 values once copied out as plain values.
    PlistArray objects{PlistValue("$null"), classRecord("NSArray"), classRecord("PDLData")};
    const quint64 first = 4;
    objects.append(objectOf(2, {{"tree", PlistValue::uid(first)}}));
    const int levels = 40;
    for (int i = 0; i < levels; ++i) {
        const quint64 next = first + quint64(i) + 1;
        objects.append(i + 1 < levels ? objectOf(1, {{"NS.objects", uids({next, next})}})
                                      : PlistValue("leaf"));
    }
    PlistLimits limits;
    limits.maxElements = 100000;
    KeyedUnarchiver u(archiveOf(objects, 3), kAllowed, limits);
    ASSERT_TRUE(u.ok()) << qPrintable(u.error());
    const std::optional<ArchivedObject> top = u.decodeTopObject("data");
    ASSERT_TRUE(top);
    EXPECT_FALSE(top->decodeValue("tree"));
    EXPECT_TRUE(u.error().contains(QLatin1String("more than 100000"))) << qPrintable(u.error());

    // A shared collection within the bound reads in full.
    PlistArray small{PlistValue("$null"), classRecord("NSArray"), classRecord("PDLData"),
                     objectOf(2, {{"tree", PlistValue::uid(4)}}), objectOf(1, {{"NS.objects", uids({5, 5})}}),
                     PlistValue("leaf")};
    KeyedUnarchiver v(archiveOf(small, 3), kAllowed, limits);
    const std::optional<ArchivedObject> smallTop = v.decodeTopObject("data");
    ASSERT_TRUE(smallTop) << qPrintable(v.error());
    EXPECT_EQ(smallTop->decodeValue("tree"), PlistValue(QStringList{"leaf", "leaf"}));
}
