// Prompt comments, file-name stems, extensions, regular expressions, UUID
// texts and the first line of a text.
#include "common/FirstLine.h"
#include "common/StringHelpers.h"

#include <gtest/gtest.h>

// Runs the text helpers over tables of input and expected output, with the edge cases beside the
// ordinary ones. Comment stripping blanks text out instead of removing it, so the result has the
// length of the input and positions in it stay the same; each case checks that as well.
TEST(StringHelpersTest, StripPromptComments)
{
    const QList<std::pair<QString, QString>> cases = {
        {"Change hair color to PINK\n/* change to your favorite hair color */",
         "Change hair color to PINK\n" + QString(40, ' ')},
        {"a /* b */ c /* d */", "a " + QString(7, ' ') + " c " + QString(7, ' ')},
        {"one // two\nthree", "one // two\nthree"},
        {"one\nthree // four", "one\nthree " + QString(7, ' ')},
        {"/* spans\nlines */", "/* spans\nlines */"},
        {"", ""},
        {"x // last line\n", "x " + QString(12, ' ') + "\n"},
        {"see https://example.com/a", "see https://example.com/a"},
        {"see HTTP://example.com // note", "see HTTP://example.com " + QString(7, ' ')},
        {"ftp://example.com", "ftp:" + QString(13, ' ')},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(stripPromptComments(in), out) << qPrintable(in);
        EXPECT_EQ(stripPromptComments(in).size(), in.size());
    }
}

TEST(StringHelpersTest, AsciiSlug)
{
    // Accents are dropped and other scripts are written in Latin letters. Blanks at the ends go
    // and a run of them becomes one underscore, while hyphens and underscores already there are
    // kept. If nothing is left, a fixed word is returned, so the result is not empty.
    const QList<std::pair<QString, QString>> cases = {
        {"Café au lait!", "cafe_au_lait"}, {"Ünïcödé Test", "unicode_test"}, {"***", "kestrune"},
        {"", "kestrune"}, {"a--b__c", "a--b__c"}, {"Москва", "moskva"}, {"  A  B  ", "a_b"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(asciiSlug(in), out) << qPrintable(in);
}

TEST(StringHelpersTest, DeletingFileExtension)
{
    // Only the part from the last dot goes. A name that starts with its only dot is all extension
    // and becomes empty.
    const QList<std::pair<QString, QString>> cases = {
        {"photo.png", "photo"}, {"photo", "photo"}, {"archive.tar.gz", "archive.tar"}, {".hidden", ""},
        {"name.", "name"}, {"", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(deletingFileExtension(in), out) << qPrintable(in);
}

TEST(StringHelpersTest, RegularExpressionsAndUuids)
{
    QString error;
    // A bad pattern gives an empty result and fills in the error text; the error argument may be
    // left out, as below.
    EXPECT_FALSE(makeRegularExpression("(unclosed", {}, &error));
    EXPECT_FALSE(error.isEmpty());
    const auto groups = makeRegularExpression("(\\d+)-(\\d+)");
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->match("id 12-34").captured(2), "34");

    const QUuid id = QUuid::createUuid();
    const QString text = uuidRawValue(id);
    EXPECT_EQ(text, text.toUpper());
    EXPECT_EQ(text.size(), 36);
    EXPECT_EQ(uuidFromRawValue(text), id);
    EXPECT_EQ(uuidFromRawValue(text.toLower()), id);
    EXPECT_EQ(uuidFromRawValue("not a uuid"), std::nullopt);
    // Only the bare form of 36 characters is read, in either case: braces are refused, and the
    // right length without hex digits is not enough.
    EXPECT_EQ(uuidFromRawValue("{" + text + "}"), std::nullopt);
    EXPECT_EQ(uuidFromRawValue(QString(36, 'x')), std::nullopt);
}

TEST(StringHelpersTest, FirstLine)
{
    // A CR, an LF or the pair ends the line, and no CR is left behind. A text that starts with a
    // break has an empty first line.
    const QList<std::pair<QString, QString>> cases = {
        {"a\nb", "a"}, {"a\r\nb", "a"}, {"a\rb", "a"}, {"abc", "abc"}, {"", ""}, {"\nx", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(firstLine(in), out);
}
