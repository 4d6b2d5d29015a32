// Saving the notes when the user-defaults file holds a value our writer
// never produced, and when the store cannot be written: the notes are
// saved in the first case, and the failure is answered in the second.
#include "storage/Notes.h"

#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class NotesSaveTest : public testing_support::ServicesTest {
protected:
    QString storePath()
    {
        const QString folder = services().folders().config();
        QDir().mkpath(folder);
        return folder + QStringLiteral("/defaults.plist");
    }
};

QStringList titlesStoredIn(platform::UserDefaults& defaults)
{
    const std::optional<NoteList> list = loadNotes(defaults, QString::fromLatin1(Notes::storageKey));
    QStringList titles;
    for (const auto& note : list.value_or(NoteList()))
        titles.append(note->title);
    return titles;
}

} // namespace

TEST_F(NotesSaveTest, NotesAreSavedBesideAStringTheWriterCouldNotTake)
{
    // A settings file whose "prompt_history" holds a NUL, as an outside tool
    // or an old build might leave it.
    {
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                              "<key>prompt_history</key><string>a")
                   + QByteArray(1, '\0') + "b</string></dict></plist>");
    }
    Notes notes; // the store of the running program's user defaults
    NoteList shown = notes.notes;
    notes.insert(shown, false, Note::make(QStringLiteral("typed later"), QStringLiteral("body")));
    EXPECT_TRUE(notes.save());

    // What the next start finds.
    const auto reopened = platform::UserDefaults::open(storePath());
    EXPECT_EQ(titlesStoredIn(*reopened), (QStringList{"typed later", Notes::firstNoteTitle}));
}

TEST_F(NotesSaveTest, AFailedSaveIsAnsweredByEveryChange)
{
    // Something that cannot be replaced sits where the settings file goes.
    QDir().mkpath(storePath());
    Notes notes;
    ASSERT_EQ(notes.notes.size(), 1);
    NoteList shown = notes.notes;
    EXPECT_FALSE(notes.save());
    EXPECT_FALSE(notes.insert(shown, false, Note::make(QStringLiteral("a"), QString())));
    EXPECT_FALSE(notes.add(Note::make(QStringLiteral("b"), QString())));
    EXPECT_FALSE(notes.pin(shown, 1));
    EXPECT_FALSE(notes.unpin(shown, 0));
    EXPECT_FALSE(notes.deleteNote(shown, false, 0));
    EXPECT_EQ(notes.notes.size(), 2) << "the list in memory keeps every change";
    EXPECT_TRUE(QFileInfo(storePath()).isDir());
}
