// The note editor reached from the notes screen: created and edited notes
// reach the store and are there again for a new store on the same defaults.
#include "NotesFixture.h"

#include "ai/notes/NewNoteVC.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Each test opens the notes screen or builds an editor alone, acts through the editor's own
// methods, and compares the stored notes as plain text lines. Notes made or opened from the screen
// go through the editor that the recorder last saw presented. Reading back through a separate
// store shows what was really written, not what the open screen holds in memory.
class NoteEditorTest : public NotesFixture {
protected:
    NewNoteVC* presentedEditor()
    {
        // Null when nothing was presented or the last screen is no note editor, so callers assert
        // on the result before using it.
        if (recorder.presentations.isEmpty())
            return nullptr;
        return qobject_cast<NewNoteVC*>(recorder.presentations.last().screen.data());
    }
    // The stored notes as a new store reads them: "title|body".
    QStringList storedNotes()
    {
        Notes store(services().defaults());
        QStringList lines;
        for (const auto& note : store.notes)
            lines << note->title + u'|' + note->body;
        return lines;
    }
};

TEST_F(NoteEditorTest, aNewNoteIsStoredAtOnceAndItsEditSurvivesARestart)
{
    // The second list gives the positions of the pinned notes: here P is pinned and A is not.
    storeNotes({{"P", "p"}, {"A", "a"}}, {0});
    HomeVC& home = open();
    home.onNewNote();
    NewNoteVC* editor = presentedEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(recorder.presentations.last().preferredContentSize, QSize(1500, 1200));
    EXPECT_EQ(editor->noteSceneType, NoteSceneType::isEditingNote);
    // Row 0 of section 1: the new note comes first among the unpinned ones, right after the pinned
    // P.
    EXPECT_EQ(editor->noteIndexPath, (NoteIndexPath{0, 1}));
    // A new note shows the placeholder, not its stored title.
    EXPECT_EQ(editor->noteTitleLabel->text(), QString());
    EXPECT_EQ(editor->noteTitleLabel->placeholderText(), QStringLiteral("Title"));
    // The note is in the store before any save, with the title "New" and an empty body.
    EXPECT_EQ(storedNotes(), (QStringList{"P|p", "New|", "A|a"}));

    // The title loses blanks at both ends, while the body loses only the leading tab and keeps its
    // final line break.
    editor->noteTitleLabel->setText(QStringLiteral("  Dunes\t"));
    editor->textView->setPlainText(QStringLiteral("\tgolden hour\n"));
    editor->onSave();
    EXPECT_EQ(recorder.dismissals.size(), 1);

    // The old screen goes first, so the list opened below has to be built from the defaults.
    screen.reset();
    EXPECT_EQ(storedNotes(), (QStringList{"P|p", "Dunes|golden hour\n", "A|a"}));
    open();
    EXPECT_EQ(tableLines(), (QStringList{"# Pinned", "P", "# PROMPT IDEAS", "Dunes", "A"}));
}

TEST_F(NoteEditorTest, emptyTextsTakeTheirStandIns)
{
    struct Row {
        const char* name;
        QString title;
        QString body;
        bool tapOutside;
        QString expected;
    };
    const QList<Row> rows{
        {"save empty", QString(), QString(), false, QStringLiteral("New|Prompt ideas...")},
        {"save blank body", QStringLiteral("T"), QStringLiteral(" \t "), false, QStringLiteral("T|Prompt ideas...")},
        {"tap outside empty", QString(), QStringLiteral("b"), true, QStringLiteral("New Note|b")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        storeNotes({{"A", "a"}});
        HomeVC& home = open();
        home.onNewNote();
        NewNoteVC* editor = presentedEditor();
        ASSERT_NE(editor, nullptr);
        editor->noteTitleLabel->setText(row.title);
        editor->textView->setPlainText(row.body);
        if (row.tapOutside)
            editor->dismissKeyboardTouchOutside();
        else
            editor->onSave();
        // Nothing is pinned here, so the new note is at index 0; value() gives an empty string
        // instead of failing if the store is empty.
        EXPECT_EQ(storedNotes().value(0), row.expected);
        // Destroys the screen behind `home`, which must not be used after this; delayed work then
        // runs out before the next row.
        screen.reset();
        clock().runAll();
    }
}

TEST_F(NoteEditorTest, editingAnOpenedNoteChangesOnlyItsTexts)
{
    storeNotes({{"P", "p"}, {"A", "a"}, {"B", "b"}}, {0});
    HomeVC& home = open();
    // Copied before the edit, so the later comparison shows that saving leaves the note's date
    // alone.
    const QDateTime date = home.notes->notes[2]->date;
    // With P alone in section 0, row 1 of section 1 is B, which is index 2 in the flat list of
    // notes.
    home.openNote({1, 1});
    NewNoteVC* editor = presentedEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->noteTitleLabel->text(), QStringLiteral("B"));
    EXPECT_EQ(editor->textView->toPlainText(), QStringLiteral("b"));
    editor->textView->setPlainText(QStringLiteral("bright"));
    editor->onSave();
    EXPECT_EQ(storedNotes(), (QStringList{"P|p", "A|a", "B|bright"}));
    EXPECT_EQ(home.notes->notes[2]->date, date);
    // The list that is already open must show the new body without being opened again.
    EXPECT_EQ(home.cellAt({1, 1})->noteBodyLabel->text(), QStringLiteral("bright"));
}

TEST_F(NoteEditorTest, cancelKeepsTheStoredNote)
{
    HomeVC& home = open();
    home.onNewNote();
    NewNoteVC* editor = presentedEditor();
    ASSERT_NE(editor, nullptr);
    editor->noteTitleLabel->setText(QStringLiteral("typed"));
    editor->onCancel();
    // Cancel drops the typed title but does not take back the note stored on creation. The second
    // line is the note present when a test stores none itself.
    EXPECT_EQ(storedNotes(), (QStringList{"New|", "Save prompt ideas here!|"}));
}

TEST_F(NoteEditorTest, returnInTheTitleMovesToTheBody)
{
    NewNoteVC editor;
    editor.show();
    QApplication::setActiveWindow(&editor);
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // The title field takes the focus when the editor appears.
    EXPECT_TRUE(editor.noteTitleLabel->hasFocus());
    QTest::keyClick(editor.noteTitleLabel, Qt::Key_Return);
    EXPECT_TRUE(editor.textView->hasFocus());
    EXPECT_EQ(editor.noteTitleLabel->text(), QString());
}

TEST_F(NoteEditorTest, theEditorsThesaurusWordIsCopiedNotInserted)
{
    storeNotes({{"A", "a"}});
    HomeVC& home = open();
    home.openNote({0, 0});
    NewNoteVC* editor = presentedEditor();
    ASSERT_NE(editor, nullptr);
    editor->wordSelected(QStringLiteral("cerulean"));
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), QStringLiteral("cerulean"));
    // The notice about the copied word comes up with a delay, so the clock has to move on before
    // it can be checked.
    clock().advance(0.5);
    ASSERT_FALSE(editor->copiedAlert.isNull());
    EXPECT_EQ(editor->textView->toPlainText(), QStringLiteral("a"));
}

} // namespace
