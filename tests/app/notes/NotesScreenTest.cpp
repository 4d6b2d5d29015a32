// The notes screen: list order and sections, the search on copies, pin,
// unpin and delete, the export file and the thesaurus word.
#include "NotesFixture.h"

#include "ai/image/KestruneThesaurus.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "widgets/feedback/alerts/AlertActionBase.h"
#include "widgets/feedback/alerts/PDLAlertController.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "ai/notes/NewNoteVC.h"

namespace {

using Lines = QStringList;

// The fixture gives each test fresh services, so a test that skips `storeNotes` starts from an
// empty store.
class NotesScreenTest : public NotesFixture {};

TEST_F(NotesScreenTest, freshInstallShowsTheSeededNoteInOneSection)
{
    HomeVC& home = open();
    // Nothing was stored, so the screen supplies one note of its own. With no pinned note there is
    // a single section, its header is empty, and `tableLines` leaves header lines out.
    EXPECT_EQ(home.numberOfSections(), 1);
    EXPECT_EQ(home.titleForHeader(0), QString());
    EXPECT_EQ(tableLines(), Lines{QStringLiteral("Save prompt ideas here!")});
    EXPECT_EQ(home.statusLabel->text(), QStringLiteral("1 Notes"));
}

TEST_F(NotesScreenTest, pinnedNotesStandFirstUnderTheirOwnSection)
{
    // The notes are saved before `open()`, so the screen finds them in the defaults. The second
    // argument lists positions: {0} pins P.
    storeNotes({{"P", "p"}, {"A", "a"}, {"B", "b"}}, {0});
    HomeVC& home = open();
    EXPECT_EQ(tableLines(), (Lines{"# Pinned", "P", "# PROMPT IDEAS", "A", "B"}));

    // Pinning B (row 1 of the unpinned section) puts it on top.
    home.togglePinAtRow({1, 1});
    // Index paths are {row, section}. With one note pinned, row 1 of section 1 is position 1 + 1 =
    // 2 in the store, which is B. A newly pinned note goes in front of the ones already pinned,
    // hence B before P.
    EXPECT_EQ(tableLines(), (Lines{"# Pinned", "B", "P", "# PROMPT IDEAS", "A"}));

    // Unpinning B puts it directly after the notes that stay pinned.
    home.togglePinAtRow({0, 0});
    // B was on top, so {0, 0} means B here. One note stays pinned, so B lands at position 1, ahead
    // of A, and does not return to its old place at the end.
    EXPECT_EQ(tableLines(), (Lines{"# Pinned", "P", "# PROMPT IDEAS", "B", "A"}));

    // Unpinning the last pinned note returns to one section.
    home.togglePinAtRow({0, 0});
    EXPECT_EQ(home.numberOfSections(), 1);
    // The same rule with no pinned note left: P lands at position 0.
    EXPECT_EQ(tableLines(), (Lines{"P", "B", "A"}));

    // Pinning in a one-section table makes the pinned section again.
    home.togglePinAtRow({2, 0});
    // In a one-section table the row is the store position itself, so {2, 0} is A.
    EXPECT_EQ(tableLines(), (Lines{"# Pinned", "A", "# PROMPT IDEAS", "P", "B"}));

    // Deleting the last pinned note deletes its section; the store is saved.
    home.deleteNoteAtRow({0, 0});
    EXPECT_EQ(tableLines(), (Lines{"P", "B"}));
    EXPECT_EQ(home.statusLabel->text(), QStringLiteral("2 Notes"));
    // A second store reads the same defaults, so this checks what was saved and not just what the
    // screen holds in memory.
    Notes reloaded(services().defaults());
    ASSERT_EQ(reloaded.notes.size(), 2);
    EXPECT_EQ(reloaded.notes[0]->title, QStringLiteral("P"));
}

TEST_F(NotesScreenTest, searchMatchesCopiesAndInstallsOnTheMainQueue)
{
    // The search looks at titles and bodies and ignores case: "sky" is in the title "Blue Sky" and
    // in the body "A SKY above", and in neither text of the other two notes.
    storeNotes({{"Pinned", "nothing"}, {"Blue Sky", "clouds"}, {"Sea", "A SKY above"}, {"Rock", "stone"}}, {0});
    HomeVC& home = open();
    ASSERT_EQ(home.numberOfSections(), 2);

    // Setting the text only queues the search on the virtual clock, so the test can act between
    // its start and its result.
    home.homeSearchBar->setText(QStringLiteral("sky"));
    // Nothing changes before the task has run and come back.
    EXPECT_FALSE(home.isFiltering);
    // With no search in force the filtered list holds all four notes, the pinned one included.
    EXPECT_EQ(home.filteredNotes.size(), 4);
    // The main thread edits a note while the search is under way: the search
    // still sees the texts as they were when it started.
    home.notes->notes[1]->title = QStringLiteral("Grey");
    clock().runPending();

    // The first note was found through its copied title "Blue Sky", but the row shows the live
    // note and so reads "Grey". A search lists its hits in one section without headers.
    EXPECT_TRUE(home.isFiltering);
    EXPECT_EQ(home.numberOfSections(), 1);
    EXPECT_EQ(tableLines(), (Lines{"Grey", "Sea"}));
    // Search results offer no pin action. A result's row is not its store position: row 0 here is
    // the note at position 1.
    EXPECT_EQ(home.makePinAction({0, 0}, &home), nullptr);

    // A new note while searching shows at the top; the store puts it after
    // the pinned notes.
    home.onNewNote();
    // "New" does not contain "sky"; it is listed because it was just made, not because it matches.
    // Position 1 in the store is the first place after the single pinned note.
    EXPECT_EQ(tableLines(), (Lines{"New", "Grey", "Sea"}));
    EXPECT_EQ(home.notes->notes[1]->title, QStringLiteral("New"));

    // Texts arriving in a row are answered in order; the last one wins.
    home.homeSearchBar->setText(QStringLiteral("ROCK"));
    // Both searches are queued before either has run. If the answer to "ROCK" were installed last,
    // the table would show Rock alone; the empty text must win and bring the sections back.
    home.homeSearchBar->setText(QString());
    clock().runPending();
    EXPECT_FALSE(home.isFiltering);
    EXPECT_EQ(tableLines(), (Lines{"# Pinned", "Pinned", "# PROMPT IDEAS", "New", "Grey", "Sea", "Rock"}));
}

TEST_F(NotesScreenTest, aNoteDeletedDuringTheSearchIsLeftOut)
{
    storeNotes({{"sky one", ""}, {"sky two", ""}});
    HomeVC& home = open();
    home.homeSearchBar->setText(QStringLiteral("sky"));
    // The search has already been started with both notes, and both match. Its result must be
    // checked against the store when it is installed, or the deleted "sky one" would come back as
    // a row.
    home.deleteNoteAtRow({0, 0});
    clock().runPending();
    EXPECT_EQ(tableLines(), Lines{"sky two"});
}

TEST_F(NotesScreenTest, exportWritesTheNotesAndHistoryInTheirLayout)
{
    storeNotes({{"A", "x"}, {"B", ""}});
    auto picker = std::make_shared<platform::ui::ScriptedFilePicker>();
    // The override is static and serves whichever screen asks for a file, so the test sets it back
    // to null when it is done.
    platform::ui::FilePicker::setOverride(picker);
    struct Row {
        const char* name;
        QString history;
        QString expected;
    };
    // Note B has an empty body, which still takes up its line. The PROMPT HISTORY heading is
    // written even when there is no history to follow it.
    const QList<Row> rows{
        {"history", QStringLiteral("p2\n\np1"), QStringLiteral("A\nx\n\nB\n\n\n\n\n\nPROMPT HISTORY\np2\n\np1")},
        {"no history", QString(), QStringLiteral("A\nx\n\nB\n\n\n\n\n\nPROMPT HISTORY\n")},
    };
    HomeVC& home = open();
    QStringList written;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The history belongs to the shared user and not to the notes store, so it can change
        // between exports while the same screen stays open.
        KestruneUser::shared().promptHistory = row.history;
        const QString destination = QDir(env.root()).filePath(QString::fromLatin1(row.name) + ".txt");
        picker->enqueueAnswer(destination);
        const auto path = home.exportPrompts();
        ASSERT_TRUE(path.has_value());
        written << *path;
        // The returned path is the file written to the documents folder, not the destination the
        // picker was told to answer with.
        EXPECT_EQ(QFileInfo(*path).absolutePath(), QDir(services().folders().documents()).absolutePath());
        EXPECT_TRUE(QRegularExpression(QStringLiteral(
                        "^Kestrune_prompts_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.txt$"))
                        .match(QFileInfo(*path).fileName())
                        .hasMatch());
        QFile file(*path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), row.expected);
        clock().runPending();
        // Each row's answer must be used up before the next one is queued, or the second export
        // would receive the first destination.
        EXPECT_EQ(picker->pendingCount(), 0);
    }
    // The notes are the same both times; the identifier in the file name keeps the second export
    // from overwriting the first.
    EXPECT_NE(written[0], written[1]);
    ASSERT_EQ(picker->requests().size(), 2);
    EXPECT_EQ(picker->requests()[0].sourcePath, written[0]);
    platform::ui::FilePicker::setOverride(nullptr);
}

TEST_F(NotesScreenTest, exportIntoAnUnwritableFolderSharesNothing)
{
    auto picker = std::make_shared<platform::ui::ScriptedFilePicker>();
    platform::ui::FilePicker::setOverride(picker);
    HomeVC& home = open();
    const QString documents = services().folders().documents();
    QDir(documents).removeRecursively();
    // A plain file where the folder should be.
    QFile blocker(documents);
    // No file can be created below a path that is itself a plain file. Unlike removed write
    // permission, this also stops a test run by root.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(home.exportPrompts().has_value());
    // A failed write ends the export before the picker is asked; the user gets an alert, found
    // here as a child of the screen.
    EXPECT_TRUE(picker->requests().isEmpty());
    EXPECT_NE(home.findChild<PDLAlertController*>(), nullptr);
    platform::ui::FilePicker::setOverride(nullptr);
}

TEST_F(NotesScreenTest, aThesaurusWordGoesToThePasteboardThenTheAlertFollows)
{
    storeNotes({{"A", "x"}});
    HomeVC& home = open();
    home.onThesaurus();
    ASSERT_EQ(recorder.presentations.size(), 1);
    const auto& record = recorder.presentations.last();
    EXPECT_EQ(record.className, QStringLiteral("KestruneThesaurus"));
    EXPECT_EQ(record.preferredContentSize, QSize(1500, 1200));
    EXPECT_FALSE(record.animated);
    auto* thesaurus = qobject_cast<KestruneThesaurus*>(record.screen.data());
    ASSERT_NE(thesaurus, nullptr);

    thesaurus->didSelectWord(QStringLiteral("azure"));
    // The word is on the pasteboard at once, before the clock moves. Only the alert is delayed: it
    // is absent after 0.4 seconds and present after 0.4 + 0.1 = 0.5.
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), QStringLiteral("azure"));
    clock().advance(0.4);
    EXPECT_TRUE(home.copiedAlert.isNull());
    clock().advance(0.1);
    ASSERT_FALSE(home.copiedAlert.isNull());
    EXPECT_EQ(home.copiedAlert->alertDescription->text(), QStringLiteral("'azure' copied to clipboard"));
    // The word is only copied; the stored note keeps its text.
    EXPECT_EQ(home.notes->notes[0]->body, QStringLiteral("x"));
}

TEST_F(NotesScreenTest, anUnreadableStoredValueIsKeptWhenTheScreenStartsAfresh)
{
    // This is well-formed JSON, but its note has only an id and a title. The store rejects the
    // whole value and does not show a half-filled note.
    const QByteArray unreadable = R"({"notes":[{"id":"X","title":"lost?"}]})";
    services().defaults().setData(QStringLiteral("NOTES_KEY"), unreadable);
    open();
    EXPECT_EQ(tableLines(), Lines{"Save prompt ideas here!"});
    QStringList kept;
    // The value is set aside under a key whose ending the test does not know, so it searches by
    // prefix. Exactly one copy must exist, with the same bytes.
    for (const QString& key : services().defaults().keys())
        if (key.startsWith(QStringLiteral("NOTES_KEY.unreadable.")))
            kept << key;
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(services().defaults().dataValue(kept[0]), unreadable);
}

TEST_F(NotesScreenTest, clickingARowOpensItsNote)
{
    storeNotes({{"P", "p"}, {"A", "a"}}, {0});
    HomeVC& home = open();
    // With two sections the top-level items are the headers and the notes are their children, so
    // this is A, the first unpinned note.
    QTreeWidgetItem* item = home.tableView->topLevelItem(1)->child(0);
    const QRect rect = home.tableView->visualItemRect(item);
    // The click goes to the viewport because `visualItemRect` gives viewport coordinates.
    QTest::mouseClick(home.tableView->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations[0].className, QStringLiteral("NewNoteVC"));
    EXPECT_EQ(recorder.presentations[0].preferredContentSize, QSize(1500, 1200));
    EXPECT_FALSE(recorder.presentations[0].animated);
    auto* editor = qobject_cast<NewNoteVC*>(recorder.presentations[0].screen.data());
    ASSERT_NE(editor, nullptr);
    // The editor must hold the store's own note, at position 1 of the flat list, while the index
    // path names the same note as row 0 of section 1.
    EXPECT_EQ(editor->note(), home.notes->notes[1]);
    EXPECT_EQ(editor->noteIndexPath, (NoteIndexPath{0, 1}));
}

TEST_F(NotesScreenTest, escapeDismissesThePresentedScreen)
{
    QWidget window;
    window.resize(1600, 1300);
    window.show();
    // This screen is presented over a window and not opened through the fixture; the QPointer
    // becomes null if the screen is deleted.
    QPointer<HomeVC> home = new HomeVC;
    platform::ui::PresentationOptions options;
    options.preferredContentSize = QSize(1500, 1200);
    platform::ui::Presenter::present(home, &window, options);
    ASSERT_TRUE(platform::ui::Presenter::isPresented(home));
    QTest::keyClick(home, Qt::Key_Escape);
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_EQ(recorder.dismissals[0].className, QStringLiteral("HomeVC"));
    EXPECT_TRUE(recorder.dismissals[0].animated);
    // Work the dismissal left on the clock runs here, while `window` still exists.
    clock().runAll();
}

TEST_F(NotesScreenTest, theOptionsMenuExportsThePrompts)
{
    auto picker = std::make_shared<platform::ui::ScriptedFilePicker>();
    platform::ui::FilePicker::setOverride(picker);
    HomeVC& home = open();
    home.onContextMenu();
    ASSERT_FALSE(home.optionsAlert.isNull());
    EXPECT_EQ(home.optionsAlert->alertTitle->text(), QStringLiteral("Options"));
    QStringList titles;
    AlertActionBase* exportAction = nullptr;
    for (QWidget* view : home.optionsAlert->arrangedSubviews())
        if (auto* action = qobject_cast<AlertActionBase*>(view)) {
            titles << action->text();
            if (action->text() == QStringLiteral("Export Prompts"))
                exportAction = action;
        }
    EXPECT_EQ(titles, (QStringList{"Export Prompts", "Cancel"}));
    ASSERT_NE(exportAction, nullptr);
    exportAction->click();
    // The click may leave steps queued, so the clock is run until empty before the picker's
    // requests are counted.
    clock().runAll();
    ASSERT_EQ(picker->requests().size(), 1);
    EXPECT_TRUE(QFileInfo(picker->requests()[0].sourcePath).fileName().startsWith(QStringLiteral("Kestrune_prompts_")));
    platform::ui::FilePicker::setOverride(nullptr);
}

} // namespace
