// Word look-ups on a tiny fixture database written by the test, the
// read-only promise, and the words database the build makes.
#include "ai/image/Thesaurus.h"

#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/files/Folders.h"
#include "platform/settings/Settings.h"
#include "platform/resources/Resources.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array instead of an error. Two such results compare
// equal, so the tests also check separately that the database could be opened.
QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class ThesaurusTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-made fixture.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("fixture.sqlite3");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // The order of the rows matters: 'bright' is the first match for a pattern that fits
        // everything, and 'happy' comes before 'ha_py', which the same pattern fits. The blank
        // before "vivid", the capital in 'Calm' and the NULL are there for the look-up table.
        const char* sql =
            "CREATE TABLE words (word TEXT, synonyms TEXT);"
            "INSERT INTO words VALUES ('bright', 'shiny, vivid,luminous');"
            "INSERT INTO words VALUES ('happy', 'glad,cheerful');"
            "INSERT INTO words VALUES ('Calm', 'still,quiet');"
            "INSERT INTO words VALUES ('hollow', NULL);"
            "INSERT INTO words VALUES ('ha_py', 'odd');";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before a test opens the file, so the fixture holds no connection while the
        // digests are compared.
        sqlite3_close(db);
    }

    // Removes the folder, with whatever the test put in it, when the fixture is destroyed.
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(ThesaurusTest, LookUps)
{
    Thesaurus thesaurus;
    ASSERT_TRUE(thesaurus.openDatabase(path));
    struct Row {
        const char* typed;
        // The word as the database spells it, not as it was typed: "calm" finds "Calm". No value
        // means that the look-up has to return nothing.
        std::optional<QString> word;
        QStringList synonyms;
    };
    // Typed text is trimmed of blanks and tabs, matched without regard to case and treated as a
    // pattern. The text with quotes is looked up as plain text and matches no row, so its OR never
    // becomes part of the query.
    const QList<Row> rows = {
        {"happy", QString("happy"), {"glad", "cheerful"}},
        {" \tHaPpY  ", QString("happy"), {"glad", "cheerful"}},
        {"calm", QString("Calm"), {"still", "quiet"}},
        {"happy\n", std::nullopt, {}},            // line breaks are not blanks
        {"%", QString("bright"), {"shiny", " vivid", "luminous"}},  // the first row; blanks after commas stay
        {"h_llow", std::nullopt, {}},             // NULL synonyms give nothing
        {"ha_py", QString("happy"), {"glad", "cheerful"}},  // "_" is a wildcard: the first match wins
        {"sad", std::nullopt, {}},
        {"", std::nullopt, {}},
        {"x' OR '1'='1", std::nullopt, {}},
    };
    for (const Row& row : rows) {
        const std::optional<Thesaurus::Entry> entry = thesaurus.synonyms(row.typed);
        // Fatal on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(entry.has_value(), row.word.has_value()) << row.typed;
        if (!entry)
            continue;
        EXPECT_EQ(entry->word, *row.word) << row.typed;
        EXPECT_EQ(entry->synonyms, row.synonyms) << row.typed;
    }
}

TEST_F(ThesaurusTest, OpensReadOnlyAndMissingFilesStayMissing)
{
    const QByteArray before = digest(path);
    {
        // The inner block destroys the thesaurus before the second digest, so a change made while
        // closing would be noticed too.
        Thesaurus thesaurus;
        ASSERT_TRUE(thesaurus.openDatabase(path));
        EXPECT_TRUE(thesaurus.synonyms("calm").has_value());
    }
    EXPECT_EQ(digest(path), before);
    // The fixture has to be the only file left: no journal or other side file may appear next to
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"fixture.sqlite3"});

    const QString missing = dir.filePath("missing.sqlite3");
    Thesaurus absent;
    // SQLite creates a missing file when it is opened with its default flags, so the test checks
    // both the failed open and that no file has appeared.
    EXPECT_FALSE(absent.openDatabase(missing));
    EXPECT_FALSE(absent.synonyms("%").has_value());
    EXPECT_FALSE(QFile::exists(missing));

    // A file that is not a database finds nothing either.
    const QString junk = dir.filePath("junk.sqlite3");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray text = "not a database at all, just text that is long enough to have a header";
    file.write(text);
    file.close();
    Thesaurus broken;
    // The result is not checked, because SQLite may open such a file and notice the bad content
    // only when it is first read. What counts is that the look-up finds nothing and the file keeps
    // its size.
    broken.openDatabase(junk);
    EXPECT_FALSE(broken.synonyms("%").has_value());
    EXPECT_EQ(QFile(junk).size(), text.size());
}

TEST_F(ThesaurusTest, MissingResourceOpensNothing)
{
    // Services whose resource folder holds no words database.
    const QString root = dir.filePath("empty-resources");
    ASSERT_TRUE(QDir().mkpath(root));
    // The folders lie inside the temporary directory, so they disappear with it.
    auto folders = std::make_shared<platform::Folders>(platform::Folders::underRoot(dir.filePath("home")));
    // Replaces the current services, and has to happen before the thesaurus looks for its database
    // through them.
    platform::Services::install(std::make_shared<platform::Services>(
        std::make_shared<platform::VirtualClock>(), folders, std::make_shared<platform::Settings>(), root));
    Thesaurus thesaurus;
    // Without an argument, the database is searched for among the resources instead of at a given
    // path.
    EXPECT_FALSE(thesaurus.openDatabase());
    EXPECT_FALSE(thesaurus.isOpen());
    EXPECT_FALSE(thesaurus.synonyms("happy").has_value());
    // The failed open must not leave a new, empty database behind in the resource folder.
    EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The words database the build makes from the English thesaurus, found as
// the program finds it.
TEST_F(ThesaurusTest, BuiltWordsDatabase)
{
    // Asks for the path by the same name and extension that the thesaurus declares, so the digest
    // is taken of the file that openDatabase() uses.
    const QString built =
        platform::Services::current().resources().path(Thesaurus::resourceName, Thesaurus::resourceExtension);
    ASSERT_FALSE(built.isEmpty());
    const QByteArray before = digest(built);
    Thesaurus thesaurus;
    ASSERT_TRUE(thesaurus.openDatabase());
    // Blanks and the capital letter are there on purpose: the real database has to follow the same
    // matching rules as the fixture.
    const std::optional<Thesaurus::Entry> happy = thesaurus.synonyms("  Happy ");
    ASSERT_TRUE(happy.has_value());
    EXPECT_EQ(happy->word, "happy");
    EXPECT_TRUE(happy->synonyms.contains("glad"));
    EXPECT_FALSE(happy->synonyms.contains("unhappy")) << "antonyms are left out";
    for (const QString& synonym : happy->synonyms) {
        // An entry that still had a remark in brackets after the word would fail here, and so
        // would an empty piece left by splitting the list.
        EXPECT_FALSE(synonym.contains(" (")) << qPrintable(synonym);
        EXPECT_FALSE(synonym.isEmpty());
    }
    // Only single-word heads are kept.
    EXPECT_FALSE(thesaurus.synonyms("% %").has_value());
    // Taken while the thesaurus is still open, after both look-ups: reading must not change the
    // shipped file.
    EXPECT_EQ(digest(built), before);
}
