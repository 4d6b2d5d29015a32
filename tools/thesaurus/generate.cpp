// Builds the thesaurus words database from a MyThes data file (the
// "th_en_US_v2.dat" of Debian's mythes-en-us):
//
//   generate <th_xx.dat> <words.sqlite3>
//
// The data file starts with its encoding on one line, then entries of a
// head line "word|meaning count" followed by that many lines
// "(part of speech)|term|term...". A term may end in a note such as
// " (generic term)" or " (antonym)".
//
// The database holds one table, words(word TEXT, synonyms TEXT): a row per
// head that is a single word (no blank), its synonyms being the terms of all
// its meanings without their notes, antonyms left out, each once, in the
// order met, without the head itself, joined by ",". Heads without a
// synonym are left out. The file is written under a temporary name and
// renamed, so an interrupted run leaves no half-built database.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr qint64 maxInputBytes = 256LL * 1024 * 1024;

int fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "thesaurus: %s %s\n", what, detail.toUtf8().constData());
    return 1;
}

// The term without its trailing note ("city (generic term)" gives "city");
// nothing for an antonym.
QString plainTerm(const QString& term)
{
    QString t = term.trimmed();
    if (t.endsWith(QLatin1String(")"))) {
        const qsizetype open = t.lastIndexOf(QLatin1String(" ("));
        if (open > 0) {
            if (t.mid(open).contains(QLatin1String("antonym")))
                return {};
            t = t.left(open).trimmed();
        }
    }
    return t;
}

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: generate <th_xx.dat> <words.sqlite3>");
    const QString inputPath = QString::fromLocal8Bit(argv[1]);
    const QString outputPath = QString::fromLocal8Bit(argv[2]);

    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly) || input.size() > maxInputBytes)
        return fail("cannot read", inputPath);
    const QList<QByteArray> lines = input.readAll().split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "UTF-8")
        return fail("not a UTF-8 MyThes data file:", inputPath);

    if (!QDir().mkpath(QFileInfo(outputPath).path()))
        return fail("cannot make the folder of", outputPath);
    const QString temporaryPath = outputPath + QStringLiteral(".part");
    QFile::remove(temporaryPath);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(temporaryPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return fail("cannot create", temporaryPath);
    }
    sqlite3_stmt* insert = nullptr;
    bool ok = exec(db, "PRAGMA journal_mode=OFF") && exec(db, "CREATE TABLE words (word TEXT, synonyms TEXT)")
        && exec(db, "BEGIN")
        && sqlite3_prepare_v2(db, "INSERT INTO words (word, synonyms) VALUES (?1, ?2)", -1, &insert, nullptr)
            == SQLITE_OK;

    int rows = 0;
    qsizetype at = 1;
    while (ok && at < lines.size()) {
        const QString head = QString::fromUtf8(lines.at(at++)).trimmed();
        if (head.isEmpty())
            continue;
        const qsizetype bar = head.lastIndexOf(u'|');
        bool countOk = false;
        const int meanings = bar > 0 ? head.mid(bar + 1).toInt(&countOk) : 0;
        if (!countOk || meanings < 0) {
            ok = false;
            fail("malformed head line:", head);
            break;
        }
        const QString word = head.left(bar);
        QStringList synonyms;
        QSet<QString> seen{word.toLower()};
        for (int m = 0; m < meanings && at < lines.size(); ++m) {
            const QStringList terms = QString::fromUtf8(lines.at(at++)).split(u'|');
            for (qsizetype i = 1; i < terms.size(); ++i) {
                const QString term = plainTerm(terms.at(i));
                if (term.isEmpty() || term.contains(u',') || seen.contains(term.toLower()))
                    continue;
                seen.insert(term.toLower());
                synonyms.append(term);
            }
        }
        if (word.contains(u' ') || word.isEmpty() || synonyms.isEmpty())
            continue;
        const QByteArray w = word.toUtf8();
        const QByteArray s = synonyms.join(u',').toUtf8();
        ok = sqlite3_bind_text(insert, 1, w.constData(), int(w.size()), SQLITE_TRANSIENT) == SQLITE_OK
            && sqlite3_bind_text(insert, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT) == SQLITE_OK
            && sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
        ++rows;
    }
    sqlite3_finalize(insert);
    ok = ok && exec(db, "COMMIT") && exec(db, "VACUUM");
    sqlite3_close(db);
    if (!ok || rows == 0) {
        QFile::remove(temporaryPath);
        return fail("could not build", outputPath);
    }
    QFile::remove(outputPath);
    if (!QFile::rename(temporaryPath, outputPath))
        return fail("cannot write", outputPath);
    std::printf("thesaurus: %d words\n", rows);
    return 0;
}
