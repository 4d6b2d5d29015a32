// Speed of the render core on a generated 12-megapixel photo (4032 x 3024):
// the default chain, every stage on (final and draft) and the preset
// thumbnail batch, each next to the single-threaded one-pass-per-stage
// reference and to the memory-bandwidth floor (decode the photo to float
// and encode it back, on the same threads). Prints the time per render, the
// ratios and the float buffers a render keeps.
//
//   vl_render_bench [--threads=N] [benchmark flags]
//
// --threads limits the worker threads (the global thread pool's maximum).
#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/KestruneCore.h"
#include "render/ParallelBands.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"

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
#include <map>
#include <thread>

namespace {

constexpr int photoWidth = 4032, photoHeight = 3024;

// A photo-like picture: smooth gradients, a horizon, texture and edges.
const QImage& photo()
{
    static const QImage image = [] {
        QImage p(photoWidth, photoHeight, QImage::Format_RGB32);
        for (int y = 0; y < photoHeight; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(p.scanLine(y));
            const double v = double(y) / photoHeight;
            for (int x = 0; x < photoWidth; ++x) {
                const double u = double(x) / photoWidth;
                const double texture = 0.04 * std::sin(x * 0.37) * std::cos(y * 0.23);
                const bool ground = v > 0.55 + 0.05 * std::sin(u * 9);
                double r, g, b;
                if (ground) {
                    r = 0.25 + 0.2 * u + texture;
                    g = 0.35 + 0.15 * v + texture;
                    b = 0.15 + texture;
                } else {
                    r = 0.35 + 0.4 * v;
                    g = 0.55 + 0.25 * v;
                    b = 0.9 - 0.2 * v;
                }
                auto q = [](double c) { return int(std::clamp(c, 0.0, 1.0) * 255 + 0.5); };
                line[x] = qRgb(q(r), q(g), q(b));
            }
        }
        return p;
    }();
    return image;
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

RenderSnapshot snapshot(bool everything, bool draft)
{
    RenderSnapshot s;
    s.photo = photo();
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
        ip.blur = 0.5f;
    }
    return s;
}

RenderContext& context()
{
    static RenderContext c;
    return c;
}

QImage renderFused(const RenderSnapshot& s)
{
    const auto plan = preparePlan(renderChain(s, KernelRegistry::shared()));
    return plan ? context().render(*plan) : QImage();
}

QImage renderSingle(const RenderSnapshot& s)
{
    const auto plan = preparePlan(renderChain(s, KernelRegistry::shared()));
    return plan ? renderReference(*plan) : QImage();
}

void BM_BandwidthFloor(benchmark::State& state)
{
    const QImage& p = photo();
    FloatImage buffer(p.width(), p.height());
    const int bandRows = 16, bands = (p.height() + bandRows - 1) / bandRows;
    // Touch the buffer once so the timed passes see no first-use page faults.
    for (int y = 0; y < p.height(); ++y)
        std::fill(buffer.row(y), buffer.row(y) + buffer.stride(), 0.f);
    for (auto _ : state) {
        QImage out(p.width(), p.height(), QImage::Format_ARGB32_Premultiplied);
        parallelBands(bands, 0, [&](int band, int) {
            for (int y = band * bandRows; y < std::min(p.height(), (band + 1) * bandRows); ++y)
                colour::decodeRow(p.constScanLine(y), buffer.row(y), p.width(), true);
        });
        parallelBands(bands, 0, [&](int band, int) {
            for (int y = band * bandRows; y < std::min(p.height(), (band + 1) * bandRows); ++y)
                colour::encodeRow(buffer.row(y), out.scanLine(y), p.width());
        });
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_DefaultChain(benchmark::State& state)
{
    const RenderSnapshot s = snapshot(false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderFused(s).constBits());
}

void BM_DefaultChainReference(benchmark::State& state)
{
    const RenderSnapshot s = snapshot(false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderSingle(s).constBits());
}

void BM_EveryStage(benchmark::State& state)
{
    const RenderSnapshot s = snapshot(true, state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderFused(s).constBits());
}

void BM_EveryStageReference(benchmark::State& state)
{
    const RenderSnapshot s = snapshot(true, state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderSingle(s).constBits());
}

// One 70-pixel thumbnail per catalogue preset, through the core.
void thumbnails(benchmark::State& state, bool reference)
{
    static const QImage thumb = KestruneCore::squareThumbnail(photo(), 70, 0);
    const auto& presets = OELoadManager::shared().presetTypes;
    for (auto _ : state) {
        for (const auto& preset : presets) {
            ThumbnailSnapshot s;
            s.thumbnail = thumb;
            s.lutImage = KestruneCore::resourceImage(preset->LUTPath, "original.png");
            s.guideImage = guide();
            s.grainImage = KestruneCore::resourceImage(preset->grainPath, "filmGrain4.png");
            s.rgbSplitType = preset->rgbSplitType;
            writePresetValues(*preset, s.ip);
            const auto plan = preparePlan(thumbnailChain(s, KernelRegistry::shared()));
            const QImage out = reference ? renderReference(*plan) : context().render(*plan);
            benchmark::DoNotOptimize(KestruneCore::squareThumbnail(out, 70, 4).constBits());
        }
    }
    state.counters["thumbnails"] = double(presets.size());
}

void BM_ThumbnailBatch(benchmark::State& state) { thumbnails(state, false); }
void BM_ThumbnailBatchReference(benchmark::State& state) { thumbnails(state, true); }

BENCHMARK(BM_BandwidthFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DefaultChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DefaultChainReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EveryStage)->Arg(0)->Arg(1)->ArgName("draft")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EveryStageReference)->Arg(0)->ArgName("draft")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ThumbnailBatch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThumbnailBatchReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console output plus the real time of each run, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    int threads = 0;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--threads=", 10) == 0)
            threads = std::atoi(argv[i] + 10);
        else
            rest.push_back(argv[i]);
    }
    if (threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    QTemporaryDir home;
    qputenv("VISTALOOM_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_BENCH_RESOURCE_DIR);
    OELoadManager::shared().loadData();
    if (resources().image("lut_portra.png").isNull()) {
        std::fprintf(stderr, "resources not found under %s\n", qPrintable(platform::Resources::defaultRoot()));
        return 1;
    }

    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto t = [&](const char* name) {
        const auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    const double floor = t("BM_BandwidthFloor");
    std::printf("\nworkers %d of %u hardware threads; photo %d x %d\n", bandWorkerCount(0),
                std::thread::hardware_concurrency(), photoWidth, photoHeight);
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("default chain:     %.1f ms = %.2f x floor, reference %.2f x slower\n", t("BM_DefaultChain"),
                ratio(t("BM_DefaultChain"), floor), ratio(t("BM_DefaultChainReference"), t("BM_DefaultChain")));
    std::printf("every stage final: %.1f ms = %.2f x floor, reference %.2f x slower\n", t("BM_EveryStage/draft:0"),
                ratio(t("BM_EveryStage/draft:0"), floor),
                ratio(t("BM_EveryStageReference/draft:0"), t("BM_EveryStage/draft:0")));
    std::printf("every stage draft: %.1f ms = %.2f x floor\n", t("BM_EveryStage/draft:1"),
                ratio(t("BM_EveryStage/draft:1"), floor));
    std::printf("thumbnail batch:   %.1f ms, reference %.2f x slower\n", t("BM_ThumbnailBatch"),
                ratio(t("BM_ThumbnailBatchReference"), t("BM_ThumbnailBatch")));
    const double floatCopy = double(photoWidth) * photoHeight * 16;
    std::printf("float buffers kept by the context: %.2f float copies of the photo (plus the 8-bit result)\n",
                double(context().retainedBytes()) / floatCopy);
    benchmark::Shutdown();
    return 0;
}
