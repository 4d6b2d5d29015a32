/*
 * Turns the bytes of a strings file into a hash from key to text and installs it as the
 * localization table. Control runs from loadLocalizationTable, which finds and reads the file,
 * through parseStringsTable, which picks the encoding and decodes, to Parser, which walks the text
 * once with a shared position and line counter. A failure travels back as an empty optional with a
 * message. The new table is handed over only after the whole text has parsed, so a broken file
 * cannot install half of its entries.
 */
#include "platform/ui/StringsTable.h"

#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/LocalizedString.h"

#include <QFile>
#include <QStringDecoder>

namespace platform::ui {

namespace {

// The table is a handful of kilobytes; anything far larger is not ours.
constexpr qint64 kMaxTableBytes = 4 * 1024 * 1024;

// One Parser serves one text: pos_ only moves forward, so a second run would begin where the first
// one stopped.
class Parser {
public:
    explicit Parser(QString text) : text_(std::move(text)) {}

    std::optional<QHash<QString, QString>> run(QString* error)
    {
        QHash<QString, QString> table;
        while (true) {
            if (!skipSpaceAndComments())
                return fail(error, QStringLiteral("unterminated comment"));
            // The text may end only here, between entries. An empty file, or one with nothing but
            // comments, gives an empty table and no error.
            if (atEnd())
                return table;
            std::optional<QString> key = quoted();
            if (!key)
                return fail(error, QStringLiteral("expected a quoted key"));
            if (!skipSpaceAndComments() || !take(u'='))
                return fail(error, QStringLiteral("expected '=' after a key"));
            if (!skipSpaceAndComments())
                return fail(error, QStringLiteral("unterminated comment"));
            std::optional<QString> value = quoted();
            if (!value)
                return fail(error, QStringLiteral("expected a quoted text"));
            if (!skipSpaceAndComments() || !take(u';'))
                return fail(error, QStringLiteral("expected ';' after a text"));
            table.insert(*key, *value);
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // Past the end this answers a null QChar, so looking two characters ahead needs no bounds
    // check of its own.
    QChar peek(qsizetype ahead = 0) const
    {
        return pos_ + ahead < text_.size() ? text_.at(pos_ + ahead) : QChar();
    }
    // Every step forward goes through here, so newlines inside comments and quoted texts are
    // counted too. The caller must know that a character is left.
    void advance()
    {
        if (text_.at(pos_) == u'\n')
            ++line_;
        ++pos_;
    }
    bool take(QChar c)
    {
        if (atEnd() || peek() != c)
            return false;
        advance();
        return true;
    }

    // False only for a block comment without its end.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            if (peek().isSpace()) {
                advance();
            } else if (peek() == u'/' && peek(1) == u'/') {
                while (!atEnd() && peek() != u'\n')
                    advance();
            } else if (peek() == u'/' && peek(1) == u'*') {
                // Both opening characters are stepped over first, so the opening star cannot also
                // count as the start of the closing mark.
                advance();
                advance();
                while (!(peek() == u'*' && peek(1) == u'/')) {
                    if (atEnd())
                        return false;
                    advance();
                }
                advance();
                advance();
            } else {
                break;
            }
        }
        return true;
    }

    std::optional<QString> quoted()
    {
        if (!take(u'"'))
            return std::nullopt;
        QString out;
        while (!atEnd()) {
            const QChar c = peek();
            advance();
            if (c == u'"')
                return out;
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (atEnd())
                return std::nullopt;
            const QChar e = peek();
            advance();
            switch (e.unicode()) {
            case 'n': out.append(u'\n'); break;
            case 't': out.append(u'\t'); break;
            case 'r': out.append(u'\r'); break;
            case '"': out.append(u'"'); break;
            case '\\': out.append(u'\\'); break;
            case 'U':
            case 'u': {
                // Four hex digits must remain: \U00E9 gives é. A character beyond 16 bits takes
                // two escapes in a row, one for each surrogate.
                if (pos_ + 4 > text_.size())
                    return std::nullopt;
                bool ok = false;
                const ushort unit = text_.mid(pos_, 4).toUShort(&ok, 16);
                if (!ok)
                    return std::nullopt;
                for (int i = 0; i < 4; ++i)
                    advance();
                out.append(QChar(unit));
                break;
            }
            default:
                // An unknown escape stands for its own character, so \q gives q.
                out.append(e);
                break;
            }
        }
        return std::nullopt;
    }

    std::optional<QHash<QString, QString>> fail(QString* error, const QString& what) const
    {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line_).arg(what);
        return std::nullopt;
    }

    QString text_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

} // namespace

std::optional<QHash<QString, QString>> parseStringsTable(const QByteArray& data, QString* error)
{
    QString text;
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                                   : QStringConverter::Utf16BE);
        text = decoder(data.mid(2));
        // The decoder converts when its result is assigned to the string, so the error state means
        // something only after that.
        if (decoder.hasError()) {
            if (error)
                *error = QStringLiteral("not valid UTF-16");
            return std::nullopt;
        }
    } else {
        auto decoder = QStringDecoder(QStringConverter::Utf8);
        text = decoder(data);
        if (decoder.hasError()) {
            if (error)
                *error = QStringLiteral("not valid UTF-8");
            return std::nullopt;
        }
        // A mark still in the text is not space, so the parser would refuse it where it expects
        // the first key.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    }
    return Parser(std::move(text)).run(error);
}

bool loadLocalizationTable(const platform::Resources& resources)
{
    const QString name = QString::fromLatin1(kStringsTableName);
    const QString path = resources.path(name);
    if (path.isEmpty()) {
        platformLog(QStringLiteral("Strings: %1 is missing").arg(name));
        return false;
    }
    QFile file(path);
    // The size is asked before opening, so an oversized file is not read into memory.
    if (file.size() > kMaxTableBytes || !file.open(QIODevice::ReadOnly)) {
        platformLog(QStringLiteral("Strings: %1 is too large or unreadable").arg(name));
        return false;
    }
    QString error;
    std::optional<QHash<QString, QString>> table = parseStringsTable(file.readAll(), &error);
    if (!table) {
        platformLog(QStringLiteral("Strings: %1 %2").arg(name, error));
        return false;
    }
    setLocalizationTable(std::move(*table));
    return true;
}

} // namespace platform::ui
