// The delimited-text reader: the character machine, row enumeration, both
// views, delimiter guessing, file reading and the writer.
#include "catalogue/CSV.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Feeds short literal texts to the row parser and to the named and enumerated tables built from
// text, and compares the cells, errors and written output. Most parser cases go through this
// helper, which collects the rows handed to the callback and copies the message out when parsing
// fails. Rows gathered before a failure are still returned, so a caller has to look at the error
// too. Later tests cover delimiter guessing, a write and read-back round trip, and files on disk.
QList<QStringList> rowsOf(const QString& text, CSVDelimiter d = CSVDelimiter::comma(), QString* error = nullptr)
{
    QList<QStringList> rows;
    CSVParseError e;
    if (!parseRows(text, d, 0, std::nullopt, [&](const QStringList& r) { rows.append(r); }, &e) && error)
        *error = e.message;
    return rows;
}

// Takes a container whose elements offer toList() and flattens it, so that table rows can be
// compared with plain nested lists.
template <class Rows>
QList<QStringList> lists(const Rows& rows)
{
    QList<QStringList> out;
    for (const auto& row : rows)
        out.append(row.toList());
    return out;
}

struct RowsCase {
    const char* label;
    QString text;
    QList<QStringList> rows;
};

} // namespace

TEST(CSVTest, RowsFollowTheCharacterMachine)
{
    // A field exists once something ends or quotes it. In "x,y," the text stops right after the
    // delimiter and gives two fields, while a break or a quoted "" after it gives a third, empty
    // one. An empty line is a row with one empty field, not a row with none, so "a\n\n" yields
    // {"a"} and {""}.
    const QList<RowsCase> cases = {
        {"plain", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"empty line inside", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"leading empty line", "\na,b", {{""}, {"a", "b"}}},
        {"trailing delimiter then break", "x,y,\n", {{"x", "y", ""}}},
        {"trailing delimiter at the very end adds no field", "x,y,", {{"x", "y"}}},
        {"a quoted empty last field counts", "x,y,\"\"", {{"x", "y", ""}}},
        {"one final break adds no row", "a\n", {{"a"}}},
        {"two final breaks add one empty row", "a\n\n", {{"a"}, {""}}},
        {"leading space dropped, trailing kept", "a, b ,c", {{"a", "b ", "c"}}},
        {"quoted delimiter and break", "\"x,y\",\"l1\nl2\"", {{"x,y", "l1\nl2"}}},
        {"doubled quotes inside quotes", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"doubled quotes unquoted", "ab\"\"c", {{"ab\"c"}}},
        {"space after closing quote", "\"a\"  ,b", {{"a", "b"}}},
        {"open quote at end", "\"abc", {{"abc"}}},
        {"CRLF is one break", "a\r\nb\r\n", {{"a"}, {"b"}}},
        {"CR alone", "a\rb", {{"a"}, {"b"}}},
        {"quoted empty last row", "a\n\"\"", {{"a"}, {""}}},
        {"surrogate pairs survive", "\U0001F600,b", {{"\U0001F600", "b"}}},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(rowsOf(c.text, CSVDelimiter::comma(), &error), c.rows) << c.label;
        // Matching rows alone would not prove success, since rowsOf also returns what it collected
        // before an error.
        EXPECT_TRUE(error.isEmpty()) << c.label;
    }
}

TEST(CSVTest, StrayQuotesAreRejectedNamingTheCharacter)
{
    // The message names the character found where a second quote, a delimiter or a break was
    // needed, not the quote itself. After a closing quote spaces are accepted, so in "a" x,b the x
    // is reported and not the space before it.
    const QList<std::pair<QString, QString>> cases = {
        {"ab\"c", "c"},
        {"\"a\"b", "b"},
        {"\"a\" x,b", "x"},
    };
    for (const auto& [text, offending] : cases) {
        CSVParseError e;
        EXPECT_FALSE(parseRows(text, CSVDelimiter::comma(), 0, std::nullopt, [](const QStringList&) {}, &e))
            << qPrintable(text);
        EXPECT_EQ(e.kind, CSVParseError::Kind::quotation);
        EXPECT_EQ(e.message, "Can't have non-quote here: " + offending);
    }
    QString error;
    EXPECT_FALSE(CSV<Named>::fromString("h\nab\"c", CSVDelimiter::comma(), true, {}, &error));
    EXPECT_EQ(error, "Can't have non-quote here: c");
}

TEST(CSVTest, RowLimitsAndFirstRow)
{
    QList<QStringList> rows;
    CSVParseError e;
    // Starting at row 1 passes over "h", and the 2 stops the collecting before "3" is reached.
    ASSERT_TRUE(parseRows("h\n1\n2\n3\n", CSVDelimiter::comma(), 1, 2, [&](const QStringList& r) { rows.append(r); }, &e));
    EXPECT_EQ(rows, (QList<QStringList>{{"1"}, {"2"}}));
    // Rows before the first are scanned, not collected, even when quoted.
    rows.clear();
    ASSERT_TRUE(parseRows("\"h\"\n", CSVDelimiter::comma(), 1, std::nullopt, [&](const QStringList& r) { rows.append(r); }, &e));
    EXPECT_TRUE(rows.isEmpty());
}

TEST(CSVTest, NamedAndEnumeratedViews)
{
    const QString text = "a,b,a\n1,2,3,4\n5\n";
    const auto named = CSV<Named>::fromString(text, CSVDelimiter::comma(), true);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->header(), (QStringList{"a", "b", "a"}));
    ASSERT_EQ(named->rows().size(), 2);
    EXPECT_EQ(named->rows()[0].value("a"), "3"); // a later duplicate wins
    EXPECT_EQ(named->rows()[0].value("b"), "2");
    EXPECT_EQ(named->rows()[0].size(), 2);       // the extra field is dropped
    EXPECT_EQ(named->rows()[1].value("b"), "");  // a short row gets empty texts
    ASSERT_TRUE(named->columns());
    EXPECT_EQ(named->columns()->value("b"), (QStringList{"2", ""}));

    const auto enumerated = CSV<Enumerated>::fromString(text, CSVDelimiter::comma(), true);
    ASSERT_TRUE(enumerated);
    // The short row is filled up to four cells, the length of the longer data row, not to the
    // three names of the header.
    EXPECT_EQ(lists(enumerated->rows()), (QList<QStringList>{{"1", "2", "3", "4"}, {"5", "", "", ""}}));
    EXPECT_EQ(enumerated->rows()[1].size(), 4);
    EXPECT_EQ(enumerated->rows()[1][3], "");
    ASSERT_TRUE(enumerated->columns());
    // Columns follow the header, so both columns named "a" are kept and the fourth cell of the
    // first row belongs to none.
    ASSERT_EQ(enumerated->columns()->size(), 3);
    EXPECT_EQ(enumerated->columns()->at(1), (Enumerated::Column{"b", {"2", ""}}));

    const auto noColumns = CSV<Named>::fromString(text, CSVDelimiter::comma(), false);
    ASSERT_TRUE(noColumns);
    EXPECT_FALSE(noColumns->columns());
    const auto empty = CSV<Named>::fromString("", CSVDelimiter::comma());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->header().isEmpty());
    EXPECT_TRUE(empty->rows().isEmpty());
}

TEST(CSVTest, GuessesTheDelimiterFromTheFirstLine)
{
    // Quoted text does not count, so the semicolon in "x;y" is passed over and the tab after it is
    // found. Blank lines and leading spaces before the first content are skipped. With no
    // delimiter outside quotes, or a quote left open, the answer is the comma.
    const QList<std::pair<QString, CSVDelimiter>> cases = {
        {"a;b", CSVDelimiter::semicolon()},
        {"a\tb,c", CSVDelimiter::tab()},
        {"\"x;y\"\tz", CSVDelimiter::tab()},
        {"abc", CSVDelimiter::comma()},
        {"\n\n  a;b\nc,d", CSVDelimiter::semicolon()},
        {"\"open;", CSVDelimiter::comma()},
        {"", CSVDelimiter::comma()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(guessDelimiter(text), expected) << qPrintable(text);
    // A character without a named delimiter of its own gets the kind character and compares by
    // that character; a semicolon equals the named one.
    EXPECT_EQ(CSVDelimiter::fromCharacter(u'|').kind(), CSVDelimiter::Kind::character);
    EXPECT_EQ(CSVDelimiter::fromCharacter(u';'), CSVDelimiter::semicolon());
    EXPECT_NE(CSVDelimiter::fromCharacter(u'|'), CSVDelimiter::fromCharacter(u'#'));
}

TEST(CSVTest, WriterOutputReadsBackTheSame)
{
    const QString text = "name,note,extra\n\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\n\" lead\",x,\n";
    const auto table = CSV<Enumerated>::fromString(text, CSVDelimiter::comma());
    ASSERT_TRUE(table);
    EXPECT_EQ(lists(table->rows()), (QList<QStringList>{{"a,b", "say \"hi\"", "two\nlines"}, {" lead", "x", ""}}));
    const QString written = table->serializedText();
    // Without a final break the empty last cell has to be written as "". Read back, x, at the end
    // of the text would lose that cell, while x,"" keeps it.
    EXPECT_FALSE(written.endsWith('\n'));
    EXPECT_TRUE(written.endsWith(",x,\"\"")) << qPrintable(written); // the empty last cell survives
    EXPECT_TRUE(written.contains("\"two\nlines\""));
    const auto again = CSV<Enumerated>::fromString(written, CSVDelimiter::comma());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->header(), table->header());
    EXPECT_EQ(lists(again->rows()), lists(table->rows()));

    // Named rows are written in header order, with the table's delimiter.
    const auto named = CSV<Named>::fromString("b\ta\n1\t2", CSVDelimiter::tab());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->serializedText(), "b\ta\n1\t2");
    EXPECT_EQ(named->serializedData(QStringConverter::Utf8), QByteArray("b\ta\n1\t2"));
    // The euro sign has no place in Latin-1, so encoding gives no value instead of a substitute
    // character.
    const auto wide = CSV<Named>::fromString("h\n\u20AC", CSVDelimiter::comma());
    EXPECT_FALSE(wide->serializedData(QStringConverter::Latin1));
}

TEST(CSVTest, ReadsFilesDroppingTheByteOrderMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first three bytes are the UTF-8 byte order mark. Left in place it would become part of
    // the first column name, and the lookup of "id" below would find nothing. No delimiter is
    // passed when reading, so the tab comes from guessing.
    f.write("\xEF\xBB\xBFid\tname\r\n1\tone\r\n");
    f.close();
    const auto table = CSV<Named>::fromUrl(path, std::nullopt);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->delimiter(), CSVDelimiter::tab());
    EXPECT_EQ(table->header(), (QStringList{"id", "name"}));
    EXPECT_EQ(table->rows()[0].value("id"), "1");

    QFile bad(dir.filePath("bad.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // These bytes are not valid UTF-8, so reading has to fail with a message instead of returning
    // replacement characters.
    bad.write("a\n\xFF\xFE\xFD\n");
    bad.close();
    QString error;
    EXPECT_FALSE(CSV<Named>::fromUrl(bad.fileName(), CSVDelimiter::comma(), QStringConverter::Utf8, true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(CSV<Named>::fromUrl(dir.filePath("missing.txt"), CSVDelimiter::comma(), QStringConverter::Utf8, true, &error));
    EXPECT_FALSE(error.isEmpty());
}
