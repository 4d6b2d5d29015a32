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

#include <functional>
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

// Hands every row from `firstRow` on (at most `maxRows` of them) to `onRow`.
bool parseRows(const QString& text, const CSVDelimiter& delimiter, int firstRow,
               std::optional<int> maxRows, const std::function<void(const QStringList&)>& onRow,
               CSVParseError* error);
// Hands every data row (after the header row) to `onRow` as a map.
bool parseNamedRows(const QStringList& header, const QString& text, const CSVDelimiter& delimiter,
                    std::optional<int> maxRows,
                    const std::function<void(const QHash<QString, QString>&)>& onRow,
                    CSVParseError* error);

CSVDelimiter guessDelimiter(const QString& text);

// Rows as maps from column name to field.
struct Named {
    QList<QHash<QString, QString>> rows;
    std::optional<QHash<QString, QStringList>> columns;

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
    QList<QStringList> rows;
    std::optional<QList<Column>> columns;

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
