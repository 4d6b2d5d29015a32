/*
 * Opens an SQLite file read-only and answers each word look-up with a statement prepared for that
 * call. The resource form of `openDatabase` only finds the path and leaves the rest to the path
 * form. The object owns at most one handle, released before another is opened and on destruction.
 */
#include "ai/image/Thesaurus.h"

#include "platform/Services.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

// There is no ORDER BY, so among several matches the row used is whichever SQLite yields first.
const char* const kLookup = "SELECT word, synonyms FROM words WHERE LOWER(word) LIKE ?1";

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Spaces and tabs go from both ends; line breaks stay.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // The byte count is asked for after the text, so it is the length of the UTF-8 form.
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

} // namespace

Thesaurus::Thesaurus() = default;

Thesaurus::~Thesaurus()
{
    close();
}

void Thesaurus::close()
{
    if (database)
        sqlite3_close(database);
    // Cleared so that closing twice is harmless and `isOpen` tells the truth.
    database = nullptr;
}

bool Thesaurus::openDatabase()
{
    const QString path = platform::Services::current().resources().path(QString::fromLatin1(resourceName),
                                                                        QString::fromLatin1(resourceExtension));
    if (path.isEmpty()) {
        close();
        return false;
    }
    return openDatabase(path);
}

bool Thesaurus::openDatabase(const QString& path)
{
    // Comes before the checks, so a failed opening leaves the object closed rather than on the
    // earlier database.
    close();
    // Read-only never creates a file, but a missing one is refused before
    // SQLite is asked, so the failure does not depend on its flags.
    if (!QFileInfo(path).isFile())
        return false;
    sqlite3* handle = nullptr;
    const int status = sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    if (status != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must still be closed;
        // closing null does nothing.
        sqlite3_close(handle);
        return false;
    }
    database = handle;
    return true;
}

std::optional<Thesaurus::Entry> Thesaurus::synonyms(const QString& word) const
{
    if (!database)
        return std::nullopt;
    // For example, a tab, "Happy" and two spaces become "happy".
    const QString key = trimBlanks(word).toLower();
    platform::debugLog(QString::fromLatin1(kLookup));
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, kLookup, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    const QByteArray bound = key.toUtf8();
    std::optional<Entry> entry;
    // A single step reads the first row only. The NULL test comes before the split, so a row
    // without synonyms counts as no entry.
    if (sqlite3_bind_text(statement, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 1) != SQLITE_NULL) {
        entry = Entry{columnText(statement, 0), columnText(statement, 1).split(u',')};
    }
    // Runs after the column texts are copied, because their memory belongs to the statement. A
    // statement left open would also make `sqlite3_close` refuse to close the database.
    sqlite3_finalize(statement);
    return entry;
}
