// The record coder: a sample record round-trips, missing keys take the
// caller's fixed values, a present key of the wrong type fails the record.
#include "platform/plist/RecordCoder.h"

#include <QPointF>
#include <QRectF>
#include <QTimeZone>
#include <QTransform>
#include <QUuid>
#include <QVector3D>
#include <QVector4D>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

enum class Kind { element = 0, mask = 1, image = 2 };

// A record is a plain aggregate with a code() method. The coder passes through the same method
// when writing and when reading, so key names and types are stated once and cannot drift apart
// between the two directions.
struct Inner {
    qint64 number = 3;
    QString label = "inner";

    void code(RecordCoder& c)
    {
        // The last argument is used only when the key is absent: a fresh Inner holds 3, while one
        // decoded without "number" holds 30.
        c.field("number", number, 30);
        c.field("label", label, "missing-label");
    }
    // Compares both members, which also makes QList<Inner> comparable in the tests below.
    bool operator==(const Inner&) const = default;
};

// One field of every supported kind. The "missing" values differ from the
// defaults on purpose, so the tests can tell which one decoding used.
struct Sample {
    qint64 presetID = 0;
    int count = 7;
    float intensity = 1.0f;
    double ratio = 0.5;
    bool isFavorite = false;
    QString model = "flux";
    // The explicit length states that these are four raw bytes. The hex escape ends at P because
    // that letter is not a hexadecimal digit.
    QByteArray image = QByteArray("\x89PNG", 4);
    QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
    QPointF glow{0.25, 0.75};
    QRectF faceRect{1, 2, 3, 4};
    // The six numbers are the 2 by 2 matrix followed by the translation, so this moves points by
    // (5, 6).
    QTransform transform{1, 0, 0, 1, 5, 6};
    QVector4D tintOverlay{0.5f, 0.5f, 0.5f, 1.0f};
    QVector3D colorShift{0, 5, 0};
    QUuid id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    Kind kind = Kind::image;
    // An empty optional and an absent key stand for each other: nothing is written for it, and
    // nothing is an error when it is not found.
    std::optional<QString> projectFilename;
    Inner inner;
    QList<Inner> items{Inner{1, "a"}, Inner{2, "b"}};
    // Each new Sample allocates its own Inner, but copying a Sample copies the pointer, so both
    // copies then refer to one object.
    std::shared_ptr<Inner> shared = std::make_shared<Inner>();
    QStringList tags{"x", "y"};
    float flareIntensity = 300; // written, never read back

    // The order of these calls is the order of keys in the encoded dictionary, which
    // EncodingWritesEveryFieldInOrder compares exactly. Moving or adding a call therefore means
    // changing that list too.
    void code(RecordCoder& c)
    {
        c.field("presetID", presetID, 100);
        c.field("count", count, 70);
        c.field("intensity", intensity, 0.0f);
        c.field("ratio", ratio, 0.0);
        c.field("isFavorite", isFavorite, true);
        c.field("model", model, "none");
        c.field("image", image, QByteArray());
        c.field("when", when, QDateTime());
        c.field("glow", glow, QPointF(9, 9));
        c.field("faceRect", faceRect, QRectF());
        c.field("transform", transform, QTransform());
        c.field("tintOverlay", tintOverlay, QVector4D());
        c.field("colorShift", colorShift, QVector3D(0, 0, 0));
        c.field("id", id, QUuid());
        c.field("kind", kind, Kind::element);
        // This overload takes no fixed value, since the empty optional already says that the key
        // was missing.
        c.field("projectFilename", projectFilename);
        c.field("inner", inner, Inner{99, "m"});
        c.field("items", items, {});
        // The -1 tells this fallback apart from the default Inner, whose number is 3.
        c.field("shared", shared, std::make_shared<Inner>(Inner{-1, "s"}));
        c.field("tags", tags, {});
        // Decoding leaves the member alone, so it keeps the 300 it was constructed with, whatever
        // number is stored.
        c.writeOnly("flareIntensity", flareIntensity);
    }
};

// flareIntensity is left out because it does not come back from decoding. The shared records are
// compared by content, so both pointers must be set. A NaN in ratio would make the result false
// even for two identical records.
bool sameFields(const Sample& a, const Sample& b)
{
    return a.presetID == b.presetID && a.count == b.count && a.intensity == b.intensity && a.ratio == b.ratio
           && a.isFavorite == b.isFavorite && a.model == b.model && a.image == b.image && a.when == b.when
           && a.glow == b.glow && a.faceRect == b.faceRect && a.transform == b.transform
           && a.tintOverlay == b.tintOverlay && a.colorShift == b.colorShift && a.id == b.id && a.kind == b.kind
           && a.projectFilename == b.projectFilename && a.inner == b.inner && a.items == b.items
           && *a.shared == *b.shared && a.tags == b.tags;
}

// Unlike field(), required() has no value to fall back on, so a dictionary without "id" fails the
// whole record.
struct Required {
    QString id;
    void code(RecordCoder& c) { c.required("id", id); }
};

// Returns a new dictionary on each call, so a test can remove or replace keys without affecting
// other cases.
PlistDictionary encodedSample()
{
    return encodeValue(Sample()).toDictionary();
}

} // namespace

// The changed fields get values that differ from both the defaults and the fixed values for
// missing keys, so a field that was silently skipped would show up in the comparison.
TEST(RecordCoderTest, SampleRecordRoundTripsThroughBinary)
{
    Sample s;
    s.presetID = -42;
    s.intensity = 0.1f;
    // NaN has to pass through the file as a real, and it is checked on its own further down.
    s.ratio = std::nan("");
    s.isFavorite = true;
    s.model = QStringLiteral("m\u00f6del \U0001F600");
    s.projectFilename = QStringLiteral("Project_1.vlm");
    s.inner = Inner{5, "five"};
    s.items = {Inner{8, "eight"}};
    s.shared = std::make_shared<Inner>(Inner{6, "six"});
    s.kind = Kind::mask;
    // The stored 50 differs from the default 300, so reading 300 back shows that the key was
    // written but not read.
    s.flareIntensity = 50;

    QString error;
    const QByteArray bytes = encodeToBinary(s, &error);
    ASSERT_TRUE(bytes.startsWith("bplist00")) << qPrintable(error);
    std::optional<Sample> back = decodeFromBinary<Sample>(bytes, &error);
    ASSERT_TRUE(back) << qPrintable(error);
    EXPECT_TRUE(std::isnan(back->ratio));
    // Both sides are set to 0 because NaN is unequal to itself and would make sameFields() fail.
    back->ratio = s.ratio = 0;
    EXPECT_TRUE(sameFields(*back, s));
    EXPECT_EQ(back->intensity, 0.1f) << "a float survives its trip through a 64-bit real";
    EXPECT_EQ(back->flareIntensity, 300) << "write-only fields keep their default";
    // This compares the pointers, while sameFields() has compared what they point to.
    EXPECT_NE(back->shared, s.shared) << "a decoded shared record is a fresh object";
}

// The expected keys follow the calls in Sample::code(), with projectFilename missing because its
// optional is empty.
TEST(RecordCoderTest, EncodingWritesEveryFieldInOrder)
{
    const PlistDictionary d = encodedSample();
    EXPECT_EQ(d.keys(),
              (QStringList{"presetID", "count", "intensity", "ratio", "isFavorite", "model", "image", "when", "glow",
                           "faceRect", "transform", "tintOverlay", "colorShift", "id", "kind", "inner", "items",
                           "shared", "tags", "flareIntensity"}))
        << "an absent optional is left out";
    // The text form is upper case without braces, whereas QUuid's own toString() gives lower case
    // in braces by default, so the stored form depends on the coder.
    EXPECT_EQ(d.value("id").toString(), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    // The value is 1.0, a whole number, and must still be stored as a real: the type follows the
    // field, not the number.
    EXPECT_TRUE(d.value("intensity").isReal());
    EXPECT_TRUE(d.value("presetID").isInteger());
    // A rectangle is stored as two pairs, position and then size, so (1, 2, 3, 4) becomes [[1, 2],
    // [3, 4]].
    EXPECT_EQ(d.value("faceRect"), PlistValue(PlistArray{PlistValue(PlistArray{PlistValue(1.0), PlistValue(2.0)}),
                                                         PlistValue(PlistArray{PlistValue(3.0), PlistValue(4.0)})}));
    EXPECT_EQ(d.value("transform").size(), 6);
    // Index 4 is the horizontal translation, after the four matrix numbers.
    EXPECT_EQ(d.value("transform").at(4).toDouble(), 5.0);
}

TEST(RecordCoderTest, MissingKeysTakeTheFixedValue)
{
    // Each key is paired with a check for the fixed value given in Sample::code(), not for the
    // member's default. For count that means 70 and not 7, and for isFavorite true and not false.
    const struct {
        const char* key;
        std::function<bool(const Sample&)> check;
    } cases[] = {
        {"presetID", [](const Sample& s) { return s.presetID == 100; }},
        {"count", [](const Sample& s) { return s.count == 70; }},
        {"intensity", [](const Sample& s) { return s.intensity == 0.0f; }},
        {"isFavorite", [](const Sample& s) { return s.isFavorite; }},
        {"model", [](const Sample& s) { return s.model == "none"; }},
        {"image", [](const Sample& s) { return s.image.isEmpty(); }},
        {"when", [](const Sample& s) { return !s.when.isValid(); }},
        {"glow", [](const Sample& s) { return s.glow == QPointF(9, 9); }},
        {"colorShift", [](const Sample& s) { return s.colorShift == QVector3D(0, 0, 0); }},
        {"id", [](const Sample& s) { return s.id.isNull(); }},
        {"kind", [](const Sample& s) { return s.kind == Kind::element; }},
        {"inner", [](const Sample& s) { return s.inner == Inner{99, "m"}; }},
        {"items", [](const Sample& s) { return s.items.isEmpty(); }},
        {"shared", [](const Sample& s) { return s.shared && s.shared->number == -1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        PlistDictionary d = encodedSample();
        // Fails if the key is not in the encoded record, so a misspelt name in the table cannot
        // pass for a missing field.
        ASSERT_TRUE(d.remove(c.key));
        QString error;
        const auto decoded = decodeValue<Sample>(PlistValue(d), &error);
        ASSERT_TRUE(decoded) << qPrintable(error);
        EXPECT_TRUE(c.check(*decoded));
        // The other fields are read as stored.
        EXPECT_EQ(decoded->tags, (QStringList{"x", "y"}));
    }
}

// Sample has no required field, so an empty dictionary is a valid record. The optional stays
// empty, and flareIntensity keeps its default because no fixed value exists for it.
TEST(RecordCoderTest, AnEmptyDictionaryGivesEveryFixedValue)
{
    const auto decoded = decodeValue<Sample>(PlistValue(PlistDictionary()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->presetID, 100);
    EXPECT_EQ(decoded->ratio, 0.0);
    EXPECT_FALSE(decoded->projectFilename);
    EXPECT_EQ(decoded->flareIntensity, 300);
}

// A wrong type is an error and does not fall back to the fixed value, which is reserved for absent
// keys. The message starts with the path to the bad value: a dot leads into a nested record and
// [i] into an array, as in items[0].label.
TEST(RecordCoderTest, PresentKeyOfTheWrongTypeFailsTheRecord)
{
    // Nothing is converted from text, and a real is refused for an integer field even when it is
    // whole, like 1.0. Range counts as well: 2^40 is a valid 64-bit integer but does not fit the
    // int in count, and 1e300 is beyond the largest float, about 3.4e38. An array of the wrong
    // length is reported on the array itself, a bad element under its index.
    const struct {
        const char* key;
        PlistValue stored;
        const char* path; // expected start of the error
    } cases[] = {
        {"presetID", PlistValue("12"), "presetID: expected integer, found string"},
        {"presetID", PlistValue(1.0), "presetID: expected integer, found real"},
        {"presetID", PlistValue(true), "presetID: expected integer, found boolean"},
        {"count", PlistValue(1ll << 40), "count: integer does not fit"},
        {"intensity", PlistValue("1"), "intensity: expected real"},
        {"intensity", PlistValue(1e300), "intensity: number"},
        {"isFavorite", PlistValue(1), "isFavorite: expected boolean, found integer"},
        {"model", PlistValue(QByteArray("flux")), "model: expected string, found data"},
        {"image", PlistValue("png"), "image: expected data"},
        {"when", PlistValue(0.0), "when: expected date"},
        {"glow", PlistValue(PlistArray{PlistValue(1.0)}), "glow: expected an array of 2 numbers"},
        {"glow", PlistValue(PlistArray{PlistValue(1.0), PlistValue("y")}), "glow[1]: expected real"},
        {"faceRect", PlistValue(PlistArray{PlistValue(1.0), PlistValue(2.0)}), "faceRect[0]: expected array"},
        {"tintOverlay", PlistValue(PlistDictionary()), "tintOverlay: expected array, found dictionary"},
        {"id", PlistValue("not-a-uuid"), "id: \"not-a-uuid\" is not a UUID"},
        {"projectFilename", PlistValue(5), "projectFilename: expected string"},
        {"inner", PlistValue(PlistDictionary{{"number", "x"}}), "inner.number: expected integer"},
        {"items", PlistValue(PlistArray{PlistValue(PlistDictionary{{"label", 3}})}), "items[0].label: expected string"},
        {"items", PlistValue(PlistDictionary()), "items: expected array"},
        {"shared", PlistValue(PlistArray()), "shared: expected dictionary"},
        {"tags", PlistValue(PlistArray{PlistValue("a"), PlistValue(2)}), "tags[1]: expected string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        PlistDictionary d = encodedSample();
        // Replaces the stored value under the same key, so the other fields stay valid and the
        // error can only come from this one.
        d.insert(c.key, c.stored);
        QString error;
        EXPECT_FALSE(decodeValue<Sample>(PlistValue(d), &error));
        EXPECT_TRUE(error.startsWith(QLatin1String(c.path))) << qPrintable(error);
        // The same through the binary form.
        EXPECT_FALSE(decodeFromBinary<Sample>(PlistValue(d).toBinary()));
    }
}

// The opposite direction to the refused 1.0 for an integer: a stored integer is accepted wherever
// a real is expected, both as a single number and inside the arrays for points, vectors and
// transforms.
TEST(RecordCoderTest, IntegersAreAcceptedForRealFields)
{
    PlistDictionary d = encodedSample();
    d.insert("intensity", 2);
    d.insert("ratio", -3);
    d.insert("glow", PlistArray{PlistValue(1), PlistValue(2)});
    d.insert("tintOverlay", PlistArray{PlistValue(1), PlistValue(0), PlistValue(0), PlistValue(1)});
    d.insert("transform", PlistArray{PlistValue(2), PlistValue(0), PlistValue(0), PlistValue(2), PlistValue(0),
                                     PlistValue(0)});
    QString error;
    const auto decoded = decodeValue<Sample>(PlistValue(d), &error);
    ASSERT_TRUE(decoded) << qPrintable(error);
    EXPECT_EQ(decoded->intensity, 2.0f);
    EXPECT_EQ(decoded->ratio, -3.0);
    EXPECT_EQ(decoded->glow, QPointF(1, 2));
    EXPECT_EQ(decoded->tintOverlay, QVector4D(1, 0, 0, 1));
    // The matrix 2, 0, 0, 2 without translation doubles both coordinates, so mapping a point shows
    // that the six numbers landed in the right places.
    EXPECT_EQ(decoded->transform.map(QPointF(1, 1)), QPointF(2, 2));
}

// An extra key does not disturb decoding, whereas a missing required key fails with its name at
// the front of the message.
TEST(RecordCoderTest, UnknownKeysAreIgnoredAndRequiredKeysEnforced)
{
    PlistDictionary d = encodedSample();
    d.insert("somethingNew", PlistArray{PlistValue("ignored")});
    EXPECT_TRUE(decodeValue<Sample>(PlistValue(d)));

    QString error;
    EXPECT_FALSE(decodeValue<Required>(PlistValue(PlistDictionary{{"other", 1}}), &error));
    EXPECT_EQ(error, QStringLiteral("id: missing required key"));
    const auto present = decodeValue<Required>(PlistValue(PlistDictionary{{"id", "A"}}));
    ASSERT_TRUE(present);
    EXPECT_EQ(present->id, "A");

    // When the root itself has the wrong type there is no field to name, so the message has no
    // path in front of it.
    EXPECT_FALSE(decodeValue<Sample>(PlistValue(PlistArray()), &error));
    EXPECT_EQ(error, QStringLiteral("expected dictionary, found array"));
}

// The root of an encoded value can be a list of records as well as a single record.
TEST(RecordCoderTest, ArraysOfRecordsAndCustomFailures)
{
    QList<Inner> list{Inner{1, "a"}, Inner{2, "b"}};
    const auto back = decodeFromBinary<QList<Inner>>(encodeToBinary(list));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, list);

    struct Checked {
        int stateType = 0;
        void code(RecordCoder& c)
        {
            c.required("stateType", stateType);
            // The range is checked only while decoding, and only if nothing has failed yet.
            // Without the ok() test, a problem already reported by required() would be followed by
            // a second judgement on a member that was never properly read.
            if (c.isDecoding() && c.ok() && (stateType < 0 || stateType > 2))
                c.failAt("stateType", QStringLiteral("value %1 is out of range").arg(stateType));
        }
    };
    QString error;
    // 3 is the first value above the accepted range of 0 to 2, and 2 is the last one inside it.
    EXPECT_FALSE(decodeValue<Checked>(PlistValue(PlistDictionary{{"stateType", 3}}), &error));
    EXPECT_EQ(error, QStringLiteral("stateType: value 3 is out of range"));
    EXPECT_TRUE(decodeValue<Checked>(PlistValue(PlistDictionary{{"stateType", 2}})));
}

// The bytes start with the right header but are only 15 long, too short for the 32-byte trailer.
// Parsing fails before any field is decoded, and the caller must still receive a reason.
TEST(RecordCoderTest, UnreadableBytesFailWithTheParserReason)
{
    QString error;
    EXPECT_FALSE(decodeFromBinary<Sample>(QByteArray("bplist00garbage"), &error));
    EXPECT_FALSE(error.isEmpty());
}
