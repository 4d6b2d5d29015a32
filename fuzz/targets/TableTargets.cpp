// The delimited-text reader, with rows as maps (Named) and as lists
// (Enumerated). The first input byte picks the options, the rest is the text:
//     bits 0-1  delimiter: comma, semicolon, tab, guessed from the text
//     bit 2     with columns
//     bit 3     a row limit, taken from the second byte
// A table that was read is written again and reads back with as many rows.
#include "targets/Targets.h"

#include "FuzzTargets.h"
#include "catalogue/CSV.h"

namespace fuzz {

namespace {

template <class View>
void readTable(const QByteArray& input)
{
    if (input.isEmpty())
        return;
    const uchar options = uchar(input[0]);
    qsizetype start = 1;
    std::optional<int> maxRows;
    if ((options & 8) && input.size() > 1) {
        maxRows = uchar(input[1]);
        start = 2;
    }
    const QString text = QString::fromUtf8(input.mid(start));
    const bool withColumns = options & 4;
    std::optional<CSV<View>> table;
    switch (options & 3) {
    case 0: table = CSV<View>::fromString(text, CSVDelimiter::comma(), withColumns, maxRows); break;
    case 1: table = CSV<View>::fromString(text, CSVDelimiter::semicolon(), withColumns, maxRows); break;
    case 2: table = CSV<View>::fromString(text, CSVDelimiter::tab(), withColumns, maxRows); break;
    default: table = CSV<View>::fromString(text, withColumns); break;
    }
    if (!table)
        return;
    const QString written = table->serializedText();
    (void)table->serializedData(QStringConverter::Utf8);
    const auto again = CSV<View>::fromString(written, table->delimiter(), withColumns, std::nullopt);
    require(again.has_value(), "a table that was read cannot be read again once written");
    require(again->rows().size() == table->rows().size(), "a table reads back with another number of rows");
}

} // namespace

void runCSVNamed(const QByteArray& input) { readTable<Named>(input); }
void runCSVEnumerated(const QByteArray& input) { readTable<Enumerated>(input); }

QList<QByteArray> seedsCSV()
{
    QList<QByteArray> seeds;
    const QString tsv = QStringLiteral("id\tname\tprompt\n1\tSunset\t\"warm, \"\"golden\"\" light\"\n2\tSnow\tcold\n");
    const QString csv = QStringLiteral("a,b,c\r\n1,2,3\r\n\"x\ny\",,z\r\n");
    if (const auto table = CSV<Named>::fromString(tsv, CSVDelimiter::tab()))
        seeds.append(char(2 | 4) + table->serializedText().toUtf8());
    if (const auto table = CSV<Enumerated>::fromString(csv, CSVDelimiter::comma()))
        seeds.append(char(0 | 4) + table->serializedText().toUtf8());
    seeds.append(char(1 | 8) + QByteArray("\x02") + QByteArray("h1;h2\nv1;v2\nv3;v4\nv5;v6\n"));
    seeds.append(char(3) + QByteArray("x|y\n1|2\n"));
    return seeds;
}

} // namespace fuzz
