// The prompt history and the thesaurus offscreen with the virtual clock:
// opened from the notes screen, the history searches ignoring case and
// scrolls to the first match; Done stores only texts longer than three
// characters and keeps at most 50,000; Cancel stores nothing; a word chosen
// in the thesaurus (on the built words database) lands on the pasteboard
// with its confirmation half a second later. The results table keeps its
// rows when a word is not found and empties them for an empty search.
#include "ai/image/KestrunePromptHistory.h"
#include "ai/image/KestruneThesaurus.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/ResultsViewController.h"
#include "ai/image/ThesaurusDelegate.h"
#include "ai/notes/HomeVC.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"
#include "widgets/feedback/alerts/PDLAlertController.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::ui::Presenter;

// Takes the place of the history screen as the thesaurus's delegate and keeps the chosen words in
// order, so a test can see exactly what was handed over and how often.
class RecordingOwner final : public ThesaurusDelegate {
public:
    void wordSelected(const QString& word) override { words.append(word); }
    QStringList words;
};

// Each test gets a new fixture, and with it a new recorder whose counts begin at zero, a clean
// shared user and an in-memory pasteboard.
class PromptHistoryTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        KestruneUser::resetShared();
        // Keeps the tests off the system clipboard, which other programs can change at any moment.
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        window = std::make_unique<QWidget>();
        window->resize(1500, 1200);
        window->show();
    }
    void TearDown() override
    {
        // The order matters: the window goes first, then the delays still on the clock run out
        // while the in-memory pasteboard is in place, and only then are the backend and the shared
        // user put back.
        window.reset();
        clock().runAll();
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        KestruneUser::resetShared();
    }

    // The history as the notes screen opens it.
    KestrunePromptHistory* openFromNotes()
    {
        auto* home = new HomeVC;
        platform::ui::PresentationOptions options;
        options.preferredContentSize = QSize(1500, 1200);
        options.animated = false;
        Presenter::present(home, window.get(), options);
        // Run after each step because a presentation is completed on the next turn; without it the
        // record read below could be missing.
        clock().runPending();
        home->onHistory();
        clock().runPending();
        // A reference into the recorder's list, used only before anything else is presented, since
        // an append may move the records.
        const platform::ui::PresentationRecord& record = recorder.presentations.last();
        EXPECT_EQ(record.className, QStringLiteral("KestrunePromptHistory"));
        EXPECT_EQ(record.style, platform::ui::PresentationStyle::formSheet);
        EXPECT_EQ(record.preferredContentSize, QSize(1500, 1200));
        EXPECT_FALSE(record.animated);
        // Null if the screen is gone or is of another class. The EXPECT checks above do not stop a
        // test, so callers assert on this result.
        return qobject_cast<KestrunePromptHistory*>(record.screen.data());
    }

    static QString storedHistory()
    {
        return platform::UserDefaults::shared().stringIfPresent("prompt_history").value_or("<none>");
    }

    platform::ui::PresentationRecorder recorder{true};
    std::unique_ptr<QWidget> window;
};

TEST_F(PromptHistoryTest, SearchFindsTheFirstMatchIgnoringCaseAndScrollsToIt)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("prompt number %1 of a quiet harbour").arg(i);
    // The lower-case match stands before the capitalised one, so a search for "FOX" that respected
    // case would find neither, and one that found only "Fox" would land too late.
    lines[150] = "a red fox in the snow";
    lines[170] = "another Fox at dusk";
    // Set before the screen is opened, since the text view is checked for it straight after
    // opening.
    KestruneUser::shared().setPromptHistory(lines.join('\n'));
    KestrunePromptHistory* history = openFromNotes();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->textView->toPlainText(), lines.join('\n'));
    EXPECT_EQ(history->textView->font().pixelSize(), 20) << "16 points and 4 more";
    const QString text = history->textView->toPlainText();
    const int fox = int(text.indexOf("fox"));
    ASSERT_LT(fox, int(text.indexOf("Fox")));

    struct Row {
        const char* typed;
        int position;  // the cursor afterwards
    };
    const Row rows[] = {
        {"F", int(text.indexOf("f"))},  // the first "f", wherever it is
        {"FOX", fox},
        {"FOX AT", int(text.indexOf("Fox at"))},
        {"fox at dusk and more", int(text.indexOf("Fox at"))},  // no match: stays
        {"", int(text.indexOf("Fox at"))},
        {"Red FOX", int(text.indexOf("red fox"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // Changing the text is enough to search; no Return key is needed.
        history->homeSearchBar->setText(row.typed);
        EXPECT_EQ(history->textView->textCursor().position(), row.position);
    }
    EXPECT_GT(history->textView->verticalScrollBar()->value(), 0) << "line 150 is scrolled into view";
}

TEST_F(PromptHistoryTest, DoneStoresOnlyTextsOfMoreThanThreeCharactersAndAtMost50000)
{
    // Two different halves show which end is cut: the stored text must be all 30,000 a and the
    // first 20,000 b.
    const QString long60k = QString(30000, 'a') + QString(30000, 'b');
    struct Row {
        const char* name;
        QString edited;
        bool done;  // Done, else Cancel
        QString stored;
    };
    // A text of three characters or fewer does not clear the history: the old one stays, even when
    // the user emptied the view.
    const Row rows[] = {
        {"emptied", "", true, "the old history"},
        {"three characters", "abc", true, "the old history"},
        {"four characters", "abcd", true, "abcd"},
        {"60,000 characters", long60k, true, long60k.left(50000)},
        {"cancel after an edit", "a whole new history", false, "the old history"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row stores a new history, so the old one is set again for the next.
        KestruneUser::resetShared();
        KestruneUser::shared().setPromptHistory("the old history");
        KestrunePromptHistory* history = openFromNotes();
        ASSERT_TRUE(history);
        history->textView->setPlainText(row.edited);
        // The recorder keeps counting across the rows, so each row compares with the count just
        // before its own click.
        const int dismissals = int(recorder.dismissals.size());
        QTest::mouseClick(row.done ? history->doneButton : history->cancelButton, Qt::LeftButton);
        clock().runPending();
        // The shared user and the saved defaults must agree, whether the text was stored, cut or
        // refused.
        EXPECT_EQ(KestruneUser::shared().promptHistory, row.stored);
        EXPECT_EQ(storedHistory(), row.stored);
        // Both buttons close the screen exactly once, also when Done stores nothing.
        ASSERT_EQ(recorder.dismissals.size(), dismissals + 1);
        EXPECT_FALSE(recorder.dismissals.last().animated);
    }
}

TEST_F(PromptHistoryTest, AWordChosenInTheThesaurusGoesToThePasteboardAndTheAlertFollowsHalfASecondLater)
{
    KestruneUser::shared().setPromptHistory("a happy dog");
    KestrunePromptHistory* history = openFromNotes();
    ASSERT_TRUE(history);
    QTest::mouseClick(history->thesaurusButton, Qt::LeftButton);
    clock().runPending();
    const platform::ui::PresentationRecord& record = recorder.presentations.last();
    EXPECT_EQ(record.className, QStringLiteral("KestruneThesaurus"));
    EXPECT_EQ(record.style, platform::ui::PresentationStyle::formSheet);
    EXPECT_FALSE(record.preferredContentSize.isValid()) << "no preferred size from here";
    EXPECT_FALSE(record.animated);
    auto* thesaurus = qobject_cast<KestruneThesaurus*>(record.screen.data());
    ASSERT_TRUE(thesaurus);
    EXPECT_EQ(thesaurus->searchBar->placeholderText(), "Enter a search term");

    // The spaces and mixed capitals must not matter: the word is trimmed and looked up ignoring
    // case, and the first row is plain "happy".
    QTest::keyClicks(thesaurus->searchBar, "  HaPPy ");
    const QStringList rows = thesaurus->resultsViewController->results;
    ASSERT_GT(rows.size(), 1);
    EXPECT_EQ(rows.first(), "happy");
    // The row is looked up because its place depends on the words database. Above 0 rules out both
    // a missing word (-1) and the searched word itself in row 0.
    const int glad = int(rows.indexOf("glad"));
    ASSERT_GT(glad, 0);
    QListWidget* table = thesaurus->resultsViewController->tableView;
    ASSERT_EQ(table->count(), rows.size());
    QListWidgetItem* item = table->item(glad);
    // The click goes to a point in the viewport, so a row further down has to be scrolled into
    // view first.
    table->scrollToItem(item);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(item).center());

    // Checked before any pending work runs: the copy happens with the click itself, and only the
    // closing and the alert come later.
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), "glad");
    clock().runPending();
    ASSERT_FALSE(recorder.dismissals.isEmpty());
    EXPECT_EQ(recorder.dismissals.last().className, QStringLiteral("KestruneThesaurus"));
    EXPECT_TRUE(recorder.dismissals.last().animated);
    // The two steps add up to exactly 0.5 seconds: no alert at 0.49, and the alert there as soon
    // as the half second is reached.
    clock().advance(0.49);
    EXPECT_TRUE(history->copiedAlert.isNull());
    clock().advance(0.01);
    ASSERT_FALSE(history->copiedAlert.isNull());
    EXPECT_TRUE(history->copiedAlert->alertTitle->text().isEmpty());
    EXPECT_EQ(history->copiedAlert->alertDescription->text(), "'glad' copied to clipboard");
    EXPECT_EQ(KestruneUser::shared().promptHistory, "a happy dog") << "choosing a word stores nothing";
}

TEST_F(PromptHistoryTest, TheResultsEmptyWhenNothingIsFoundAndForAnEmptySearch)
{
    // Declared before the thesaurus, which is given only its address, so it lives to the end of
    // the test.
    RecordingOwner owner;
    auto* thesaurus = new KestruneThesaurus;
    thesaurus->delegate = &owner;
    Presenter::present(thesaurus, window.get(), {});
    clock().runPending();
    ResultsViewController* results = thesaurus->resultsViewController;

    struct Row {
        const char* typed;
        const char* first;  // the first row afterwards; "" for none
    };
    // Each search that finds nothing follows one that filled the table, except the one of blanks
    // only, which must count as empty too. "calm" comes last because the choice below needs its
    // rows.
    const Row rows[] = {
        {"Calm", "calm"},
        {"xqzzyqv", ""},  // no entry: no rows of the previous word remain
        {"swift", "swift"},
        {"", ""},
        {"  ", ""},
        {"calm", "calm"},
    };
    QStringList before;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        thesaurus->searchBar->setText(row.typed);
        // value(0) gives an empty string for an empty list, which matches the "" of the rows
        // expecting none, where first() would be invalid.
        EXPECT_EQ(results->results.value(0), QString(row.first));
        EXPECT_EQ(results->tableView->count(), results->results.size());
        // After the loop this holds the rows of the last search, a copy taken before selectRow can
        // touch the results.
        before = results->results;
    }

    // Choosing hands exactly the row's text over; Escape closes as close does.
    results->selectRow(1);
    // Exactly one word, the second row of "calm": the delegate is called once per choice.
    EXPECT_EQ(owner.words, QStringList{before[1]});
    EXPECT_FALSE(thesaurus->searchBar->hasFocus());
    clock().runPending();
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_TRUE(recorder.dismissals[0].animated);

    // This one has no delegate, so closing with Escape must work without an owner to tell.
    auto* second = new KestruneThesaurus;
    Presenter::present(second, window.get(), {});
    clock().runPending();
    QTest::keyClick(second->searchBar, Qt::Key_Escape);
    // The clock is not run after the key press: Escape has its dismissal recorded at once, as the
    // second after the one from the choice above.
    ASSERT_EQ(recorder.dismissals.size(), 2);
    EXPECT_EQ(recorder.dismissals[1].className, QStringLiteral("KestruneThesaurus"));
    EXPECT_TRUE(recorder.dismissals[1].animated);
}

} // namespace
