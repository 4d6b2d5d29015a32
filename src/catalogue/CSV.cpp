/*
 * Reads delimited text into rows and writes rows back as text that the same reader accepts. Text
 * is split into characters, which a small state machine turns into field and row events;
 * parseRows() collects these into string lists and hands them to a callback. Two views build on
 * that: one finds cells by header name, the other by position. Loading parses the text twice,
 * first for the header row alone and then for the data rows after it. A quoting error ends the
 * parse and discards the rows gathered so far.
 */
#include "catalogue/CSV.h"

#include "platform/files/Folders.h"

#include "common/FirstLine.h"
#include "platform/resources/Resources.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char32_t kQuote = u'"';

// Folds CR LF into one character flagged crlf and a surrogate pair into one code point, so the
// state machine sees a line end or a delimiter outside the 16-bit range as a single step. A lone
// CR or an unpaired surrogate passes through as its own character.
QList<CSVCharacter> characters(const QString& text)
{
    QList<CSVCharacter> out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
            out.append({u'\n', true});
            ++i;
        } else if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.append({QChar::surrogateToUcs4(c, text.at(i + 1)), false});
            ++i;
        } else {
            out.append({c.unicode(), false});
        }
    }
    return out;
}

// Writes the flagged line break back as CR LF, so a line break inside a quoted cell keeps the form
// it had in the text.
void appendCharacter(QString& s, const CSVCharacter& c)
{
    if (c.crlf) {
        s.append(QLatin1String("\r\n"));
    } else if (QChar::requiresSurrogates(c.code)) {
        s.append(QChar(QChar::highSurrogate(c.code)));
        s.append(QChar(QChar::lowSurrogate(c.code)));
    } else {
        s.append(QChar(char16_t(c.code)));
    }
}

QString characterText(char32_t code)
{
    QString s;
    appendCharacter(s, {code, false});
    return s;
}

bool isWhiteSpace(const CSVCharacter& c) { return !c.crlf && QChar::isSpace(c.code); }

// A cell that would not read back as it stands goes in double quotes.
QString serializeCell(const QString& cell, const CSVDelimiter& delimiter)
{
    // These are the cases the reader would change or refuse: a delimiter or line break would split
    // the cell, a quote would be taken as syntax, and leading white space would be dropped.
    // Trailing white space needs no quotes, as the reader keeps it in an unquoted field. With
    // inner quotes doubled, say "hi" is written as "say ""hi""".
    const QString d = characterText(delimiter.character());
    const bool needsQuotes = cell.contains(d) || cell.contains(u'"') || cell.contains(u'\n')
        || cell.contains(u'\r') || (!cell.isEmpty() && cell.at(0).isSpace());
    if (!needsQuotes)
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

QString serializeRow(const QStringList& cells, const CSVDelimiter& delimiter)
{
    QStringList out;
    out.reserve(cells.size());
    for (const QString& c : cells)
        out.append(serializeCell(c, delimiter));
    // An empty last cell is written as "": at the end of the text a bare one
    // would not read back (the reader drops an empty field after a final
    // delimiter), and a row of one empty cell would vanish.
    if (!out.isEmpty() && out.last().isEmpty())
        out.last() = QStringLiteral("\"\"");
    return out.join(characterText(delimiter.character()));
}

// Lines are joined by LF with none after the last row. With no rows the result is the header
// followed by a single LF.
QString serializeTable(const QStringList& header, const QList<QStringList>& rows,
                       const CSVDelimiter& delimiter)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList& r : rows)
        lines.append(serializeRow(r, delimiter));
    return serializeRow(header, delimiter) + u'\n' + lines.join(u'\n');
}

} // namespace

// Maps the three common characters to their named kinds, so a delimiter made from a character has
// the same kind as one made by comma(), semicolon() or tab().
CSVDelimiter CSVDelimiter::fromCharacter(char32_t c)
{
    switch (c) {
    case u',':
        return comma();
    case u';':
        return semicolon();
    case u'\t':
        return tab();
    default:
        return CSVDelimiter(Kind::character, c);
    }
}

// Advances the state machine by one character. One of three states holds: before a field, inside
// an unquoted field, or inside a quoted one. innerQuotes means the previous quote is still
// undecided: it may be half of a doubled quote or, in a quoted field, the closing one. Returns
// false on a misplaced character, after filling error if the caller gave one.
bool ParsingState::consume(const CSVCharacter& c, CSVParseError* error)
{
    const bool isQuote = !c.crlf && c.code == kQuote;
    const bool isDelimiter = !c.crlf && c.code == delimiter;
    const auto reject = [&] {
        if (error)
            *error = {CSVParseError::Kind::quotation,
                      QStringLiteral("Can't have non-quote here: ") + [&] {
                          QString s;
                          appendCharacter(s, c);
                          return s;
                      }()};
        return false;
    };

    // The delimiter and line break tests must come before the white space test. A tab is white
    // space too, so in tab-separated text an empty field would otherwise be skipped instead of
    // finished.
    if (atStart) {
        if (isQuote) {
            atStart = false;
            parsingQuotes = true;
        } else if (isDelimiter) {
            finishField();
        } else if (c.isLineBreak()) {
            finishRow();
        } else if (isWhiteSpace(c)) {
            // Leading white space of a field is dropped.
        } else {
            atStart = false;
            parsingField = true;
            appendChar(c);
        }
        return true;
    }
    // In an unquoted field a quote has to be doubled: a""b reads as a"b, while a"b is rejected at
    // the b.
    if (parsingField) {
        if (!innerQuotes) {
            if (isQuote) {
                innerQuotes = true;
            } else if (isDelimiter) {
                // The state goes back to the start before the callback runs, so the next character
                // opens a new field.
                atStart = true;
                parsingField = false;
                finishField();
            } else if (c.isLineBreak()) {
                atStart = true;
                parsingField = false;
                finishRow();
            } else {
                appendChar(c);
            }
            return true;
        }
        if (isQuote) {
            innerQuotes = false;
            appendChar(c);
            return true;
        }
        return reject();
    }
    if (parsingQuotes) {
        if (!innerQuotes) {
            if (isQuote)
                innerQuotes = true;
            else
                appendChar(c);
            return true;
        }
        // A second quote directly after the first stands for one literal quote, so "a""b" reads as
        // a"b. A delimiter or line break instead shows that the first quote closed the field.
        if (isQuote) {
            innerQuotes = false;
            appendChar(c);
        } else if (isDelimiter) {
            atStart = true;
            parsingQuotes = false;
            innerQuotes = false;
            finishField();
        } else if (c.isLineBreak()) {
            atStart = true;
            parsingQuotes = false;
            innerQuotes = false;
            finishRow();
        } else if (isWhiteSpace(c)) {
            // White space after a closing quote is ignored.
        } else {
            return reject();
        }
        return true;
    }
    return true;
}

// Delivers the rows from firstRow on, counted from 0, and at most maxRows of them; an absent or
// negative maxRows means no limit. Rows before firstRow still run through the state machine, since
// only it can tell a line break inside quotes from the end of a row. Rows already passed to onRow
// are not taken back when a later one fails, so callers must drop them themselves.
bool parseRows(const QString& text, const CSVDelimiter& delimiter, int firstRow,
               std::optional<int> maxRows, const std::function<void(const QStringList&)>& onRow,
               CSVParseError* error)
{
    std::optional<qint64> limit;
    // The limit is a row number, not a count: firstRow 1 with maxRows 2 gives 3, so rows 1 and 2
    // are delivered. Widening to 64 bits keeps the sum from overflowing.
    if (maxRows && *maxRows >= 0)
        limit = qint64(firstRow) + *maxRows;

    qint64 counter = 0;
    QString field;
    QStringList row;
    ParsingState state;
    state.delimiter = delimiter.character();
    state.appendChar = [&](const CSVCharacter& c) {
        if (counter >= firstRow)
            appendCharacter(field, c);
    };
    state.finishField = [&] {
        if (counter >= firstRow) {
            row.append(field);
            field.clear();
        }
    };
    // A blank line also ends a row, which then holds one empty field. The counter rises for
    // skipped rows as well, or firstRow would never be reached.
    state.finishRow = [&] {
        if (counter >= firstRow) {
            row.append(field);
            onRow(row);
        }
        // A fresh row rather than clear(): the callback may keep the old one,
        // and clearing a shared list allocates one of the old row's capacity,
        // so one wide row would make every later row as costly as itself.
        field = QString();
        row = QStringList();
        ++counter;
    };

    for (const CSVCharacter& c : characters(text)) {
        // Checked before the character is consumed, so a quoting error after the last wanted row
        // does not fail the call. This lets the header be read on its own.
        if (limit && counter >= *limit)
            return true;
        if (!state.consume(c, error))
            return false;
    }
    if (limit && counter >= *limit)
        return true;
    // The text ended inside a skipped row, for example a header with no line break after it, so
    // there is nothing to deliver.
    if (counter < firstRow)
        return true;
    // The last field counts when it holds text or was opened with a quote:
    // "x,y," ends with two fields, "x,y,\"\"" with three.
    if (!field.isEmpty() || state.parsingQuotes)
        row.append(field);
    // Text that ends in a line break leaves the row empty here, so the final line break adds no
    // extra row.
    if (!row.isEmpty())
        onRow(row);
    return true;
}

namespace {

// Built once per table and shared by its rows through the pointer, so a row needs no copy of the
// column names.
std::shared_ptr<const CSVHeaderIndex> headerIndex(const QStringList& header)
{
    auto index = std::make_shared<CSVHeaderIndex>();
    index->reserve(header.size());
    for (qsizetype i = 0; i < header.size(); ++i)
        index->insert(header.at(i), i);  // a later duplicate wins
    return index;
}

} // namespace

NamedRow::NamedRow(std::shared_ptr<const CSVHeaderIndex> index, QStringList fields)
    : index_(std::move(index)), fields_(std::move(fields))
{
}

// The fallback covers an unknown column, not a short row: with header a,b,c and the row 1,2,
// asking for c gives an empty string, while asking for d gives the fallback.
QString NamedRow::value(const QString& name, const QString& fallback) const
{
    if (!index_)
        return fallback;
    const auto it = index_->constFind(name);
    if (it == index_->constEnd())
        return fallback;
    return *it < fields_.size() ? fields_.at(*it) : QString();
}

QHash<QString, QString> NamedRow::toHash() const
{
    QHash<QString, QString> out;
    if (!index_)
        return out;
    out.reserve(index_->size());
    for (auto it = index_->constBegin(); it != index_->constEnd(); ++it)
        out.insert(it.key(), *it < fields_.size() ? fields_.at(*it) : QString());
    return out;
}

// Fills up with empty strings to the set width but does not cut a longer row. Enumerated::make()
// sets the width to the longest row, so its rows are not longer than that.
QStringList PaddedRow::toList() const
{
    QStringList out = fields_;
    out.reserve(width_);
    while (out.size() < width_)
        out.append(QString());
    return out;
}

bool PaddedRow::operator==(const QStringList& other) const
{
    if (other.size() != width_)
        return false;
    for (qsizetype i = 0; i < width_; ++i)
        if (at(i) != other.at(i))
            return false;
    return true;
}

bool parseNamedRows(const QStringList& header, const QString& text, const CSVDelimiter& delimiter,
                    std::optional<int> maxRows, const std::function<void(const NamedRow&)>& onRow,
                    CSVParseError* error)
{
    // The header is indexed once; each row keeps only its fields up to the
    // header's width.
    const std::shared_ptr<const CSVHeaderIndex> index = headerIndex(header);
    // Starts at row 1 because row 0 is the header. Fields beyond the header have no name to be
    // found by, so a row of five under three columns keeps its first three.
    return parseRows(text, delimiter, 1, maxRows, [&](const QStringList& fields) {
        onRow(NamedRow(index, fields.size() > header.size() ? fields.first(header.size()) : fields));
    }, error);
}

// Takes the first comma, tab or semicolon outside quotes on the first line of the trimmed text. In
// "a,b";c the scan jumps from the opening quote to the closing one and finds the semicolon. A
// quote without a partner, or a line with no candidate, gives a comma.
CSVDelimiter guessDelimiter(const QString& text)
{
    // Tabs are not trimmed, since a leading tab can be the delimiter after an empty first column
    // name.
    const auto trimmable = [](QChar c) { return c != u'\t' && c.isSpace(); };
    qsizetype begin = 0, end = text.size();
    while (begin < end && trimmable(text.at(begin)))
        ++begin;
    while (end > begin && trimmable(text.at(end - 1)))
        --end;
    const QString line = firstLine(text.mid(begin, end - begin));

    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            const qsizetype close = line.indexOf(u'"', i + 1);
            if (close < 0)
                break;
            i = close;
        } else if (c == u',' || c == u'\t' || c == u';') {
            return CSVDelimiter::fromCharacter(c.unicode());
        }
    }
    return CSVDelimiter::comma();
}

std::optional<Named> Named::make(const QStringList& header, const QString& text,
                                 const CSVDelimiter& delimiter, bool withColumns,
                                 std::optional<int> maxRows, CSVParseError* error)
{
    Named view;
    if (!parseNamedRows(header, text, delimiter, maxRows, [&](const NamedRow& row) { view.rows.append(row); },
                        error))
        return std::nullopt;
    if (withColumns)
        view.columns = Columns(headerIndex(header), view.rows);
    return view;
}

// An unknown name gives an empty list; a known one gives one value per row, with an empty string
// where the row is too short, so positions match the row numbers.
QStringList Named::Columns::value(const QString& name) const
{
    QStringList values;
    if (!contains(name))
        return values;
    values.reserve(rows_.size());
    for (const NamedRow& row : rows_)
        values.append(row.value(name));
    return values;
}

// The header passed in decides which columns are written and in what order; a column of the rows
// that it does not name is left out.
QString Named::serialize(const QStringList& header, const CSVDelimiter& delimiter) const
{
    QList<QStringList> ordered;
    ordered.reserve(rows.size());
    for (const NamedRow& row : rows) {
        QStringList cells;
        cells.reserve(header.size());
        for (const QString& name : header)
            cells.append(row.value(name));
        ordered.append(cells);
    }
    return serializeTable(header, ordered, delimiter);
}

std::optional<Enumerated> Enumerated::make(const QStringList& header, const QString& text,
                                           const CSVDelimiter& delimiter, bool withColumns,
                                           std::optional<int> maxRows, CSVParseError* error)
{
    Enumerated view;
    // The width is known only after the last row, so rows are first stored at their own size and
    // widened afterwards: rows of 2 and 4 fields both end up 4 wide. The header's length plays no
    // part.
    qsizetype longest = 0;
    if (!parseRows(text, delimiter, 1, maxRows, [&](const QStringList& row) {
            view.rows.append(PaddedRow(row, row.size()));
            longest = std::max(longest, row.size());
        }, error))
        return std::nullopt;
    // Every row reads as padded to the longest; the padding is not stored.
    for (PaddedRow& row : view.rows)
        row.setWidth(longest);
    if (withColumns)
        view.columns = Columns(header, view.rows);
    return view;
}

Enumerated::Column Enumerated::Columns::at(qsizetype i) const
{
    // Rows may be wider than the header; value() then gives an empty title instead of reading out
    // of range.
    Column column{header_.value(i), {}};
    column.rows.reserve(rows_.size());
    for (const PaddedRow& row : rows_)
        column.rows.append(row.at(i));
    return column;
}

QString Enumerated::serialize(const QStringList& header, const CSVDelimiter& delimiter) const
{
    QList<QStringList> lists;
    lists.reserve(rows.size());
    for (const PaddedRow& row : rows)
        lists.append(row.toList());
    return serializeTable(header, lists, delimiter);
}

template <class View>
std::optional<CSV<View>> CSV<View>::fromString(const QString& text, const CSVDelimiter& delimiter,
                                               bool withColumns, std::optional<int> maxRows,
                                               QString* error)
{
    CSVParseError parseError;
    QStringList header;
    bool gotHeader = false;
    // Row 0 alone is parsed for the header, as the view needs it before it can build its rows.
    // Empty text leaves the header empty and is not an error.
    if (!parseRows(text, delimiter, 0, 1, [&](const QStringList& row) {
            if (!gotHeader) {
                header = row;
                gotHeader = true;
            }
        }, &parseError)) {
        if (error)
            *error = parseError.message;
        return std::nullopt;
    }
    // maxRows counts data rows, without the header.
    std::optional<View> content = View::make(header, text, delimiter, withColumns, maxRows, &parseError);
    if (!content) {
        if (error)
            *error = parseError.message;
        return std::nullopt;
    }
    return CSV(header, text, delimiter, std::move(*content));
}

template <class View>
std::optional<CSV<View>> CSV<View>::fromString(const QString& text, bool withColumns, QString* error)
{
    return fromString(text, guessDelimiter(text), withColumns, std::nullopt, error);
}

template <class View>
std::optional<CSV<View>> CSV<View>::fromUrl(const QString& path, std::optional<CSVDelimiter> delimiter,
                                            QStringConverter::Encoding encoding, bool withColumns,
                                            QString* error)
{
    const auto fail = [&](const QString& message) -> std::optional<CSV<View>> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    if (file.size() > kCSVMaxFileBytes)
        return fail(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kCSVMaxFileBytes));
    // The size is tested again on what was really read, because a file can grow after the first
    // test or report a size that does not match its content.
    const QByteArray bytes = platform::readUpTo(file, kCSVMaxFileBytes);
    if (bytes.size() > kCSVMaxFileBytes)
        return fail(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kCSVMaxFileBytes));
    // Stateless makes a sequence cut off at the end of the file count as an error instead of being
    // held back for more input. hasError() is meaningful only once the result has been converted
    // to a QString.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return fail(QStringLiteral("%1 is not valid text in the expected encoding").arg(path));
    // A byte order mark left in place would become part of the first column name, and looking that
    // column up by name would fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return fromString(text, delimiter ? *delimiter : guessDelimiter(text), withColumns, std::nullopt, error);
}

template <class View>
std::optional<CSV<View>> CSV<View>::fromResource(const platform::Resources& resources, const QString& name,
                                                 const QString& extension,
                                                 std::optional<CSVDelimiter> delimiter,
                                                 QStringConverter::Encoding encoding, bool withColumns,
                                                 QString* error)
{
    // A missing resource returns nothing with the error text cleared, whereas a failed read or
    // parse sets a message, so callers can tell the two apart.
    const QString path = resources.path(name, extension);
    if (path.isEmpty()) {
        if (error)
            error->clear();
        return std::nullopt;
    }
    return fromUrl(path, delimiter, encoding, withColumns, error);
}

// Gives the bytes only if the encoding can hold the whole text: a euro sign in Latin-1 yields
// nothing rather than altered data.
template <class View>
std::optional<QByteArray> CSV<View>::serializedData(QStringConverter::Encoding encoding) const
{
    const QString text = serializedText();
    QStringEncoder encoder(encoding, QStringEncoder::Flag::Stateless);
    QByteArray data = encoder(text);
    if (encoder.hasError())
        return std::nullopt;
    // Some encoders substitute what they cannot represent without an error:
    // only a text that decodes back unchanged counts as lossless.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    if (QString(decoder(data)) != text || decoder.hasError())
        return std::nullopt;
    return data;
}

// The member templates are defined in this source file, so other files can link only against the
// views instantiated here. A new view type needs its own line, and a make() and rows that fit
// fromString().
template class CSV<Named>;
template class CSV<Enumerated>;
