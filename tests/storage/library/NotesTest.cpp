// The prompt-notes store: first note, order of pinned and unpinned notes,
// shown-list handling while filtering, the stored JSON and its failures.
#include "storage/Notes.h"

#include "platform/defaults/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class NotesTest : public testing_support::ServicesTest {
protected:
    platform::UserDefaults& defaults() { return services().defaults(); }

    QStringList titles(const NoteList& list)
    {
        QStringList out;
        for (const auto& note : list)
            out.append(note->title);
        return out;
    }

    // A store holding notes "n0".."n<count-1>" (n0 first) and nothing pinned.
    Notes storeWith(int count)
    {
        Notes notes(defaults());
        NoteList shown;
        notes.deleteNote(shown = notes.notes, false, 0);
        for (int i = count - 1; i >= 0; --i)
            notes.insert(shown, false, Note::make(QStringLiteral("n%1").arg(i), QString()));
        return notes;
    }

    QJsonObject stored()
    {
        return QJsonDocument::fromJson(defaults().dataValue(QStringLiteral("NOTES_KEY"))).object();
    }
};

} // namespace

TEST_F(NotesTest, FirstUseSeedsOneStoredNote)
{
    Notes notes(defaults());
    ASSERT_EQ(notes.notes.size(), 1);
    EXPECT_EQ(notes.notes[0]->title, QStringLiteral("Save prompt ideas here!"));
    EXPECT_TRUE(notes.notes[0]->body.isEmpty());
    EXPECT_FALSE(notes.notes[0]->pinned);
    const QJsonArray array = stored().value(QStringLiteral("notes")).toArray();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject note = array[0].toObject();
    EXPECT_EQ(note.value(QStringLiteral("title")).toString(), QStringLiteral("Save prompt ideas here!"));
    const QString id = note.value(QStringLiteral("id")).toString();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(id, notes.notes[0]->id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(note.value(QStringLiteral("date")).isDouble());
    EXPECT_FALSE(note.value(QStringLiteral("pinned")).toBool());
}

TEST_F(NotesTest, NotesSurviveARestartInOrderWithTheirDates)
{
    QDateTime firstDate;
    {
        Notes notes = storeWith(3);
        NoteList shown = notes.notes;
        notes.pin(shown, 2);
        notes.notes[1]->body = QStringLiteral("edited");
        notes.save();
        firstDate = notes.notes[0]->date;
    }
    Notes again(defaults());
    EXPECT_EQ(titles(again.notes), (QStringList{"n2", "n0", "n1"}));
    EXPECT_TRUE(again.notes[0]->pinned);
    EXPECT_EQ(again.notes[1]->body, QStringLiteral("edited"));
    EXPECT_EQ(again.notes[0]->date, firstDate);
    // Seconds since 2001-01-01 UTC.
    const double stamp = stored().value(QStringLiteral("notes")).toArray()[0].toObject().value(QStringLiteral("date")).toDouble();
    EXPECT_NEAR(stamp, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(firstDate) / 1000.0, 0.001);
}

TEST_F(NotesTest, InsertGoesAfterThePinnedNotes)
{
    Notes notes = storeWith(4);
    NoteList shown = notes.notes;
    notes.insert(shown, false, Note::make(QStringLiteral("none pinned"), QString()));
    EXPECT_EQ(notes.notes[0]->title, QStringLiteral("none pinned"));
    notes.pin(shown, 3);
    notes.pin(shown, 3);
    notes.insert(shown, false, Note::make(QStringLiteral("two pinned"), QString()));
    EXPECT_EQ(notes.notes[2]->title, QStringLiteral("two pinned"));
    EXPECT_EQ(titles(shown), titles(notes.notes));
}

TEST_F(NotesTest, PinMovesToTopAndUnpinToTheTopOfTheUnpinned)
{
    Notes notes = storeWith(6);
    NoteList shown = notes.notes;
    notes.pin(shown, 5);
    EXPECT_EQ(titles(notes.notes), (QStringList{"n5", "n0", "n1", "n2", "n3", "n4"}));
    notes.pin(shown, 2);
    notes.pin(shown, 3);
    // Most recently pinned first.
    EXPECT_EQ(titles(notes.notes), (QStringList{"n2", "n1", "n5", "n0", "n3", "n4"}));
    const QDateTime date = notes.notes[0]->date;
    notes.unpin(shown, 0);
    EXPECT_EQ(titles(notes.notes), (QStringList{"n1", "n5", "n2", "n0", "n3", "n4"}));
    EXPECT_FALSE(notes.notes[2]->pinned);
    EXPECT_EQ(notes.notes[2]->date, date);
    EXPECT_EQ(titles(shown), titles(notes.notes));
    EXPECT_EQ(notes.pinnedCount(), 2);
}

TEST_F(NotesTest, ShownListWhileFiltering)
{
    Notes notes = storeWith(3);
    notes.notes[0]->pinned = true;
    NoteList shown{notes.notes[2]};  // a search shows only n2
    notes.insert(shown, true, Note::make(QStringLiteral("new"), QString()));
    EXPECT_EQ(titles(shown), (QStringList{"new", "n2"}));
    EXPECT_EQ(titles(notes.notes), (QStringList{"n0", "new", "n1", "n2"}));

    notes.deleteNote(shown, true, 1);
    EXPECT_EQ(titles(shown), (QStringList{"new"}));
    EXPECT_EQ(titles(notes.notes), (QStringList{"n0", "new", "n1"}));

    notes.deleteNote(shown, false, 0);
    EXPECT_EQ(titles(shown), titles(notes.notes));
    EXPECT_EQ(titles(notes.notes), (QStringList{"n0", "n1"}));
}

TEST_F(NotesTest, DeletingTheLastNoteStoresAnEmptyListAndTheNextStoreSeedsAgain)
{
    {
        Notes notes(defaults());
        NoteList shown = notes.notes;
        notes.deleteNote(shown, false, 0);
        EXPECT_TRUE(notes.notes.isEmpty());
        EXPECT_TRUE(stored().value(QStringLiteral("notes")).toArray().isEmpty());
    }
    Notes again(defaults());
    ASSERT_EQ(again.notes.size(), 1);
    EXPECT_EQ(again.notes[0]->title, QStringLiteral("Save prompt ideas here!"));
}

TEST_F(NotesTest, DuplicateIdsAreDeletedTogether)
{
    const QByteArray json = R"({"notes":[
        {"id":"11111111-2222-3333-4444-555555555555","title":"a","body":"","date":1.5,"pinned":false},
        {"id":"11111111-2222-3333-4444-555555555555","title":"b","body":"","date":2.5,"pinned":false},
        {"id":"AAAAAAAA-2222-3333-4444-555555555555","title":"c","body":"","date":3.5,"pinned":false}]})";
    defaults().setData(QStringLiteral("NOTES_KEY"), json);
    Notes notes(defaults());
    ASSERT_EQ(notes.notes.size(), 3);
    NoteList shown = notes.notes;
    notes.deleteNote(shown, false, 1);
    EXPECT_EQ(titles(notes.notes), (QStringList{"c"}));
}

TEST_F(NotesTest, UnreadableStoredValuesAreKeptAndNeverOverwritten)
{
    struct Case {
        const char* name;
        QByteArray json;
    };
    const Case cases[] = {
        {"missing pinned", R"({"notes":[{"id":"11111111-2222-3333-4444-555555555555","title":"a","body":"","date":1}]})"},
        {"wrong type", R"({"notes":[{"id":"11111111-2222-3333-4444-555555555555","title":1,"body":"","date":1,"pinned":false}]})"},
        {"no notes key", R"({"items":[]})"},
        {"bad id", R"({"notes":[{"id":"xyz","title":"a","body":"","date":1,"pinned":false}]})"},
        {"not json", "{{{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedServices fresh;
        auto& store = fresh.services().defaults();
        store.setData(QStringLiteral("NOTES_KEY"), c.json);
        EXPECT_FALSE(Notes::decode(c.json).has_value());
        Notes notes(store);
        ASSERT_EQ(notes.notes.size(), 1);
        EXPECT_EQ(notes.notes[0]->title, QStringLiteral("Save prompt ideas here!"));
        int kept = 0;
        for (const QString& key : store.keys()) {
            if (key.startsWith(QStringLiteral("NOTES_KEY.unreadable.")) && store.dataValue(key) == c.json)
                ++kept;
        }
        EXPECT_EQ(kept, 1);
    }
}

TEST_F(NotesTest, SearchMatchesCopiesOfTheTexts)
{
    Notes notes = storeWith(0);
    NoteList shown;
    notes.insert(shown, false, Note::make(QStringLiteral("Blue Sky"), QString()));
    notes.insert(shown, false, Note::make(QStringLiteral("clouds"), QStringLiteral("dark SKY above")));
    notes.insert(shown, false, Note::make(QStringLiteral("sea"), QStringLiteral("waves")));
    const QList<NoteText> snapshot = notes.textSnapshot();
    // The main thread edits the notes after the snapshot was taken.
    notes.notes[0]->title = QStringLiteral("sky now");
    const QList<QUuid> matches = Notes::matchNotes(snapshot, QStringLiteral("sky"));
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0], notes.notes[1]->id);
    EXPECT_EQ(matches[1], notes.notes[2]->id);
}

TEST_F(NotesTest, LogEntriesAndCopy)
{
    Notes notes = storeWith(2);
    NoteList shown = notes.notes;
    notes.pin(shown, 1);
    EXPECT_EQ(notes.logEntries(), (QStringList{"n1 (P: true)", "n0 (P: false)"}));
    Notes copy = notes.copy();
    ASSERT_EQ(copy.notes.size(), 2);
    EXPECT_EQ(copy.notes[0].get(), notes.notes[0].get());
}
