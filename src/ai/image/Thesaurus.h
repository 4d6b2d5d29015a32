// Word look-ups for prompts in the read-only words database, the resource
// "words.sqlite3": a table `words` of head words and their synonyms as one
// text separated by ",". The database is never written: it is opened
// read-only, and a missing resource opens nothing (and creates no file), so
// every look-up then finds nothing.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

class Thesaurus {
public:
    static constexpr const char* resourceName = "words";
    static constexpr const char* resourceExtension = "sqlite3";

    struct Entry {
        QString word;          // the head word as stored
        QStringList synonyms;  // the stored text split at every ",", pieces untrimmed
    };

    Thesaurus();
    // Closes the database.
    ~Thesaurus();
    Thesaurus(const Thesaurus&) = delete;
    Thesaurus& operator=(const Thesaurus&) = delete;

    // Opens the words resource read-only; false when it is missing or unreadable.
    bool openDatabase();
    // The same for a database file at `path`.
    bool openDatabase(const QString& path);
    bool isOpen() const { return database != nullptr; }

    // The first row whose lower-cased head word matches `word` (blanks at
    // both ends removed, lower-cased) with LIKE, so "%" and "_" are
    // wildcards. Nothing when no row matches, its synonyms are NULL, or the
    // database is not open.
    std::optional<Entry> synonyms(const QString& word) const;

private:
    void close();

    sqlite3* database = nullptr;
};
