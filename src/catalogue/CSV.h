// A reader and writer of delimited text tables (comma, semicolon, tab or any
// other single character between fields; double quotes around fields that
// need them). A per-character state machine feeds a row enumerator; the table
// object offers the rows either as maps from column name to field (`Named`)
// or as plain lists (`Enumerated`). The AI catalogue tables are read through
// it as tab-delimited UTF-8 with named rows.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Resources;
}

class CSVDelimiter {
public:
    enum class Kind { comma, semicolon, tab, character };

    static CSVDelimiter comma() { return CSVDelimiter(Kind::comma, u','); }
    static CSVDelimiter semicolon() { return CSVDelimiter(Kind::semicolon, u';'); }
    static CSVDelimiter tab() { return CSVDelimiter(Kind::tab, u'\t'); }
    // ",", ";" and tab map to their own cases, anything else to `character`.
    static CSVDelimiter fromCharacter(char32_t c);

    Kind kind() const { return kind_; }
    char32_t character() const { return character_; }
    bool operator==(const CSVDelimiter& other) const = default;

private:
    CSVDelimiter(Kind kind, char32_t c) : kind_(kind), character_(c) {}
    Kind kind_;
    char32_t character_;
};

struct CSVParseError {
    enum class Kind { generic, quotation };
    Kind kind = Kind::generic;
    QString message;
};

// One character of the input as the machine sees it: a code point, with the
// pair CR LF taken as a single line break.
struct CSVCharacter {
    char32_t code = 0;
    bool crlf = false;
    bool isLineBreak() const { return crlf || code == u'\n' || code == u'\r'; }
};

class ParsingState {
public:
    bool atStart = true;
    bool parsingField = false;
    bool parsingQuotes = false;
    bool innerQuotes = false;
    char32_t delimiter = u',';
    std::function<void()> finishRow;
    std::function<void(const CSVCharacter&)> appendChar;
    std::function<void()> finishField;

    // Feeds one character; false (with `error` set) when the character is not
    // allowed where it stands.
    bool consume(const CSVCharacter& c, CSVParseError* error);
};

// The header of a named table: each name with the position whose field it
// reads (for a name that occurs twice, the later position). Built once per
// table and shared by every row.
using CSVHeaderIndex = QHash<QString, qsizetype>;

// One data row by column name. Each header name maps to the row's field in
// its position, or to the empty text when the row is shorter; fields beyond
// the header are dropped. The row keeps only its own fields beside the shared
// header, so a table's rows take memory in proportion to the text.
class NamedRow {
public:
    NamedRow() = default;
    NamedRow(std::shared_ptr<const CSVHeaderIndex> index, QStringList fields);

    // The field of `name`; `fallback` when the header has no such name.
    QString value(const QString& name, const QString& fallback = {}) const;
    bool contains(const QString& name) const { return index_ && index_->contains(name); }
    // The number of distinct header names.
    qsizetype size() const { return index_ ? index_->size() : 0; }
    QStringList keys() const { return index_ ? index_->keys() : QStringList(); }
    QHash<QString, QString> toHash() const;
    bool operator==(const QHash<QString, QString>& other) const { return toHash() == other; }

private:
    std::shared_ptr<const CSVHeaderIndex> index_;
    QStringList fields_;
};

// One data row of an enumerated table, padded at its end with empty texts to
// the width of the longest data row. The padding is not stored: positions
// past the row's own fields read as the empty text.
class PaddedRow {
public:
    PaddedRow() = default;
    PaddedRow(QStringList fields, qsizetype width) : fields_(std::move(fields)), width_(width) {}

    qsizetype size() const { return width_; }
    QString at(qsizetype i) const { return i < fields_.size() ? fields_.at(i) : QString(); }
    QString operator[](qsizetype i) const { return at(i); }
    // The fields as read, without padding.
    const QStringList& fields() const { return fields_; }
    QStringList toList() const;
    operator QStringList() const { return toList(); }
    bool operator==(const QStringList& other) const;
    bool operator==(const PaddedRow& other) const = default;
    void setWidth(qsizetype width) { width_ = std::max(width, fields_.size()); }

private:
    QStringList fields_;
    qsizetype width_ = 0;
};

// Both rows are a pair of pointers and a list: moved in memory as they stand.
Q_DECLARE_TYPEINFO(NamedRow, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(PaddedRow, Q_RELOCATABLE_TYPE);

// Hands every row from `firstRow` on (at most `maxRows` of them) to `onRow`.
bool parseRows(const QString& text, const CSVDelimiter& delimiter, int firstRow,
               std::optional<int> maxRows, const std::function<void(const QStringList&)>& onRow,
               CSVParseError* error);
// Hands every data row (after the header row) to `onRow` as a named row.
bool parseNamedRows(const QStringList& header, const QString& text, const CSVDelimiter& delimiter,
                    std::optional<int> maxRows, const std::function<void(const NamedRow&)>& onRow,
                    CSVParseError* error);

CSVDelimiter guessDelimiter(const QString& text);

// Rows as maps from column name to field.
struct Named {
    // Every header name with the list of its value in each row, in row order
    // (the empty text where a row lacks it). A column is gathered when asked
    // for, from the rows the view shares.
    class Columns {
    public:
        Columns() = default;
        Columns(std::shared_ptr<const CSVHeaderIndex> index, QList<NamedRow> rows)
            : index_(std::move(index)), rows_(std::move(rows)) {}
        QStringList value(const QString& name) const;
        bool contains(const QString& name) const { return index_ && index_->contains(name); }
        qsizetype size() const { return index_ ? index_->size() : 0; }
        QStringList keys() const { return index_ ? index_->keys() : QStringList(); }

    private:
        std::shared_ptr<const CSVHeaderIndex> index_;
        QList<NamedRow> rows_;
    };

    QList<NamedRow> rows;
    std::optional<Columns> columns;

    static std::optional<Named> make(const QStringList& header, const QString& text,
                                     const CSVDelimiter& delimiter, bool withColumns,
                                     std::optional<int> maxRows, CSVParseError* error);
    QString serialize(const QStringList& header, const CSVDelimiter& delimiter) const;
};

// Rows as lists, each padded to the longest data row.
struct Enumerated {
    struct Column {
        QString header;
        QStringList rows;
        bool operator==(const Column&) const = default;
    };
    // One column per header position, in header order, each gathered from the
    // rows when asked for.
    class Columns {
    public:
        Columns() = default;
        Columns(QStringList header, QList<PaddedRow> rows) : header_(std::move(header)), rows_(std::move(rows)) {}
        qsizetype size() const { return header_.size(); }
        Column at(qsizetype i) const;
        Column operator[](qsizetype i) const { return at(i); }

    private:
        QStringList header_;
        QList<PaddedRow> rows_;
    };

    QList<PaddedRow> rows;
    std::optional<Columns> columns;

    static std::optional<Enumerated> make(const QStringList& header, const QString& text,
                                          const CSVDelimiter& delimiter, bool withColumns,
                                          std::optional<int> maxRows, CSVParseError* error);
    QString serialize(const QStringList& header, const CSVDelimiter& delimiter) const;
};

// A table read once from a text. The failing constructors are factories that
// return nothing and describe the failure in `error`.
template <class View>
class CSV {
public:
    static std::optional<CSV> fromString(const QString& text, const CSVDelimiter& delimiter,
                                         bool withColumns = true, std::optional<int> maxRows = {},
                                         QString* error = nullptr);
    // The delimiter is guessed from the text; no row limit.
    static std::optional<CSV> fromString(const QString& text, bool withColumns = true,
                                         QString* error = nullptr);
    // Reads a whole file (bounded in size) decoded in `encoding`; a leading
    // byte-order mark is dropped. No `delimiter` guesses it from the text.
    static std::optional<CSV> fromUrl(const QString& path, std::optional<CSVDelimiter> delimiter,
                                      QStringConverter::Encoding encoding = QStringConverter::Utf8,
                                      bool withColumns = true, QString* error = nullptr);
    // The resource `name` (with `extension` when given). A missing resource
    // gives nothing with an empty `error`.
    static std::optional<CSV> fromResource(const platform::Resources& resources, const QString& name,
                                           const QString& extension,
                                           std::optional<CSVDelimiter> delimiter,
                                           QStringConverter::Encoding encoding = QStringConverter::Utf8,
                                           bool withColumns = true, QString* error = nullptr);

    const QStringList& header() const { return header_; }
    const QString& text() const { return text_; }
    const CSVDelimiter& delimiter() const { return delimiter_; }
    const View& content() const { return content_; }
    const auto& rows() const { return content_.rows; }
    const auto& columns() const { return content_.columns; }

    QString serializedText() const { return content_.serialize(header_, delimiter_); }
    // The serialised text encoded without loss, or nothing.
    std::optional<QByteArray> serializedData(QStringConverter::Encoding encoding) const;

private:
    CSV(QStringList header, QString text, CSVDelimiter delimiter, View content)
        : header_(std::move(header)), text_(std::move(text)), delimiter_(delimiter),
          content_(std::move(content)) {}

    QStringList header_;
    QString text_;
    CSVDelimiter delimiter_;
    View content_;
};

extern template class CSV<Named>;
extern template class CSV<Enumerated>;

// The largest table file the reader accepts.
inline constexpr qint64 kCSVMaxFileBytes = 32LL * 1024 * 1024;
