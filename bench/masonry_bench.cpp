// Masonry placement cost as the item count grows: fill mode over 4 columns,
// items of varied heights and a few two-column spans. Placement should grow
// linearly; the program prints the 1,000-to-100 ratio measured in this run.
#include "widgets/controls/masonry/MasonryLayout.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

// Sizes depend only on the index and the arguments, so repeated runs place identical items.
QList<QSizeF> items(int count, double lineSize, double spacing)
{
    QList<QSizeF> sizes;
    sizes.reserve(count);
    for (int i = 0; i < count; ++i) {
        const bool wide = i % 7 == 3;
        // A wide item covers two columns and the gap between them, so spacing must match the
        // layout's horizontalSpacing.
        const double width = wide ? 2 * lineSize + spacing : lineSize;
        // Heights stay within 40 to 199; item 5 gets 40 + 185 % 160 = 65.
        sizes.append(QSizeF(width, 40 + (i * 37) % 160));
    }
    return sizes;
}

MasonryLayout layout()
{
    MasonryLayout l;
    l.axis = MasonryAxis::vertical;
    l.size = QSizeF(1200, 800);
    l.horizontalSpacing = 8;
    l.verticalSpacing = 8;
    l.lines = MasonryLines::fixed(4);
    return l;
}

void placeItems(benchmark::State& state)
{
    const MasonryLayout l = layout();
    const QList<QSizeF> sizes = items(int(state.range(0)), l.lineSize(), 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(l.place(MasonryPlacementMode::fill, sizes));
    // Reported as items per second, linear placement shows about the same rate for 100 and 1000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(placeItems)->Arg(100)->Arg(1000);

// Mean wall time of one placement, after 50 untimed passes; building the sizes is not timed.
double secondsPerPass(int count)
{
    const MasonryLayout l = layout();
    const QList<QSizeF> sizes = items(count, l.lineSize(), 8);
    for (int warm = 0; warm < 50; ++warm)
        benchmark::DoNotOptimize(l.place(MasonryPlacementMode::fill, sizes));
    // Both counts time 200,000 placed items: 2000 passes of 100, 200 of 1000. A count above
    // 200,000 would leave zero passes to divide by.
    const int passes = 200000 / count;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i)
        benchmark::DoNotOptimize(l.place(MasonryPlacementMode::fill, sizes));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Measured apart from the registered benchmarks, so a benchmark filter does not affect the
    // ratio. Strictly linear growth gives 10.
    const double small = secondsPerPass(100);
    const double large = secondsPerPass(1000);
    std::printf("masonry placement: 100 items %.2f us, 1000 items %.2f us, ratio %.2f (target at most 12)\n",
                small * 1e6, large * 1e6, large / small);
    benchmark::Shutdown();
    return 0;
}
