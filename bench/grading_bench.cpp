// The cost of one refresh of the adjustments panel's histogram beside one
// render of the default chain, on 12-megapixel pictures (4032 x 3024): the
// opencv-doc photographs baboon and fruits, scaled up, and a generated one.
// A refresh is what the panel does: the counts of the canvas picture reduced
// to at most 512 pixels on its longer side, and the drawn group at the
// panel's size (each half is also measured alone). The refresh reads the rendered picture, as the panel reads the
// canvas. Every benchmark runs once before it counts; the program prints the
// ratio of the two (target: at most 0.1).
//
//   vl_grading_bench [--photos=DIR] [benchmark flags]
#include "BenchPhotos.h"

#include "render/ParallelBands.h"
#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/histogram/Histogram.h"
#include "render/histogram/HistogramView.h"
#include "render/kernels/KernelRegistry.h"

#include "catalogue/OELoadManager.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace {

std::vector<bench::Photo>& photos()
{
    static std::vector<bench::Photo> list;
    return list;
}

RenderContext& context()
{
    static RenderContext c;
    return c;
}

// The depth guide and blur mask the chain reads, as the render benchmark makes them.
const QImage& guide()
{
    static const QImage image = [] {
        QImage g(1024, 768, QImage::Format_Grayscale8);
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x)
                g.scanLine(y)[x] = uchar((x * 255) / g.width());
        return g;
    }();
    return image;
}

RenderSnapshot defaultSnapshot(const QImage& photo)
{
    RenderSnapshot s;
    s.photo = photo;
    s.lutImage = platform::Services::current().resources().image("lut_portra.png");
    s.guideImage = guide();
    s.blurMaskImage = guide();
    s.hasMaskImage = true;
    return s;
}

RenderPlan plan(const RenderSnapshot& s) { return *preparePlan(renderChain(s, KernelRegistry::shared(), lensBlurStage)); }

template <typename Work>
void timed(benchmark::State& state, Work&& work)
{
    work();
    for (auto _ : state)
        work();
}

void defaultChain(benchmark::State& state, const QImage& photo)
{
    const RenderSnapshot s = defaultSnapshot(photo);
    timed(state, [&] { benchmark::DoNotOptimize(context().render(plan(s)).constBits()); });
}

// The panel's histogram box: 390 x 100 points beside a 450-point sidebar.
const QSize kHistogramBox(390, 100);

void histogramRefresh(benchmark::State& state, const QImage& photo)
{
    const QImage picture = context().render(plan(defaultSnapshot(photo)));
    timed(state, [&] {
        const std::optional<ImageHistogram> counts = sampledHistogram(picture);
        const QImage group = renderHistogramGroup(*counts, kHistogramBox, 0.75, 1.0);
        benchmark::DoNotOptimize(group.constBits());
    });
}

// The two halves of a refresh: counting, and drawing the counts.
void histogramCount(benchmark::State& state, const QImage& photo)
{
    const QImage picture = context().render(plan(defaultSnapshot(photo)));
    timed(state, [&] { benchmark::DoNotOptimize(sampledHistogram(picture)->red.constData()); });
}

void histogramDraw(benchmark::State& state, const QImage& photo)
{
    const ImageHistogram counts = *sampledHistogram(context().render(plan(defaultSnapshot(photo))));
    timed(state, [&] { benchmark::DoNotOptimize(renderHistogramGroup(counts, kHistogramBox, 0.75, 1.0).constBits()); });
}

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    bench::Options options = bench::parseOptions(argc, argv);
    QTemporaryDir home;
    qputenv("VISTALOOM_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_BENCH_RESOURCE_DIR);
    OELoadManager::shared().loadData();
    photos() = bench::realPhotos({"baboon", "fruits"}, options.photoFolder);
    photos().push_back({"generated", bench::generatedPhoto()});

    for (const bench::Photo& photo : photos()) {
        const std::string n = "/" + photo.name;
        benchmark::RegisterBenchmark(("DefaultChain" + n).c_str(), defaultChain, photo.image)
            ->Unit(benchmark::kMillisecond)
            ->MinWarmUpTime(0.2)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("HistogramRefresh" + n).c_str(), histogramRefresh, photo.image)
            ->Unit(benchmark::kMillisecond)
            ->MinWarmUpTime(0.2)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("HistogramCount" + n).c_str(), histogramCount, photo.image)
            ->Unit(benchmark::kMillisecond)
            ->MinWarmUpTime(0.2)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("HistogramDraw" + n).c_str(), histogramDraw, photo.image)
            ->Unit(benchmark::kMillisecond)
            ->MinWarmUpTime(0.2)
            ->UseRealTime();
    }
    int restCount = int(options.rest.size());
    benchmark::Initialize(&restCount, options.rest.data());
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nworkers %d of %u hardware threads; pictures %d x %d\n", bandWorkerCount(0),
                std::thread::hardware_concurrency(), bench::photoWidth, bench::photoHeight);
    for (const bench::Photo& photo : photos()) {
        const double chain = reporter.times["DefaultChain/" + photo.name];
        const double refresh = reporter.times["HistogramRefresh/" + photo.name];
        std::printf("%s: histogram refresh %.2f ms (counting %.2f, drawing %.2f), default chain %.1f ms: %.3f of a "
                    "render (target <= 0.1)\n",
                    photo.name.c_str(), refresh, reporter.times["HistogramCount/" + photo.name],
                    reporter.times["HistogramDraw/" + photo.name], chain, chain > 0 ? refresh / chain : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
