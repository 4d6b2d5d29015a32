// The delimited-text reader at two sizes of each table shape, so the time per
// byte can be compared in one run: reading must stay linear in the text.
//
// Shapes:
//  - wide: one long data row (half the text is delimiters) followed by many
//    one-field rows; a reader that pads every row to the longest, or indexes
//    the header per row, turns this into a square of the text's size.
//  - wideHeader: the same with the long row as the header (the named view).
//  - catalogue: the shipped style table's data rows repeated to the size.
//
// Each case reads its table once untimed before it counts (warm-up), and
// reports "ns/byte" of thread CPU time; the final lines print the
// large-to-small CPU time ratio per shape next to the size ratio.
#include "catalogue/CSV.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <ctime>

#include <malloc.h>
#include <map>
#include <string>

namespace {

constexpr int kSmall = 1 << 17;  // 128 KB of text
constexpr int kLarge = 1 << 19;  // 512 KB: four times as much

QString wideTable(int bytes, bool wideHeader)
{
    QString text;
    text.reserve(bytes + 16);
    if (!wideHeader)
        text += QStringLiteral("h\n");
    // Half of the text: one row of empty fields.
    text += QString(bytes / 2, u',');
    text += u'\n';
    while (text.size() < bytes)
        text += QStringLiteral("a\n");
    return text;
}

QString catalogueTable(int bytes)
{
    QFile file(QStringLiteral(VISTALOOM_BENCH_TABLE_DIR "/style_types_data.txt"));
    QString source;
    if (file.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(file.readAll());
    if (source.isEmpty())
        source = QStringLiteral("id\tname\tprompt\n1\tInk\tblack ink drawing, fine lines\n");
    const qsizetype firstBreak = source.indexOf(u'\n');
    const QString header = source.left(firstBreak + 1);
    QString rows = source.mid(firstBreak + 1);
    if (!rows.endsWith(u'\n'))
        rows += u'\n';
    QString text = header;
    while (text.size() < bytes)
        text += rows;
    return text.left(bytes);
}

enum Shape { wide = 0, wideHeader = 1, catalogue = 2 };
const char* kShapeNames[] = {"wide", "wideHeader", "catalogue"};

QString tableFor(int shape, int bytes)
{
    switch (shape) {
    case wide:
        return wideTable(bytes, false);
    case wideHeader:
        return wideTable(bytes, true);
    default:
        return catalogueTable(bytes);
    }
}

CSVDelimiter delimiterFor(int shape) { return shape == catalogue ? CSVDelimiter::tab() : CSVDelimiter::comma(); }

// Mean seconds per read, by view, shape and size: for the ratio lines.
std::map<std::string, double>& means()
{
    static std::map<std::string, double> m;
    return m;
}

template <class View>
void readTable(benchmark::State& state, const char* view)
{
    const int shape = int(state.range(0));
    const int bytes = int(state.range(1));
    const QString text = tableFor(shape, bytes);
    const CSVDelimiter delimiter = delimiterFor(shape);
    // Warm-up: one untimed read.
    benchmark::DoNotOptimize(CSV<View>::fromString(text, delimiter, true));
    // Thread CPU time: the ratio stays meaningful on a busy machine.
    const auto cpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    double total = 0;
    std::int64_t reads = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        auto table = CSV<View>::fromString(text, delimiter, true);
        benchmark::DoNotOptimize(table);
        if (!table)
            state.SkipWithError("the table did not read");
        total += cpuSeconds() - start;
        ++reads;
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
    if (reads > 0) {
        state.counters["ns/byte"] = total / double(reads) / double(text.size()) * 1e9;
        means()[std::string(view) + "/" + kShapeNames[shape] + "/" + std::to_string(bytes)] = total / double(reads);
    }
}

void BM_Named(benchmark::State& state) { readTable<Named>(state, "named"); }
void BM_Enumerated(benchmark::State& state) { readTable<Enumerated>(state, "enumerated"); }

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"shape", "bytes"});
    for (int shape : {wide, wideHeader, catalogue})
        for (int bytes : {kSmall, kLarge})
            b->Args({shape, bytes});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Named)->Apply(sizes);
BENCHMARK(BM_Enumerated)->Apply(sizes);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Keep freed memory in the process: otherwise the allocator hands large
    // blocks back and maps them again on every read, and the page faults of a
    // busy machine, not the reader, decide the times.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nlarge/small time ratio (size ratio %.1f):\n", double(kLarge) / kSmall);
    for (const char* view : {"named", "enumerated"}) {
        for (const char* shape : kShapeNames) {
            const std::string key = std::string(view) + "/" + shape + "/";
            const auto small = means().find(key + std::to_string(kSmall));
            const auto large = means().find(key + std::to_string(kLarge));
            if (small != means().end() && large != means().end() && small->second > 0)
                std::printf("  %-10s %-10s %.2f\n", view, shape, large->second / small->second);
        }
    }
    return 0;
}
