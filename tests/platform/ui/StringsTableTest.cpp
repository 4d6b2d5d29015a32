// Reading the strings table: the file form, escapes, encodings, faults, and
// installing the shipped table.
#include "platform/resources/Resources.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/StringsTable.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Byte strings go through parseStringsTable, which returns either a complete table or nothing plus
// an error text, and the results are compared with expected tables or line numbers. The last test
// loads a table from a resource folder into the localization table that localizedString reads.
// That table is shared by the whole process, so it is replaced with an empty one after each test.
class StringsTableTest : public testing_support::ServicesTest {
protected:
    void TearDown() override { setLocalizationTable({}); }
};

TEST_F(StringsTableTest, ParsesTheFileForm)
{
    struct Row {
        const char* label;
        QByteArray text;
        QHash<QString, QString> expected;
    };
    const Row rows[] = {
        {"empty", "", {}},
        {"comments only", "/* a\n block */\n// a line\n", {}},
        {"one entry", "\"TEMP\" = \"Temp\";", {{"TEMP", "Temp"}}},
        {"spacing and comments between tokens",
         "  \"a\"/*x*/=\n\t\"b\" ; // done\n\"c\" = \"d\";", {{"a", "b"}, {"c", "d"}}},
        {"escapes", R"("q\"k" = "line\nnext\ttab \\ end";)", {{"q\"k", "line\nnext\ttab \\ end"}}},
        {"unicode escape and UTF-8", "\"dot\" = \"\\U2022 Normal\"; \"caf\xC3\xA9\" = \"ok\";",
         {{"dot", QString::fromUtf8("\xE2\x80\xA2 Normal")}, {QString::fromUtf8("caf\xC3\xA9"), "ok"}}},
        {"later entry wins", "\"k\" = \"1\"; \"k\" = \"2\";", {{"k", "2"}}},
        {"byte-order mark", "\xEF\xBB\xBF\"k\" = \"v\";", {{"k", "v"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QString error;
        const auto table = parseStringsTable(row.text, &error);
        ASSERT_TRUE(table.has_value()) << qPrintable(error);
        EXPECT_EQ(*table, row.expected);
    }

    QStringEncoder utf16(QStringConverter::Utf16LE);
    // The encoder writes no byte-order mark by default, so FF FE is put in front for the parser to
    // recognise little-endian UTF-16.
    const QByteArray wide = QByteArray("\xFF\xFE") + QByteArray(utf16(QStringLiteral("\"k\" = \"v\";")));
    EXPECT_EQ(parseStringsTable(wide), (QHash<QString, QString>{{"k", "v"}}));
}

TEST_F(StringsTableTest, RefusesMalformedText)
{
    struct Row {
        const char* label;
        QByteArray text;
        const char* where;
    };
    const Row rows[] = {
        {"missing semicolon", "\"a\" = \"b\"\n\"c\" = \"d\";", "line 2"},
        {"missing equals", "\"a\" \"b\";", "line 1"},
        {"unquoted key", "a = \"b\";", "line 1"},
        {"unterminated text", "\"a\" = \"b;", "line 1"},
        {"unterminated comment", "\"a\" = \"b\";\n/* open", "line 2"},
        {"bad unicode escape", "\"a\" = \"\\Uzz12\";", "line 1"},
        {"invalid UTF-8", "\"a\" = \"\xC3\x28\";", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QString error;
        EXPECT_FALSE(parseStringsTable(row.text, &error).has_value());
        EXPECT_TRUE(error.contains(QLatin1String(row.where))) << qPrintable(error);
    }
}

TEST_F(StringsTableTest, LoadingInstallsTheShippedTableAndKeepsTheOldOneOnFault)
{
    // Must succeed for the rest to mean anything, since the later checks look for this table's
    // value after each failed load.
    ASSERT_TRUE(loadLocalizationTable(platform::Resources::shared()));
    EXPECT_EQ(localizedString("ShiftY"), "Shift Y");
    // A key without an entry comes back unchanged.
    EXPECT_EQ(localizedString("not in the table"), "not in the table");

    QTemporaryDir broken;
    QFile file(QDir(broken.path()).filePath("Localizable.strings"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The missing semicolon makes the whole file invalid, so "Broken" must never show up.
    file.write("\"ShiftY\" = \"Broken\"\n");
    file.close();
    EXPECT_FALSE(loadLocalizationTable(platform::Resources(broken.path())));
    EXPECT_EQ(localizedString("ShiftY"), "Shift Y");

    QTemporaryDir empty;
    // Here the folder has no strings file at all, which must also leave the installed table alone.
    EXPECT_FALSE(loadLocalizationTable(platform::Resources(empty.path())));
    EXPECT_EQ(localizedString("ShiftY"), "Shift Y");
}

} // namespace
