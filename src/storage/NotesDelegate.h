// How the note editor reports to the notes screen: an edit of the note at a
// row of the screen's table, or a note it created.
#pragma once

#include "storage/Note.h"

#include <QString>

#include <memory>

// A row of the notes table: its section and its row within the section.
struct NoteIndexPath {
    int row = 0;
    int section = 0;
    bool operator==(const NoteIndexPath&) const = default;
};

class NotesDelegate {
public:
    virtual ~NotesDelegate() = default;
    virtual void noteEdited(const NoteIndexPath& indexPath, const QString& title, const QString& body) = 0;
    virtual void noteCreated(const std::shared_ptr<Note>& note) = 0;
};
