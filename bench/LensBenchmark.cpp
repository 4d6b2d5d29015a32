// Speed of the lens-blur stage on a generated 12-megapixel photo (4032 x
// 3024) with a radial blur mask: final (high quality) and draft renders
// through the banded parallel executor, each next to the single-threaded
// reference. Every iteration prepares a new plan, as every render does (the
// reduced copies are built per render).
//
//   vl_lens_bench [--threads=N] [--blur=B] [benchmark flags]
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/ParallelBands.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/LensKernels.h"

#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace {

constexpr int photoWidth = 4032, photoHeight = 3024;
float blurAmount = 0.5f;

// A photo-like picture with small bright lights (so highlights open up).
const QImage& photo()
{
    static const QImage image = [] {
        QImage p(photoWidth, photoHeight, QImage::Format_RGB32);
        for (int y = 0; y < photoHeight; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(p.scanLine(y));
            for (int x = 0; x < photoWidth; ++x) {
                const double u = double(x) / photoWidth, v = double(y) / photoHeight;
                const double t = 0.05 * std::sin(x * 0.31) * std::cos(y * 0.17);
                const bool light = (x % 97) < 3 && (y % 89) < 3;
                auto q = [](double c) { return int(std::clamp(c, 0.0, 1.0) * 255 + 0.5); };
                line[x] = light ? qRgb(255, 250, 230) : qRgb(q(0.3 + 0.4 * u + t), q(0.4 + 0.3 * v + t), q(0.5 - 0.2 * u + t));
            }
        }
        return p;
    }();
    return image;
}

// White (blurred) away from a sharp middle.
const QImage& radialMask()
{
    static const QImage image = [] {
        QImage m(512, 512, QImage::Format_Grayscale8);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) {
                const double r = std::hypot(x - 255.5, y - 255.5) / 256.0;
                m.scanLine(y)[x] = uchar(std::clamp((r - 0.15) / 0.35, 0.0, 1.0) * 255);
            }
        return m;
    }();
    return image;
}

const KernelRegistry& library()
{
    static const KernelRegistry registry = [] {
        KernelRegistry r;
        registerCoreKernels(r);
        registerLensKernels(r);
        return r;
    }();
    return registry;
}

RenderPlan lensPlan(bool draft)
{
    LensFilter lens(library());
    lens.inputImage = KernelImage::fromImage(photo());
    lens.depthImage = KernelImage::fromImage(radialMask());
    lens.renderQuality = RenderQuality::high;
    lens.draftMode = draft;
    lens.ip.blur = blurAmount;
    lens.ip.apertureSides = 6;
    lens.ip.rimBoost = 0.2f;
    return *preparePlan(lens.outputImage());
}

RenderContext& context()
{
    static RenderContext c;
    return c;
}

void BM_Lens(benchmark::State& state)
{
    const bool draft = state.range(0) != 0;
    for (auto _ : state) {
        const RenderPlan plan = lensPlan(draft);
        benchmark::DoNotOptimize(context().render(plan));
    }
}

void BM_LensReference(benchmark::State& state)
{
    const bool draft = state.range(0) != 0;
    for (auto _ : state) {
        const RenderPlan plan = lensPlan(draft);
        benchmark::DoNotOptimize(renderReference(plan));
    }
}

BENCHMARK(BM_Lens)->Arg(0)->Arg(1)->ArgName("draft")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LensReference)->Arg(0)->Arg(1)->ArgName("draft")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Keeps each run's time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    int threads = 0;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--threads=", 10) == 0)
            threads = std::atoi(argv[i] + 10);
        else if (std::strncmp(argv[i], "--blur=", 7) == 0)
            blurAmount = float(std::atof(argv[i] + 7));
        else
            rest.push_back(argv[i]);
    }
    if (threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    QTemporaryDir home;
    qputenv("VISTALOOM_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_BENCH_RESOURCE_DIR);
    if (platform::Services::current().resources().image("blankMask.png").isNull()) {
        std::fprintf(stderr, "resources not found under %s\n", qPrintable(platform::Resources::defaultRoot()));
        return 1;
    }
    photo();
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const char* name) { return reporter.times.count(name) ? reporter.times[name] : 0.0; };
    std::printf("\nworkers %d of %u hardware threads; photo %d x %d; blur %.2f (largest radius %.0f px)\n",
                bandWorkerCount(0), std::thread::hardware_concurrency(), photoWidth, photoHeight, blurAmount,
                double(blurAmount) * 0.03 * photoWidth);
    for (const char* variant : {"0", "1"}) {
        const std::string parallel = std::string("BM_Lens/draft:") + variant;
        const std::string reference = std::string("BM_LensReference/draft:") + variant + "/iterations:2/real_time";
        const double p = t((parallel + "/real_time").c_str()), r = t(reference.c_str());
        std::printf("lens %s: %.1f ms, single-threaded reference %.1f ms (%.2f x)\n",
                    variant[0] == '1' ? "draft" : "final", p, r, p > 0 ? r / p : 0.0);
    }
    return 0;
}
