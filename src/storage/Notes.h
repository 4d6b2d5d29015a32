// The prompt-notes store: the ordered list of notes kept in the user defaults
// under "NOTES_KEY" as UTF-8 JSON ({"notes":[{"id","title","body","date",
// "pinned"}]}, dates as seconds since 2001-01-01 UTC). Pinned notes always
// stand before unpinned ones; the operations keep that order, the list is
// never sorted. Every change is carried out on the store's list and on the
// list the notes screen shows, then the whole list is saved. Main thread only.
//
// A stored value that cannot be read is kept under a backup key before the
// store starts afresh, so notes are never lost to a faulty value; when it
// cannot be kept, the store never saves over it.
//
// Every change answers whether the list was saved. A failed save is logged
// to the console and the list in memory keeps the change.
#pragma once

#include "storage/Note.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace platform {
class UserDefaults;
}

// A copy of a note's texts, for the search off the main thread.
struct NoteText {
    QUuid id;
    QString title;
    QString body;
};

class Notes {
public:
    static constexpr const char* storageKey = "NOTES_KEY";
    static constexpr const char* firstNoteTitle = "Save prompt ideas here!";

    // Loads the list from the current services' user defaults; seeds the
    // first note when it is empty.
    Notes();
    explicit Notes(platform::UserDefaults& defaults);
    // A store holding `notes` without touching the user defaults (the copy
    // protocol and decoding).
    Notes(platform::UserDefaults& defaults, NoteList notes);

    // A new store holding the same list of the same note objects.
    Notes copy() const;

    NoteList notes;

    // Number of pinned notes over the whole list.
    int pinnedCount() const;

    // Each answers whether the changed list was saved.
    bool insert(NoteList& shown, bool filtering, const std::shared_ptr<Note>& note);
    bool add(const std::shared_ptr<Note>& note);
    bool deleteNote(NoteList& shown, bool filtering, int index);
    bool pin(NoteList& shown, int index);
    bool unpin(NoteList& shown, int index);

    // Writes the whole list under "NOTES_KEY"; false (and a console line)
    // when it could not be written.
    bool save() const;
    void logNotes() const;
    // The entries of the log line: "title (P: true)".
    QStringList logEntries() const;
    // The default description used in the log lines.
    QString description() const;

    // JSON form.
    QByteArray encode() const;
    static std::optional<NoteList> decode(const QByteArray& json, QString* error = nullptr);

    // Texts of the list, copied (taken on the main thread for a search).
    QList<NoteText> textSnapshot() const;
    // Ids of the notes, in snapshot order, whose lower-cased title contains
    // the lower-cased text or, failing that, whose lower-cased body does.
    static QList<QUuid> matchNotes(const QList<NoteText>& snapshot, const QString& text);

    platform::UserDefaults& defaults() const { return *defaults_; }

private:
    platform::UserDefaults* defaults_;
    // An unreadable stored value could not be kept aside: never save over it.
    bool protectStored_ = false;
};

// UserDefaults.saveNotes / loadNotes.
bool saveNotes(platform::UserDefaults& defaults, const QString& key, const Notes& notes);
std::optional<NoteList> loadNotes(platform::UserDefaults& defaults, const QString& key);
