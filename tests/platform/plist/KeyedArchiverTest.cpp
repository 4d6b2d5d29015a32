// Keyed archives: what we write reads back, an independent converter
// (plistutil) sees the standard layout, and crafted archives with cycles,
// foreign classes, dangling references or excessive depth are refused.
#include "platform/plist/KeyedArchiver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Archives are written with the archiver, or assembled by hand as property lists, and handed as
// bytes to a KeyedUnarchiver with a list of allowed classes. The sample archive serves the round
// trip, layout, converter and wrong-type tests; the crafted ones fill the entry table index by
// index, so a reference can be made to point anywhere. Structure is checked when the reader is
// constructed, types on each decode call. Either failure stays in the reader: ok() turns false,
// error() gives a reason, and later reads answer nothing.
const QByteArray kPhoto("\x89PNG\r\n\x1a\n-photo-bytes", 20);
// The length is counted by hand and must follow the text. The bytes begin like a binary property
// list but have to come back untouched as data.
const QByteArray kState("bplist00-state", 14);

// A document record as the project package writes it, plus a nested object
// and plain collections to cover the other object kinds.
QByteArray sampleArchive()
{
    KeyedArchiver a;
    const ArchiveRef root = a.beginObject("PDLData", {"PDLData", "NSObject"});
    a.encode(root, "Version", 1);
    a.encode(root, "Photo", kPhoto);
    a.encode(root, "State", kState);
    // The key is written but points at the null entry, so it is present and still reads as
    // nothing.
    a.encodeNull(root, "SessionImagePropertiesKey");
    a.encode(root, "Prompt", QStringLiteral("a caf\u00e9 at dusk"));
    // Repeats the text of "Prompt" so that the layout test can see both keys share one entry.
    a.encode(root, "Again", QStringLiteral("a caf\u00e9 at dusk"));
    a.encode(root, "Ratio", 0.75);
    a.encode(root, "Flag", true);
    // 2^40 does not fit in 32 bits, so a narrowed integer would show up on reading.
    a.encode(root, "Big", qint64(1) << 40);
    const ArchiveRef child = a.beginObject("PDLMetadata");
    a.encode(child, "VideoFilename", "clip.mp4");
    a.encode(root, "Child", child);
    // With "Child" above, the same object is now referred to three times, which lets the tests
    // check that it stays one object.
    a.encode(root, "Children", a.addArray({child, child}));
    a.encode(root, "Tags", a.addValue(PlistValue(QStringList{"one", "two"})));
    a.encode(root, "Info", a.addValue(PlistValue(PlistDictionary{{"w", 300}, {"name", "thumb"}})));
    a.setTop("data", root);
    return a.finishBinary();
}

// The two collection classes are needed because the plain lists and dictionaries of the sample are
// archived as objects of these classes.
const QStringList kAllowed{"PDLData", "PDLMetadata", "NSArray", "NSDictionary"};

} // namespace

// One reader serves all the reads, so the last ok() check also shows that the null key, the absent
// key and the integer read as a double recorded no error.
TEST(KeyedArchiverTest, ArchiveReadsBackWithTypesChecked)
{
    KeyedUnarchiver u(sampleArchive(), kAllowed);
    ASSERT_TRUE(u.ok()) << qPrintable(u.error());
    EXPECT_EQ(u.topKeys(), QStringList{"data"});
    const auto data = u.decodeTopObject("data");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->className(), "PDLData");
    EXPECT_EQ(data->decodeInt("Version"), 1);
    EXPECT_EQ(data->decodeData("Photo"), kPhoto);
    EXPECT_EQ(data->decodeData("State"), kState);
    EXPECT_FALSE(data->decodeData("SessionImagePropertiesKey")) << "the null reference reads as nothing";
    // Null and absent keys both decode to nothing; only contains() tells them apart.
    EXPECT_TRUE(data->contains("SessionImagePropertiesKey"));
    EXPECT_FALSE(data->decodeData("Mask")) << "an absent key reads as nothing";
    EXPECT_FALSE(data->contains("Mask"));
    EXPECT_EQ(data->decodeString("Prompt"), QStringLiteral("a caf\u00e9 at dusk"));
    EXPECT_EQ(data->decodeDouble("Ratio"), 0.75);
    // An integer widens to a double, while the reverse, a real read as an integer, is refused in
    // the wrong-type test.
    EXPECT_EQ(data->decodeDouble("Version"), 1.0);
    EXPECT_EQ(data->decodeBool("Flag"), true);
    EXPECT_EQ(data->decodeInt("Big"), qint64(1) << 40);

    const auto child = data->decodeObject("Child");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->className(), "PDLMetadata");
    EXPECT_EQ(child->decodeString("VideoFilename"), "clip.mp4");
    const auto children = data->decodeObjectArray("Children");
    ASSERT_TRUE(children);
    ASSERT_EQ(children->size(), 2);
    EXPECT_EQ(children->at(1).uid(), child->uid()) << "shared objects stay shared";
    EXPECT_EQ(data->decodeValue("Tags"), PlistValue(QStringList{"one", "two"}));
    EXPECT_EQ(data->decodeValue("Info"), PlistValue(PlistDictionary{{"w", 300}, {"name", "thumb"}}));
    EXPECT_TRUE(u.ok()) << qPrintable(u.error());
}

// Reads the archive as an ordinary property list, without the unarchiver, so a mistake shared by
// writer and reader cannot hide. It goes from "$top" to the object and from there to its class
// record.
TEST(KeyedArchiverTest, LayoutIsTheStandardOne)
{
    const auto root = PlistValue::parse(sampleArchive());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->value("$archiver").toString(), "NSKeyedArchiver");
    EXPECT_EQ(root->value("$version").toInt64(), 100000);
    const PlistValue objects = root->value("$objects");
    EXPECT_EQ(objects.at(0).toString(), "$null");
    const quint64 top = root->value("$top").value("data").toUid();
    // A UID is an index into the "$objects" array.
    const PlistValue object = objects.at(qsizetype(top));
    EXPECT_TRUE(object.value("Version").isInteger()) << "integers sit in the object itself";
    EXPECT_TRUE(object.value("Photo").isUid()) << "data is referred to by UID";
    EXPECT_EQ(objects.at(qsizetype(object.value("Photo").toUid())).toData(), kPhoto);
    EXPECT_EQ(object.value("State").isUid(), true);
    // UID 0 is the null reference, the index of the "$null" entry.
    EXPECT_EQ(object.value("SessionImagePropertiesKey").toUid(1), 0u);
    EXPECT_EQ(object.value("Prompt").toUid(), object.value("Again").toUid()) << "equal strings are stored once";
    const PlistValue cls = objects.at(qsizetype(object.value("$class").toUid()));
    EXPECT_EQ(cls.value("$classname").toString(), "PDLData");
    EXPECT_EQ(*cls.value("$classes").toStringList(), (QStringList{"PDLData", "NSObject"}));
}

TEST(KeyedArchiverTest, AnIndependentConverterSeesTheStandardLayout)
{
    // A missing tool fails the test instead of skipping it.
    const QString tool = QStandardPaths::findExecutable("plistutil");
    ASSERT_FALSE(tool.isEmpty()) << "plistutil is missing: install the Debian package libplist-utils";
    QTemporaryDir dir;
    const QString in = dir.filePath("photo.data");
    const QString out = dir.filePath("photo.xml");
    QFile file(in);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sampleArchive());
    // The tool opens the file by its path, so the buffered bytes must be written out first.
    file.close();

    QProcess process;
    process.start(tool, {"-i", in, "-o", out, "-f", "xml"});
    // The limit is 20 seconds; a tool that hangs fails the test here, before its exit code is
    // read.
    ASSERT_TRUE(process.waitForFinished(20000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    const QByteArray xml = result.readAll();
    // Fragments are searched for one by one, so neither their order nor the indentation matters.
    // XML property lists have no UID type, which is why references appear as dictionaries with the
    // key "CF$UID".
    for (const char* needle : {"<key>$archiver</key>", "<string>NSKeyedArchiver</string>", "<key>$version</key>",
                               "<integer>100000</integer>", "<key>$top</key>", "<key>data</key>", "<key>CF$UID</key>",
                               "<key>$objects</key>", "<string>$null</string>", "<string>PDLData</string>",
                               "<key>$classname</key>", "<key>$classes</key>", "<string>NSObject</string>",
                               "<key>Version</key>", "<key>Photo</key>", "<key>State</key>", "<key>NS.objects</key>",
                               "<key>NS.keys</key>", "<string>NSArray</string>", "<string>NSDictionary</string>"}) {
        EXPECT_TRUE(xml.contains(needle)) << needle;
    }
    // Its XML reads back into the same archive through our XML path.
    KeyedUnarchiver u(xml, kAllowed);
    // The reader got XML here instead of binary, so it must have turned the "CF$UID" dictionaries
    // back into references.
    ASSERT_TRUE(u.ok()) << qPrintable(u.error());
    const auto data = u.decodeTopObject("data");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->decodeData("Photo"), kPhoto);
    EXPECT_EQ(data->decodeInt("Version"), 1);
}

TEST(KeyedArchiverTest, WrongTypesFailTheRead)
{
    const struct {
        const char* name;
        // Reduces reads of different result types to one question: did a value come back?
        std::function<bool(const ArchivedObject&)> read;
    } cases[] = {
        {"string as integer", [](const ArchivedObject& o) { return bool(o.decodeInt("Prompt")); }},
        {"integer as string", [](const ArchivedObject& o) { return bool(o.decodeString("Version")); }},
        {"data as string", [](const ArchivedObject& o) { return bool(o.decodeString("Photo")); }},
        {"string as data", [](const ArchivedObject& o) { return bool(o.decodeData("Prompt")); }},
        {"real as integer", [](const ArchivedObject& o) { return bool(o.decodeInt("Ratio")); }},
        {"integer as boolean", [](const ArchivedObject& o) { return bool(o.decodeBool("Version")); }},
        {"string as object", [](const ArchivedObject& o) { return bool(o.decodeObject("Prompt")); }},
        {"object as data", [](const ArchivedObject& o) { return bool(o.decodeData("Child")); }},
        {"object as array", [](const ArchivedObject& o) { return bool(o.decodeObjectArray("Child")); }},
        {"object as value", [](const ArchivedObject& o) { return bool(o.decodeValue("Child")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new reader, because the first failure would make every following read
        // fail as well.
        KeyedUnarchiver u(sampleArchive(), kAllowed);
        const auto data = u.decodeTopObject("data");
        ASSERT_TRUE(data);
        EXPECT_FALSE(c.read(*data));
        // A wrong type marks the whole reader as failed, unlike an absent key, which answers
        // nothing and leaves ok() true.
        EXPECT_FALSE(u.ok());
        EXPECT_FALSE(u.error().isEmpty());
        // After a failure every further read answers nothing.
        EXPECT_FALSE(data->decodeInt("Version"));
    }
}

namespace {

// A hand-made archive: `objects` after the "$null" entry, top "data" -> `top`.
QByteArray craftedArchive(const PlistArray& objects, quint64 top = 1, PlistDictionary rootOverride = {})
{
    // The null entry takes index 0, so the caller's first object has index 1 and references must
    // be counted from there.
    PlistArray all{PlistValue("$null")};
    all.append(objects);
    PlistDictionary root{{"$version", 100000},
                         {"$archiver", "NSKeyedArchiver"},
                         {"$top", PlistDictionary{{"data", PlistValue::uid(top)}}},
                         {"$objects", all}};
    // Applied last, so a case can replace a standard root entry such as "$version" with a bad one.
    for (const auto& [key, value] : rootOverride)
        root.insert(key, value);
    // Written as a plain property list, past the archiver, which is how malformed tables can be
    // produced at all.
    return PlistValue(root).toBinary();
}

PlistValue classRecord(const char* name)
{
    // Objects refer to this record by its index in the table, so its place in the list matters as
    // much as its content.
    return PlistValue(PlistDictionary{{"$classname", name}, {"$classes", QStringList{name, "NSObject"}}});
}

// Object at index i: {"$class": <class at index c>, "next": <uid n>}.
PlistValue object(quint64 cls, std::optional<quint64> next = std::nullopt)
{
    PlistDictionary d{{"$class", PlistValue::uid(cls)}};
    // Without a next index the key is left out entirely, which ends a chain without a null or
    // dangling reference.
    if (next)
        d.insert("next", PlistValue::uid(*next));
    return PlistValue(d);
}

QByteArray chain(int length)
{
    // Index 1 is the class record; objects 2 .. length+1 each refer to the next.
    PlistArray objects{classRecord("PDLData")};
    for (int i = 0; i < length; ++i) {
        // Index 0 is "$null" and index 1 the class record, so object i sits at i + 2. For a length
        // of 3, entry 2 refers to 3, 3 refers to 4, and 4 has no next.
        const quint64 self = quint64(i) + 2;
        objects.append(i + 1 < length ? object(1, self + 1) : object(1));
    }
    return craftedArchive(objects, 2);
}

} // namespace

TEST(KeyedArchiverTest, CraftedArchivesAreRefusedWithAReason)
{
    PlistLimits shallow;
    // The chain of 12 objects goes past this bound, while the next test shows that a chain of
    // exactly 8 is accepted.
    shallow.maxDepth = 8;

    // Indexes count from the "$null" entry. In the two-object cycle the top is 2, which refers to
    // 3, which refers back to 2. In the unexpected class case, 2 is allowed but leads to 4, whose
    // class record at 3 names "Payload". The out of range case refers to 99 in a table that ends
    // at 2.
    const struct {
        const char* name;
        QByteArray bytes;
        PlistLimits limits;
        const char* reason;
    } cases[] = {
        {"self cycle", craftedArchive({classRecord("PDLData"), object(1, 2)}, 2), {}, "cycle"},
        {"two-object cycle", craftedArchive({classRecord("PDLData"), object(1, 3), object(1, 2)}, 2), {}, "cycle"},
        {"unexpected class", craftedArchive({classRecord("PDLData"), object(1, 4), classRecord("Payload"), object(3)}, 2),
         {}, "\"Payload\", which is not allowed"},
        {"unexpected top class", craftedArchive({classRecord("NSURL"), object(1)}, 2), {}, "not allowed"},
        {"uid out of range", craftedArchive({classRecord("PDLData"), object(1, 99)}, 2), {}, "out of range"},
        {"top out of range", craftedArchive({classRecord("PDLData")}, 50), {}, "out of range"},
        {"class out of range", craftedArchive({object(77)}, 1), {}, "out of range"},
        {"object without class", craftedArchive({PlistValue(PlistDictionary{{"x", 1}})}, 1), {}, "without a class"},
        {"malformed class record", craftedArchive({PlistValue(PlistDictionary{{"$classname", 5}}), object(1)}, 2), {},
         "malformed class"},
        {"too deep", chain(12), shallow, "deeper"},
        {"too deep for the default bound", chain(400), {}, "deeper"},
        {"not an archive", craftedArchive({classRecord("PDLData"), object(1)}, 2, {{"$archiver", "Other"}}), {},
         "not a keyed archive"},
        {"unknown version", craftedArchive({classRecord("PDLData"), object(1)}, 2, {{"$version", 7}}), {}, "version"},
        {"top not a reference", craftedArchive({classRecord("PDLData"), object(1)}, 2,
                                               {{"$top", PlistDictionary{{"data", 2}}}}),
         {}, "not a reference"},
        {"objects missing", craftedArchive({}, 1, {{"$objects", "none"}}), {}, "object table"},
        {"truncated", sampleArchive().left(100), {}, "cannot be read"},
        {"garbage", QByteArray("no archive here"), {}, "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty bytes would be refused too, so a writer that produced nothing could pass for a
        // refusal.
        ASSERT_FALSE(c.bytes.isEmpty());
        KeyedUnarchiver u(c.bytes, {"PDLData"}, c.limits);
        // No decode call has been made yet: the refusal comes from construction alone.
        EXPECT_FALSE(u.ok());
        // Matching the reason shows that the intended defect was found and not some other fault in
        // the crafted bytes.
        EXPECT_TRUE(u.error().contains(QLatin1String(c.reason))) << qPrintable(u.error());
        EXPECT_FALSE(u.decodeTopObject("data"));
    }
}

TEST(KeyedArchiverTest, ChainsWithinTheBoundAndSharedObjectsAreAccepted)
{
    PlistLimits shallow;
    // Equal to the chain length below, so this pins the bound as inclusive.
    shallow.maxDepth = 8;
    KeyedUnarchiver u(chain(8), {"PDLData"}, shallow);
    ASSERT_TRUE(u.ok()) << qPrintable(u.error());
    auto o = u.decodeTopObject("data");
    int steps = 0;
    // The last object has no "next" key, so its decode answers nothing and ends the loop without
    // an error.
    while (o) {
        ++steps;
        o = o->decodeObject("next");
    }
    // Every object of the chain was reached, so the bound cut nothing off.
    EXPECT_EQ(steps, 8);
    EXPECT_TRUE(u.ok());

    // One object referred to from two places is not a cycle.
    KeyedUnarchiver shared(craftedArchive({classRecord("PDLData"),
                                           PlistValue(PlistDictionary{{"$class", PlistValue::uid(1)},
                                                                      {"a", PlistValue::uid(3)},
                                                                      {"b", PlistValue::uid(3)}}),
                                           object(1)},
                                          2),
                           {"PDLData"});
    // Entry 2 reaches entry 3 through both "a" and "b". A cycle check that rejected every object
    // met twice, and not just one met again on its own path, would refuse this.
    EXPECT_TRUE(shared.ok()) << qPrintable(shared.error());
}

TEST(KeyedArchiverTest, MissingOrNullTopObjectIsAnError)
{
    KeyedArchiver a;
    // A default ArchiveRef is the null reference, so "data" exists in "$top" but names no object.
    a.setTop("data", ArchiveRef{});
    KeyedUnarchiver u(a.finishBinary(), {"PDLData"});
    // A null top passes the structure check; it becomes an error only when it is decoded.
    ASSERT_TRUE(u.ok()) << qPrintable(u.error());
    EXPECT_FALSE(u.decodeTopObject("other"));
    EXPECT_TRUE(u.error().contains("no top object"));

    // The first reader has already failed and would not show the separate reason for a null top,
    // so a second one is made.
    KeyedUnarchiver v(a.finishBinary(), {"PDLData"});
    EXPECT_FALSE(v.decodeTopObject("data"));
    EXPECT_TRUE(v.error().contains("null"));
}

TEST(KeyedArchiverTest, DataObjectsAndDatesReadAsPlainValues)
{
    KeyedArchiver a;
    const ArchiveRef root = a.beginObject("PDLData");
    const ArchiveRef mutableData = a.beginObject("NSMutableData", {"NSMutableData", "NSData", "NSObject"});
    // NSMutableData keeps its bytes under "NS.bytes".
    a.encode(mutableData, "NS.bytes", QByteArray("abc"));
    a.encode(root, "Mask", mutableData);
    // The extra 500 milliseconds check that fractions survive. Binary property lists store dates
    // as seconds in a double, and half a second is exact there, so the values can be compared for
    // equality.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000500, QTimeZone::utc());
    a.encode(root, "When", a.addValue(PlistValue(when)));
    a.setTop("data", root);
    const QByteArray archive = a.finishBinary();

    KeyedUnarchiver strict(archive, {"PDLData"});
    // The refusal comes at construction, before either object is read, even though the top
    // object's own class is allowed.
    EXPECT_FALSE(strict.ok()) << "NSMutableData and NSDate must be allowed explicitly";

    // Only the concrete class is listed: NSMutableData is accepted although its ancestor NSData is
    // not named.
    KeyedUnarchiver u(archive, {"PDLData", "NSMutableData", "NSDate"});
    ASSERT_TRUE(u.ok()) << qPrintable(u.error());
    const auto data = u.decodeTopObject("data");
    ASSERT_TRUE(data);
    // The key refers to an object, not to raw data, and decodeData returns the bytes held inside
    // it.
    EXPECT_EQ(data->decodeData("Mask"), QByteArray("abc"));
    EXPECT_EQ(data->decodeValue("When"), PlistValue(when));
}
