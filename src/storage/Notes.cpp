#include "storage/Notes.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

double secondsSinceReference(const QDateTime& date) { return referenceDate().msecsTo(date) / 1000.0; }

QDateTime dateFromReferenceSeconds(double seconds)
{
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

} // namespace

Notes::Notes() : Notes(platform::UserDefaults::shared()) {}

Notes::Notes(platform::UserDefaults& defaults) : defaults_(&defaults)
{
    const QString key = QString::fromLatin1(storageKey);
    std::optional<NoteList> loaded = loadNotes(defaults, key);
    if (!loaded && defaults.isPresent(key)) {
        // Keep what could not be read; the first save below would replace it.
        const QString backupKey = key + QStringLiteral(".unreadable.") +
                                  QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz")) +
                                  QLatin1Char('.') + uuidText(QUuid::createUuid()).left(8);
        if (defaults.set(backupKey, defaults.object(key))) {
            platform::debugLog(QStringLiteral("Unreadable notes kept under ") + backupKey);
        } else {
            protectStored_ = true;
            platform::platformLog(QStringLiteral("Notes: the stored notes cannot be read nor kept under %1; "
                                                 "changes are not saved over them")
                                      .arg(backupKey));
        }
    }
    notes = loaded.value_or(NoteList());
    for (const auto& note : std::as_const(notes))
        platform::debugLog(QStringLiteral("Note loaded: ") + note->title);
    if (notes.isEmpty())
        add(Note::make(QString::fromLatin1(firstNoteTitle), QString()));
}

Notes::Notes(platform::UserDefaults& defaults, NoteList list) : notes(std::move(list)), defaults_(&defaults) {}

Notes Notes::copy() const
{
    Notes copied(*defaults_, notes);
    copied.protectStored_ = protectStored_;
    return copied;
}

int Notes::pinnedCount() const
{
    int k = 0;
    for (const auto& note : notes)
        k += note->pinned ? 1 : 0;
    return k;
}

bool Notes::insert(NoteList& shown, bool filtering, const std::shared_ptr<Note>& note)
{
    notes.insert(pinnedCount(), note);
    platform::debugLog(QStringLiteral("did insert new note: ") + note->title);
    if (filtering)
        shown.insert(0, note);
    else
        shown = notes;
    const bool saved = save();
    logNotes();
    return saved;
}

bool Notes::add(const std::shared_ptr<Note>& note)
{
    notes.insert(pinnedCount(), note);
    platform::debugLog(QStringLiteral("did insert new note0: ") + note->title);
    const bool saved = save();
    logNotes();
    return saved;
}

bool Notes::deleteNote(NoteList& shown, bool filtering, int index)
{
    if (index < 0 || index >= shown.size())
        return false;
    const QUuid id = shown[index]->id;
    const auto sameId = [&id](const std::shared_ptr<Note>& note) { return note->id == id; };
    notes.removeIf(sameId);
    if (filtering)
        shown.removeIf(sameId);
    else
        shown = notes;
    const bool saved = save();
    logNotes();
    return saved;
}

bool Notes::pin(NoteList& shown, int index)
{
    if (index < 0 || index >= notes.size())
        return false;
    std::shared_ptr<Note> note = notes[index];
    note->pinned = true;
    notes.removeAt(index);
    notes.insert(0, note);
    shown = notes;
    const bool saved = save();
    logNotes();
    return saved;
}

bool Notes::unpin(NoteList& shown, int index)
{
    if (index < 0 || index >= notes.size())
        return false;
    const QUuid id = notes[index]->id;
    std::shared_ptr<Note> note;
    for (const auto& candidate : std::as_const(notes)) {
        if (candidate->id == id) {
            note = candidate;
            break;
        }
    }
    note->pinned = false;
    notes.removeAt(index);
    notes.insert(pinnedCount(), note);
    shown = notes;
    const bool saved = save();
    logNotes();
    return saved;
}

bool Notes::save() const
{
    if (protectStored_) {
        platform::debugLog(QStringLiteral("Error saving: ") + description() + QStringLiteral(" to UserDefaults"));
        platform::platformLog(QStringLiteral("Notes: not saved: unreadable stored notes sit under \"%1\"")
                                  .arg(QString::fromLatin1(storageKey)));
        return false;
    }
    return saveNotes(*defaults_, QString::fromLatin1(storageKey), *this);
}

QStringList Notes::logEntries() const
{
    QStringList entries;
    for (const auto& note : notes)
        entries.append(note->title + QStringLiteral(" (P: ") + (note->pinned ? QStringLiteral("true")
                                                                             : QStringLiteral("false")) +
                       QStringLiteral(")"));
    return entries;
}

void Notes::logNotes() const
{
    QStringList quoted;
    for (const QString& entry : logEntries())
        quoted.append(QLatin1Char('"') + entry + QLatin1Char('"'));
    platform::debugLog(QStringLiteral("[CRUD] Notes: [") + quoted.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

QString Notes::description() const { return QStringLiteral("Notes(%1 notes)").arg(notes.size()); }

QByteArray Notes::encode() const
{
    QJsonArray array;
    for (const auto& note : notes) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), uuidText(note->id));
        object.insert(QStringLiteral("title"), note->title);
        object.insert(QStringLiteral("body"), note->body);
        object.insert(QStringLiteral("date"), secondsSinceReference(note->date));
        object.insert(QStringLiteral("pinned"), note->pinned);
        array.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("notes"), array);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<NoteList> Notes::decode(const QByteArray& json, QString* error)
{
    const auto fail = [error](const QString& reason) -> std::optional<NoteList> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    if (!document.isObject())
        return fail(QStringLiteral("the top level is not an object"));
    const QJsonValue list = document.object().value(QStringLiteral("notes"));
    if (!list.isArray())
        return fail(QStringLiteral("key \"notes\" missing or not an array"));

    NoteList notes;
    const QJsonArray array = list.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array[i].isObject())
            return fail(QStringLiteral("note %1 is not an object").arg(i));
        const QJsonObject object = array[i].toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue title = object.value(QStringLiteral("title"));
        const QJsonValue body = object.value(QStringLiteral("body"));
        const QJsonValue date = object.value(QStringLiteral("date"));
        const QJsonValue pinned = object.value(QStringLiteral("pinned"));
        if (!id.isString() || !title.isString() || !body.isString() || !date.isDouble() || !pinned.isBool())
            return fail(QStringLiteral("note %1: a key is missing or of the wrong type").arg(i));
        const QUuid uuid = QUuid::fromString(id.toString());
        if (uuid.isNull() || id.toString().size() != 36)
            return fail(QStringLiteral("note %1: \"id\" is not a UUID").arg(i));
        notes.append(std::make_shared<Note>(uuid, title.toString(), body.toString(),
                                            dateFromReferenceSeconds(date.toDouble()), pinned.toBool()));
    }
    return notes;
}

QList<NoteText> Notes::textSnapshot() const
{
    QList<NoteText> snapshot;
    snapshot.reserve(notes.size());
    for (const auto& note : notes)
        snapshot.append({note->id, note->title, note->body});
    return snapshot;
}

QList<QUuid> Notes::matchNotes(const QList<NoteText>& snapshot, const QString& text)
{
    const QString needle = text.toLower();
    QList<QUuid> matches;
    for (const NoteText& note : snapshot) {
        if (note.title.toLower().contains(needle) || note.body.toLower().contains(needle)) {
            platform::debugLog(QStringLiteral("NOTE FILTERED: ") + note.title);
            matches.append(note.id);
        }
    }
    return matches;
}

bool saveNotes(platform::UserDefaults& defaults, const QString& key, const Notes& notes)
{
    const QByteArray data = notes.encode();
    if (data.isEmpty()) {
        platform::debugLog(QStringLiteral("Error saving: ") + notes.description() + QStringLiteral(" to UserDefaults"));
        platform::debugLog(QStringLiteral("the notes could not be encoded"));
        platform::platformLog(QStringLiteral("Notes: %1 could not be encoded").arg(notes.description()));
        return false;
    }
    if (!defaults.setData(key, data)) {
        // The user defaults have logged why; say what was lost with it.
        platform::debugLog(QStringLiteral("Error saving: ") + notes.description() + QStringLiteral(" to UserDefaults"));
        platform::platformLog(QStringLiteral("Notes: %1 could not be saved under \"%2\"; the change stays in memory")
                                  .arg(notes.description(), key));
        return false;
    }
    platform::debugLog(QStringLiteral("Saved: ") + notes.description());
    return true;
}

std::optional<NoteList> loadNotes(platform::UserDefaults& defaults, const QString& key)
{
    const std::optional<QByteArray> data = defaults.dataIfPresent(key);
    if (!data)
        return std::nullopt;
    QString error;
    std::optional<NoteList> notes = Notes::decode(*data, &error);
    if (!notes) {
        platform::debugLog(QStringLiteral("Error loading: Notes from UserDefaults"));
        platform::debugLog(error);
        return std::nullopt;
    }
    platform::debugLog(QStringLiteral("Loaded: Notes from UserDefaults"));
    return notes;
}
