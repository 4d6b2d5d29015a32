// One prompt note: a title and a body the user collects prompt ideas in. A
// shared reference object (std::shared_ptr): the store's list, the notes
// screen's shown list and its rows hold the same note, so an edit made
// through one is seen through all of them.
#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <memory>

class Note {
public:
    // A new note: a new id, the current time, not pinned.
    Note(QString title, QString body);
    Note(QUuid id, QString title, QString body, QDateTime date, bool pinned);
    ~Note();
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;

    static std::shared_ptr<Note> make(const QString& title, const QString& body)
    {
        return std::make_shared<Note>(title, body);
    }

    QUuid id;
    QString title;
    QString body;
    // Creation time; nothing changes it.
    QDateTime date;
    bool pinned = false;
};

using NoteList = QList<std::shared_ptr<Note>>;
