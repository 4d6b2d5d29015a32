// Cost of preparing the stock-photo grid's waterfall layout as the photo
// count grows (three columns, 1024 points wide). The photos take the
// proportions of Debian's opencv-doc sample photographs, mixed with
// generated ones (landscape, portrait, square, panorama). Preparation is one
// pass over the items, so it should grow linearly: the program prints the
// 3,000-to-300 ratio measured in this run (target: at most 12).
#include "BenchPhotos.h"

#include "browse/explore/stockphotos/WaterfallLayout.h"

#include <QImageReader>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

struct Photos : WaterfallLayoutDelegate {
    QList<QSize> sizes;
    QSize photoSize(int item) override { return sizes.at(item % sizes.size()); }
};

QList<QSize> proportions()
{
    QList<QSize> sizes{{4000, 3000}, {3000, 4000}, {3000, 3000}, {5000, 2000}, {2400, 3600}};
    for (const char* name : {"baboon", "HappyFish", "fruits", "building", "aero1", "apple", "orange", "starry_night"}) {
        const QSize size = QImageReader(bench::defaultPhotoFolder + "/" + name + ".jpg").size();
        if (size.isValid())
            sizes.append(size);
        else
            std::fprintf(stderr, "skipping %s (not found; install the opencv-doc package)\n", name);
    }
    return sizes;
}

struct Grid {
    Photos photos;
    WaterfallLayout layout{&photos};
    explicit Grid(int count)
    {
        photos.sizes = proportions();
        layout.setContext(LayoutContext{QSizeF(1024, 768), {}, {count}, nullptr});
    }
};

void prepareLayout(benchmark::State& state)
{
    Grid grid(int(state.range(0)));
    for (auto _ : state) {
        grid.layout.prepare();
        benchmark::DoNotOptimize(grid.layout.contentHeight);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(prepareLayout)->Arg(300)->Arg(3000);

double secondsPerPass(int count)
{
    Grid grid(count);
    for (int warm = 0; warm < 50; ++warm)
        grid.layout.prepare();
    const int passes = std::max(20, 600000 / count);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) {
        grid.layout.prepare();
        benchmark::DoNotOptimize(grid.layout.contentHeight);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double small = secondsPerPass(300);
    const double large = secondsPerPass(3000);
    std::printf("waterfall prepareLayout: 300 photos %.2f us, 3000 photos %.2f us, ratio %.2f (target at most 12)\n",
                small * 1e6, large * 1e6, large / small);
    benchmark::Shutdown();
    return 0;
}
