// The property-list form of the two property records, checked against their
// field tables: every key with its default, round trips of every field,
// missing keys, wrong types, unknown keys, and that plistutil reads our bytes.
#include "RecordFieldTables.h"

#include "model/OEElementProperties.h"
#include "model/OEImageProperties.h"
#include "platform/plist/RecordCoder.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::PlistDictionary;
using platform::PlistValue;
using record_tables::FieldRow;

namespace {

// Declared without a body on purpose of the build: a record type added to the typed list below
// needs its own specialization, or its tests will not link.
template<class Record>
const std::vector<FieldRow>& rowsOf();
template<>
const std::vector<FieldRow>& rowsOf<OEImageProperties>()
{
    return record_tables::imagePropertiesFields();
}
template<>
const std::vector<FieldRow>& rowsOf<OEElementProperties>()
{
    return record_tables::elementPropertiesFields();
}

// The tests compare records through their dictionary form, so one set of table-driven checks
// serves both record types without naming their members.
template<class Record>
PlistDictionary encoded(const Record& record)
{
    return record.toPlist().toDictionary();
}

// Every field gets a value other than its default, so a field that is dropped in coding and falls
// back to its default shows up as a difference.
PlistDictionary otherValues(const std::vector<FieldRow>& rows)
{
    return record_tables::dictionaryOf(rows, [](const FieldRow& row) { return row.otherValue; });
}

template<class Record>
class RecordCodingTest : public ::testing::Test {};

using Records = ::testing::Types<OEImageProperties, OEElementProperties>;
TYPED_TEST_SUITE(RecordCodingTest, Records);

// The key order is part of the check: entry i must carry the key of table row i. A field added to
// a record therefore needs a row at the matching position, and the size assertion first keeps the
// indexing in range.
TYPED_TEST(RecordCodingTest, NewRecordEncodesEveryKeyWithItsDefaultInOrder)
{
    const auto& rows = rowsOf<TypeParam>();
    const PlistDictionary dictionary = encoded(TypeParam());
    ASSERT_EQ(dictionary.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(dictionary.entries().at(qsizetype(i)).first, QLatin1String(rows[i].key));
        EXPECT_TRUE(dictionary.entries().at(qsizetype(i)).second == rows[i].defaultValue);
    }
}

TYPED_TEST(RecordCodingTest, EveryFieldSurvivesTheBinaryForm)
{
    const PlistDictionary input = otherValues(rowsOf<TypeParam>());
    QString error;
    const QByteArray bytes = PlistValue(input).toBinary(&error);
    // An empty result means that encoding failed, with the reason in the error string, so decoding
    // is not tried on it.
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const std::optional<TypeParam> record = platform::decodeFromBinary<TypeParam>(bytes, &error);
    ASSERT_TRUE(record) << error.toStdString();
    const PlistDictionary output = encoded(*record);
    // Each key is looked up on its own, so two fields swapped in coding are reported under their
    // own names.
    for (const FieldRow& row : rowsOf<TypeParam>()) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(output.value(QLatin1String(row.key)) == row.otherValue);
    }
    // Writing a fresh record and reading it back gives every default again.
    const std::optional<TypeParam> fresh = TypeParam::fromPlist(TypeParam().toPlist());
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(*fresh == TypeParam());
}

// The expectation is the row's missing value, which the table holds apart from the default:
// decoding an empty dictionary need not give the same record as constructing a new one.
TYPED_TEST(RecordCodingTest, EmptyDictionaryGivesTheMissingKeyValues)
{
    const std::optional<TypeParam> record = TypeParam::fromPlist(PlistValue(PlistDictionary()));
    ASSERT_TRUE(record);
    const PlistDictionary output = encoded(*record);
    for (const FieldRow& row : rowsOf<TypeParam>()) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(output.value(QLatin1String(row.key)) == row.missingValue);
    }
}

TYPED_TEST(RecordCodingTest, EachMissingKeyTakesItsFixedValueAndLeavesTheOthers)
{
    const auto& rows = rowsOf<TypeParam>();
    const PlistDictionary full = otherValues(rows);
    for (const FieldRow& row : rows) {
        SCOPED_TRACE(row.key);
        // Each round starts again from the full dictionary, so exactly one key is absent at a
        // time.
        PlistDictionary input = full;
        input.remove(QLatin1String(row.key));
        const std::optional<TypeParam> record = TypeParam::fromPlist(PlistValue(input));
        ASSERT_TRUE(record);
        PlistDictionary expected = full;
        // The key is put back with its missing value because encoding writes every key, even one
        // absent from the input. Comparing whole dictionaries also catches a missing key that
        // disturbs another field.
        expected.insert(QLatin1String(row.key), row.missingValue);
        EXPECT_TRUE(encoded(*record) == expected);
    }
}

TYPED_TEST(RecordCodingTest, AValueOfTheWrongTypeFailsTheWholeRecord)
{
    const auto& rows = rowsOf<TypeParam>();
    const PlistDictionary full = otherValues(rows);
    for (const FieldRow& row : rows) {
        SCOPED_TRACE(row.key);
        PlistDictionary input = full;
        // Only this one entry is wrong and the rest stay valid, so the failure must come from it.
        // The error has to mention the key, which lets a reader of the message find the bad field.
        input.insert(QLatin1String(row.key), row.wrongValue);
        QString error;
        EXPECT_FALSE(TypeParam::fromPlist(PlistValue(input), &error));
        EXPECT_TRUE(error.contains(QLatin1String(row.key))) << error.toStdString();
    }
}

TYPED_TEST(RecordCodingTest, UnknownKeysAreIgnoredAndANonDictionaryFails)
{
    PlistDictionary input = otherValues(rowsOf<TypeParam>());
    input.insert(QStringLiteral("somethingNew"), PlistValue(QStringLiteral("x")));
    const std::optional<TypeParam> record = TypeParam::fromPlist(PlistValue(input));
    ASSERT_TRUE(record);
    // The extra key is not carried through the record, so it has to leave the input before the two
    // dictionaries can match.
    input.remove(QStringLiteral("somethingNew"));
    EXPECT_TRUE(encoded(*record) == input);
    EXPECT_FALSE(TypeParam::fromPlist(PlistValue(platform::PlistArray())));
}

TYPED_TEST(RecordCodingTest, PlistutilReadsWhatWeWrite)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("plistutil"));
    // The external tool is optional: without it the test is skipped, not failed.
    if (tool.isEmpty())
        GTEST_SKIP() << "plistutil is not installed";
    QTemporaryDir dir;
    const QString binaryPath = dir.filePath(QStringLiteral("record.plist"));
    const QString xmlPath = dir.filePath(QStringLiteral("record.xml"));
    const PlistValue original(otherValues(rowsOf<TypeParam>()));
    std::optional<TypeParam> record = TypeParam::fromPlist(original);
    ASSERT_TRUE(record);
    QFile out(binaryPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(record->toPlist().toBinary());
    // Closing flushes the buffered bytes to disk before the other process opens the file.
    out.close();

    QProcess process;
    process.start(tool, {QStringLiteral("-i"), binaryPath, QStringLiteral("-o"), xmlPath});
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile xml(xmlPath);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray text = xml.readAll();
    // The XML prefix shows that the tool really converted the data, so the comparison below rests
    // on its reading of our binary form and not on a plain copy of it.
    ASSERT_TRUE(text.startsWith("<?xml"));
    const std::optional<PlistValue> parsed = PlistValue::parse(text);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(*parsed == original);
}

} // namespace

// --- Image properties ---------------------------------------------------------

TEST(OEImagePropertiesCoding, StoredFlareValuesAreReadBack)
{
    PlistDictionary input;
    input.insert(QStringLiteral("flareIntensity"), PlistValue(50.0));
    // These components are powers of two, which a float holds exactly, so the narrowing to 32 bits
    // loses nothing and the exact comparison below is valid.
    input.insert(QStringLiteral("flareColor"), record_tables::V3(0.5, 0.25, 0.125));
    const std::optional<OEImageProperties> record = OEImageProperties::fromPlist(PlistValue(input));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->flareIntensity, 50.f);
    EXPECT_EQ(record->flareColor, QVector3D(0.5f, 0.25f, 0.125f));
    // Through a copy as well.
    EXPECT_EQ(record->copy()->flareIntensity, 50.f);
}

// Decoding checks the kind of a value but not its range here: 12 comes back as 12, neither clamped
// nor refused.
TEST(OEImagePropertiesCoding, OutOfRangeBlurMethodIsKept)
{
    PlistDictionary input;
    input.insert(QStringLiteral("blurMethod"), PlistValue(12LL));
    const std::optional<OEImageProperties> record = OEImageProperties::fromPlist(PlistValue(input));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->blurMethod, 12);
}

TEST(OEImagePropertiesCoding, CopyIsIndependentAndFaithfulForNonFiniteValues)
{
    OEImageProperties record;
    // NaN never equals itself, so the copy is checked with isnan field by field; comparing whole
    // records with == could not show that it is faithful.
    record.brightness = std::numeric_limits<float>::quiet_NaN();
    record.glow = QPointF(std::numeric_limits<double>::infinity(), 1);
    record.flareHue = 0.75f;
    const std::shared_ptr<OEImageProperties> copy = record.copy();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(std::isnan(copy->brightness));
    EXPECT_TRUE(std::isinf(copy->glow.x()));
    EXPECT_EQ(copy->flareHue, 0.75f);
    // Changing the copy must leave the source at its initial contrast of 1, which shows that the
    // two share no storage for it.
    copy->contrast = 3;
    EXPECT_EQ(record.contrast, 1.f);

    // The binary form keeps non-finite numbers too.
    const std::optional<OEImageProperties> back = OEImageProperties::fromBinaryPlist(record.toBinaryPlist());
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::isnan(back->brightness));
    EXPECT_TRUE(std::isinf(back->glow.x()));
}

TEST(OEImagePropertiesCoding, UnreadableBytesFail)
{
    QString error;
    // The bytes open with the binary property-list signature, so the failure has to come from the
    // content after it, and a reason must be reported.
    EXPECT_FALSE(OEImageProperties::fromBinaryPlist(QByteArray("bplist00garbage"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A binary property list keeps its trailer at the end, so the first 40 bytes of a good
    // encoding lose what is needed to locate its objects. The call also shows that the error
    // argument may be left out.
    EXPECT_FALSE(OEImageProperties::fromBinaryPlist(OEImageProperties().toBinaryPlist().left(40)));
}

// --- Element properties ---------------------------------------------------------

TEST(OEElementPropertiesCoding, CopyKeepsNonFiniteValuesAndIsIndependent)
{
    OEElementProperties record;
    // Infinity in a 32-bit field and NaN in a point's coordinate cover both number widths, and the
    // other coordinate stays finite.
    record.opacity = -std::numeric_limits<float>::infinity();
    record.shadowWarp = QPointF(std::numeric_limits<double>::quiet_NaN(), 2);
    const std::shared_ptr<OEElementProperties> copy = record.copy();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(std::isinf(copy->opacity));
    EXPECT_TRUE(std::isnan(copy->shadowWarp.x()));
    // The source must keep its initial blur of 0 after the copy is changed.
    copy->blur = 4;
    EXPECT_EQ(record.blur, 0.f);
}
