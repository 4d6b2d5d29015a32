// The thesaurus's result list over the program's words database: a search
// text looked up trimmed and in lower case, the entry's word in heavy type
// and its synonyms in light type under the "RESULTS" header; a word without
// an entry and a search without text leave no rows; a click hands the row's
// text to the delegate and ends the search.
#include "ai/image/Thesaurus.h"
#include "ai/image/ResultsViewController.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Searches through a ResultsViewController and checks that its results, the rows of its table and
// what its delegate receives agree. The expected words are read from the same database by entry(),
// with the word first and its synonyms after it, which is also the order of the rows. Rows exist
// only after updateSearchResults has found an entry, so each test searches before it reads or
// clicks one.
class Chooser : public ThesaurusResultDelegate {
public:
    QStringList words;
    void didSelectWord(const QString& word) override { words << word; }
};

class ThesaurusResultsTest : public testing_support::ServicesTest {
protected:
    // The entry of `word` as the database holds it.
    static QStringList entry(const QString& word)
    {
        // Opened separately from the controller's own thesaurus. A word without an entry gives an
        // empty list, so callers check the size before they rely on it.
        Thesaurus thesaurus;
        EXPECT_TRUE(thesaurus.openDatabase());
        const std::optional<Thesaurus::Entry> found = thesaurus.synonyms(word);
        if (!found)
            return {};
        return QStringList{found->word} + found->synonyms;
    }
};

TEST_F(ThesaurusResultsTest, ATextIsLookedUpTrimmedAndInLowerCase)
{
    const QStringList calm = entry(QStringLiteral("calm"));
    // Without this an absent word would give an empty list on both sides, and the comparisons
    // below would hold without proving anything.
    ASSERT_GT(calm.size(), 2) << "the words database has an entry for calm";
    ResultsViewController results;
    results.resize(400, 600);
    results.show();

    // All three texts come down to "calm". They go to the same controller, so the row count also
    // shows that a search replaces the old rows instead of adding to them.
    for (const char* typed : {"calm", "  Calm ", "CALM\t"}) {
        SCOPED_TRACE(typed);
        results.updateSearchResults(QString::fromLatin1(typed));
        EXPECT_EQ(results.results, calm);
        // QListWidget::item() returns null for a row that does not exist, so the count has to be
        // right before the loop uses the items.
        ASSERT_EQ(results.tableView->count(), calm.size());
        for (int row = 0; row < calm.size(); ++row)
            EXPECT_EQ(results.tableView->item(row)->text(), calm[row]);
        EXPECT_EQ(results.tableView->item(0)->font(), platform::ui::fontNamed(QStringLiteral("Avenir-Heavy"), 16));
        EXPECT_EQ(results.tableView->item(1)->font(), platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16));
    }
}

TEST_F(ThesaurusResultsTest, AWordWithoutAnEntryOrASearchWithoutTextLeavesNoRows)
{
    ResultsViewController results;
    struct Row {
        const char* name;
        QString typed;
        bool looksUp;
    };
    // Only the null QString() skips the lookup; blanks are trimmed away and still go through one.
    // A test with isEmpty() in place of isNull() would lose that difference.
    const Row rows[] = {
        {"no entry", QStringLiteral("xqzzyqv"), true},
        {"empty text", QString(QLatin1String("")), true},
        {"blanks only", QStringLiteral("   "), true},
        {"no text at all", QString(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fills the list first, so that there is something for the second search to clear.
        results.updateSearchResults(QStringLiteral("calm"));
        ASSERT_FALSE(results.results.isEmpty());
        const Thesaurus* before = results.thesaurus();
        results.updateSearchResults(row.typed);
        EXPECT_TRUE(results.results.isEmpty()) << "no synonyms of the previous word remain";
        EXPECT_EQ(results.tableView->count(), 0);
        if (!row.looksUp) {
            EXPECT_EQ(results.thesaurus(), before) << "nothing is looked up without text";
        } else {
            ASSERT_NE(results.thesaurus(), nullptr);
            EXPECT_TRUE(results.thesaurus()->isOpen());
        }
    }
}

TEST_F(ThesaurusResultsTest, AClickHandsTheRowsTextOverAndEndsTheSearch)
{
    ResultsViewController results;
    Chooser chooser;
    int ended = 0;
    results.delegate = &chooser;
    results.dismissSearch = [&] { ++ended; };
    results.resize(400, 600);
    results.show();
    results.updateSearchResults(QStringLiteral("calm"));
    ASSERT_GT(results.results.size(), 2);
    // Row 0 is the word itself, so row 2 is its second synonym.
    QListWidgetItem* item = results.tableView->item(2);
    // The viewport receives an item view's mouse events, and visualItemRect() answers in its
    // coordinates.
    QTest::mouseClick(results.tableView->viewport(), Qt::LeftButton, {},
                      results.tableView->visualItemRect(item).center());
    EXPECT_EQ(chooser.words, QStringList{results.results[2]});
    EXPECT_EQ(ended, 1);

    // A row that is not there chooses nothing.
    results.selectRow(results.results.size());
    EXPECT_EQ(chooser.words.size(), 1);
    EXPECT_EQ(ended, 1);
}

TEST_F(ThesaurusResultsTest, TheHeaderSitsCentredJustAboveTheRows)
{
    struct Row {
        const char* name;
        platform::ui::DeviceIdiom idiom;
        int rowsTop;
    };
    for (const Row& row : {Row{"tablet", platform::ui::DeviceIdiom::pad, 34},
                           Row{"phone", platform::ui::DeviceIdiom::phone, 30}}) {
        SCOPED_TRACE(row.name);
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        ResultsViewController results;
        results.resize(500, 600);
        results.show();
        EXPECT_EQ(results.lblHeader->text(), QStringLiteral("RESULTS"));
        EXPECT_EQ(results.lblHeader->font(), platform::ui::fontNamed(QStringLiteral("PirulenRg-Regular"), 14));
        // At a width of 500 the middle is 250, so a header 150 wide starts at 175; its height
        // reaches exactly to the first row.
        EXPECT_EQ(results.lblHeader->geometry(), QRect(250 - 75, 0, 150, row.rowsTop));
        EXPECT_EQ(results.tableView->geometry().top(), row.rowsTop);
        results.resize(700, 600);
        // The header must be centred again after a resize. QRect::center() rounds down for an even
        // width: a header from 275 to 424 has its centre at 349, hence 350 - 1.
        EXPECT_EQ(results.lblHeader->geometry().center().x(), 350 - 1);
    }
}

} // namespace
