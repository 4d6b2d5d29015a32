// Speed of the render core on 12-megapixel pictures (4032 x 3024): real
// photographs (opencv-doc's baboon and fruits, scaled up) and a generated
// smooth picture. For each picture, in one run: the memory-bandwidth floor
// (decode the photo to float and encode it back, on the same threads), the
// default chain, every stage including the lens blur (final and draft), and
// the default chain's single-threaded reference; then the preset thumbnail
// batch. Every benchmark renders once before it counts. Each run reports
// its minor page faults per render (buffers reused between renders fault
// nothing new), and the program prints the ratios to the floor and the
// peak memory of one every-stage render in float copies of the photo.
//
//   vl_render_bench [--threads=N] [--photos=DIR] [--no-peak] [--stages] [benchmark flags]
//
// --threads limits the worker threads (the global thread pool's maximum);
// --photos reads the sample photographs from DIR instead of opencv-doc's;
// --no-peak leaves out the peak-memory renders (for profiling one benchmark);
// --stages first prints, for each photo, the CPU time of every stage of the
// every-stage chain run alone on one thread, next to the whole render's.
#include "BenchPhotos.h"

#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/KestruneCore.h"
#include "render/ParallelBands.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/WorkspaceKernel.h"

#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <utility>
#include <map>
#include <thread>

namespace {

using bench::photoWidth;
using bench::photoHeight;

using bench::generatedPhoto;

std::vector<bench::Photo>& photos()
{
    static std::vector<bench::Photo> list;
    return list;
}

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

platform::Resources& resources() { return platform::Services::current().resources(); }

RenderSnapshot snapshot(const QImage& photo, bool everything, bool draft)
{
    RenderSnapshot s;
    s.photo = photo;
    s.lutImage = resources().image("lut_portra.png");
    s.guideImage = guide();
    s.blurMaskImage = guide();
    s.hasMaskImage = true;
    s.draft = draft;
    if (everything) {
        OEImageProperties& ip = s.ip;
        ip.exposure = 0.2f, ip.contrast = 1.1f, ip.gamma = 0.9f, ip.saturation = 1.2f, ip.hueShift = 0.02f;
        ip.vignette = 0.3f, ip.scanLines = 0.1f, ip.rgbSplit = 0.05f, ip.negative = 0.1f;
        ip.edgeGlare = 0.2f, ip.backgroundIntensity = 0.8f, ip.topGradient = 0.5f;
        ip.filmGrain = 0.2f, ip.temperature = 0.3f, ip.tint = 0.1f, ip.vibrance = 0.4f;
        ip.tonecurve_inputPoint1 = 0.3f, ip.facebalance_inputWarmth = 0.7f;
        ip.highlights = 0.7f, ip.shadows = 0.3f, ip.clarity = 0.5f;
        ip.blur = 0.5f, ip.apertureSides = 6, ip.rimBoost = 0.2f, ip.blurHighlights = 0.5f;
    }
    return s;
}

RenderContext& context()
{
    static RenderContext c;
    return c;
}

// The chain as the render core plans it, lens stage included.
RenderPlan plan(const RenderSnapshot& s)
{
    return *preparePlan(renderChain(s, KernelRegistry::shared(), lensBlurStage));
}

// Runs `render` once untimed, then the timed loop, and reports the minor
// page faults per timed render.
template <typename Render>
void timed(benchmark::State& state, Render&& render)
{
    render();
    const long faults = bench::minorFaults();
    for (auto _ : state)
        render();
    state.counters["faults/render"] = double(bench::minorFaults() - faults) / double(state.iterations());
}

void floorPass(benchmark::State& state, const QImage& p)
{
    FloatImage buffer(p.width(), p.height());
    QImage out(p.width(), p.height(), QImage::Format_ARGB32_Premultiplied);
    const int bandRows = 16, bands = (p.height() + bandRows - 1) / bandRows;
    timed(state, [&] {
        parallelBands(bands, 0, [&](int band, int) {
            for (int y = band * bandRows; y < std::min(p.height(), (band + 1) * bandRows); ++y)
                colour::decodeRow(p.constScanLine(y), buffer.row(y), p.width(), true);
        });
        parallelBands(bands, 0, [&](int band, int) {
            for (int y = band * bandRows; y < std::min(p.height(), (band + 1) * bandRows); ++y)
                colour::encodeRow(buffer.row(y), out.scanLine(y), p.width());
        });
        benchmark::DoNotOptimize(out.constBits());
    });
}

void chain(benchmark::State& state, const QImage& p, bool everything, bool draft)
{
    const RenderSnapshot s = snapshot(p, everything, draft);
    timed(state, [&] { benchmark::DoNotOptimize(context().render(plan(s)).constBits()); });
}

void chainReference(benchmark::State& state, const QImage& p)
{
    const RenderSnapshot s = snapshot(p, false, false);
    timed(state, [&] { benchmark::DoNotOptimize(renderReference(plan(s)).constBits()); });
}

// One 70-pixel thumbnail per catalogue preset, made as the editor makes
// them: the snapshots taken, then the presets rendered side by side. The
// reference renders them one after another, each single-threaded.
void thumbnails(benchmark::State& state, bool reference)
{
    static const QImage thumb = KestruneCore::squareThumbnail(photos().front().image, 70, 0);
    static const auto shared = std::make_shared<RenderContext>();
    const auto& presets = OELoadManager::shared().presetTypes;
    timed(state, [&] {
        std::vector<ThumbnailSnapshot> snapshots;
        for (const auto& preset : presets) {
            ThumbnailSnapshot s;
            s.thumbnail = thumb;
            s.lutImage = KestruneCore::resourceImage(preset->LUTPath, "original.png");
            s.guideImage = guide();
            s.grainImage = KestruneCore::resourceImage(preset->grainPath, "filmGrain4.png");
            s.rgbSplitType = preset->rgbSplitType;
            s.context = shared;
            writePresetValues(*preset, s.ip);
            snapshots.push_back(std::move(s));
        }
        if (!reference) {
            const auto pictures = KestruneCore::renderThumbnailSnapshots(snapshots, 70, KernelRegistry::shared());
            benchmark::DoNotOptimize(pictures.data());
            return;
        }
        for (const ThumbnailSnapshot& s : snapshots) {
            const QImage out = renderReference(*preparePlan(thumbnailChain(s, KernelRegistry::shared())));
            benchmark::DoNotOptimize(KestruneCore::squareThumbnail(out, 70, 4).constBits());
        }
    });
    state.counters["thumbnails"] = double(presets.size());
}

// The least CPU time of the calling thread, in milliseconds, of `work` run
// `runs` times.
template <typename Work>
double leastThreadCpu(int runs, Work&& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        timespec t0{}, t1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
        work();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
        best = std::min(best, 1e3 * double(t1.tv_sec - t0.tv_sec) + 1e-6 * double(t1.tv_nsec - t0.tv_nsec));
    }
    return best;
}

// The CPU time of each stage of the every-stage chain on `photo`, run alone
// on one thread over the whole picture (neighbourhood stages in bands, as
// the executor runs them), and of the
// decode and encode around them; then the whole render on the worker
// threads, whose CPU time beyond the sum is the executor's own share. A
// stage that splits its own set-up among the threads of a render (the lens
// blur) can cost a different amount alone on one thread.
void printStageBreakdown(const bench::Photo& photo)
{
    const RenderPlan full = plan(snapshot(photo.image, true, false));
    const QImage source = executorSource(full.source);
    const int width = source.width(), height = source.height();
    const bool opaque = source.format() == QImage::Format_RGB32;
    FloatImage current(width, height), next(width, height);
    std::vector<float> scratch;
    for (int y = 0; y < height; ++y) // both buffers paged in before anything is timed
        colour::decodeRow(source.constScanLine(y), next.row(y), width, opaque);
    std::printf("%s: CPU ms of each stage alone on one thread (least of 3 runs; 1 for stages over 300 ms)\n",
                photo.name.c_str());
    double sum = leastThreadCpu(3, [&] {
        for (int y = 0; y < height; ++y)
            colour::decodeRow(source.constScanLine(y), current.row(y), width, opaque);
    });
    const double decode = sum;
    std::printf("  %-26s %9.1f\n", "decode", decode);
    bool first = true, decodesItself = false;
    double lens = 0.0;
    for (const PlannedStage& stage : full.stages) {
        if (stage.prepared->isIdentity()) {
            std::printf("  %-26s %9s\n", qPrintable(stage.name), "identity");
            continue;
        }
        const PreparedKernel& k = *stage.prepared;
        const bool fromSource = first && k.readsSourceRows();
        // Bands of the executor's least height for the kernel.
        const int bandRows = std::max({1, 65536 / width, 8 * k.border()});
        // A kernel that builds state of its own during a pass runs its bands
        // through one pass, as the executor does.
        const WorkspaceKernel* workspace = k.workspaceKernel();
        auto run = [&] {
            if (workspace) {
                const auto pass = workspace->lendWorkspace(current, nullptr, 0);
                for (int y0 = 0; y0 < height; y0 += bandRows)
                    pass->processBand(next.row(y0), next.stride(), y0, std::min(height, y0 + bandRows), scratch);
            } else if (stage.kernel->kind == KernelKind::neighbourhood)
                for (int y0 = 0; y0 < height; y0 += bandRows)
                    k.processBand(current, next.row(y0), next.stride(), y0, std::min(height, y0 + bandRows),
                                  scratch);
            else if (fromSource)
                for (int y = 0; y < height; ++y)
                    k.processSourceRow(source.constScanLine(y), next.row(y), width, y, opaque);
            else
                for (int y = 0; y < height; ++y)
                    k.processRow(current.row(y), next.row(y), width, y);
        };
        double ms = leastThreadCpu(1, run);
        if (ms < 300)
            ms = std::min(ms, leastThreadCpu(2, run));
        std::printf("  %-26s %9.1f%s\n", qPrintable(stage.name), ms, fromSource ? "  (decodes itself)" : "");
        sum += ms;
        decodesItself = decodesItself || fromSource;
        if (stage.name == QLatin1String(LensFilter::functionName))
            lens += ms;
        std::swap(current, next);
        first = false;
    }
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    const double encode = leastThreadCpu(3, [&] {
        for (int y = 0; y < height; ++y)
            colour::encodeRow(current.row(y), out.scanLine(y), width);
    });
    std::printf("  %-26s %9.1f\n", "encode", encode);
    sum += encode;
    benchmark::DoNotOptimize(context().render(full).constBits());
    double cpu = 1e30;
    for (int i = 0; i < 3; ++i) {
        timespec t0{}, t1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
        benchmark::DoNotOptimize(context().render(full).constBits());
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
        cpu = std::min(cpu, 1e3 * double(t1.tv_sec - t0.tv_sec) + 1e-6 * double(t1.tv_nsec - t0.tv_nsec));
    }
    std::printf("  %-26s %9.1f\n  %-26s %9.1f (least of 3)\n  %-26s %+9.1f\n", "sum", sum,
                "whole render, CPU", cpu, "executor and threads", cpu - sum);
    // What the stages other than the lens blur cost on their own, against
    // the floor's own work (decode and encode on one thread): the least the
    // every-stage render could come to with a lens blur that cost nothing.
    const double others = sum - lens - (decodesItself ? decode : 0.0);
    std::printf("  %-26s %9.1f = %.2f x decode and encode\n", "all but the lens blur", others,
                others / (decode + encode));    std::fflush(stdout);
}

void registerBenchmarks()
{
    for (const bench::Photo& photo : photos()) {
        const QImage& p = photo.image;
        const std::string n = "/" + photo.name;
        auto ms = [](benchmark::internal::Benchmark* b) {
            b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
        };
        ms(benchmark::RegisterBenchmark(("Floor" + n).c_str(), floorPass, p));
        ms(benchmark::RegisterBenchmark(("DefaultChain" + n).c_str(), chain, p, false, false));
        ms(benchmark::RegisterBenchmark(("EveryStage" + n).c_str(), chain, p, true, false));
        ms(benchmark::RegisterBenchmark(("EveryStageDraft" + n).c_str(), chain, p, true, true));
        ms(benchmark::RegisterBenchmark(("DefaultChainReference" + n).c_str(), chainReference, p)->Iterations(2));
    }
    benchmark::RegisterBenchmark("ThumbnailBatch", thumbnails, false)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ThumbnailBatchReference", thumbnails, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// Console output plus the real time and counters of each run, for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // With --benchmark_repetitions the summary takes the median (the
            // mean, deviation and variation would overwrite it).
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            times[r.run_name.function_name] = r.GetAdjustedRealTime();
            cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
            const auto f = r.counters.find("faults/render");
            if (f != r.counters.end())
                faults[r.run_name.function_name] = f->second.value;
        }
    }
    std::map<std::string, double> times, cpu, faults;
};

} // namespace

int main(int argc, char** argv)
{
    bench::Options options = bench::parseOptions(argc, argv);
    const bool measurePeak = !options.take("--no-peak");
    const bool stageBreakdown = bool(options.take("--stages"));
    if (options.threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(options.threads);
    QTemporaryDir home;
    qputenv("VISTALOOM_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_BENCH_RESOURCE_DIR);
    OELoadManager::shared().loadData();
    if (resources().image("lut_portra.png").isNull()) {
        std::fprintf(stderr, "resources not found under %s\n", qPrintable(platform::Resources::defaultRoot()));
        return 1;
    }
    photos() = bench::realPhotos({"baboon", "fruits"}, options.photoFolder);
    photos().push_back({"generated", generatedPhoto()});

    // Peak memory of one every-stage render with a context of its own, so
    // its buffers are allocated inside the measurement; the photo is
    // already decoded (8-bit) before it starts.
    std::map<std::string, long long> peaks;
    for (const bench::Photo& photo : measurePeak ? photos() : std::vector<bench::Photo>{}) {
        const RenderSnapshot s = snapshot(photo.image, true, false);
        peaks[photo.name] = bench::peakGrowth([&] {
            RenderContext own;
            benchmark::DoNotOptimize(own.render(plan(s)).constBits());
        });
    }

    if (stageBreakdown)
        for (const bench::Photo& photo : photos())
            printStageBreakdown(photo);

    registerBenchmarks();
    int restCount = int(options.rest.size());
    benchmark::Initialize(&restCount, options.rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto t = [&](const std::string& name) {
        const auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    const double floatCopy = double(photoWidth) * photoHeight * 16;
    std::printf("\nworkers %d of %u hardware threads; photos %d x %d\n", bandWorkerCount(0),
                std::thread::hardware_concurrency(), photoWidth, photoHeight);
    // Ratios in wall-clock time (what the targets name) and in the CPU time of
    // every thread of the process: on a machine busy with other work the
    // second is the steadier figure.
    auto c = [&](const std::string& name) {
        const auto it = reporter.cpu.find(name);
        return it == reporter.cpu.end() ? 0.0 : it->second;
    };
    for (const bench::Photo& photo : photos()) {
        const std::string n = "/" + photo.name;
        const double floor = t("Floor" + n), floorCpu = c("Floor" + n);
        std::printf("%s: floor %.1f ms (%.1f ms CPU)\n", photo.name.c_str(), floor, floorCpu);
        std::printf("  default chain      %7.1f ms = %5.2f x floor (target <= 2; CPU %5.2f x), reference %.2f x "
                    "slower, %.0f page faults/render\n",
                    t("DefaultChain" + n), ratio(t("DefaultChain" + n), floor), ratio(c("DefaultChain" + n), floorCpu),
                    ratio(t("DefaultChainReference" + n), t("DefaultChain" + n)), reporter.faults["DefaultChain" + n]);
        std::printf("  every stage final  %7.1f ms = %5.2f x floor (target <= 10; CPU %5.2f x), %.0f page faults/render\n",
                    t("EveryStage" + n), ratio(t("EveryStage" + n), floor), ratio(c("EveryStage" + n), floorCpu),
                    reporter.faults["EveryStage" + n]);
        std::printf("  every stage draft  %7.1f ms = %5.2f x floor (CPU %5.2f x), %.0f page faults/render\n",
                    t("EveryStageDraft" + n), ratio(t("EveryStageDraft" + n), floor),
                    ratio(c("EveryStageDraft" + n), floorCpu), reporter.faults["EveryStageDraft" + n]);
        const auto peak = peaks.count(photo.name) ? peaks[photo.name] : -1;
        if (peak >= 0)
            std::printf("  peak of one every-stage render: %.0f MB = %.2f float copies of the photo beyond the "
                        "decoded photo (target <= 2.5)\n",
                        double(peak) / 1e6, double(peak) / floatCopy);
    }
    std::printf("thumbnail batch:   %.1f ms, reference %.2f x slower\n", t("ThumbnailBatch"),
                ratio(t("ThumbnailBatchReference"), t("ThumbnailBatch")));
    std::printf("float buffers kept by the context: %.2f float copies of the photo\n",
                double(context().retainedBytes()) / floatCopy);
    benchmark::Shutdown();
    return 0;
}
