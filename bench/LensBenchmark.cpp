// Speed of the lens-blur stage on 12-megapixel pictures (4032 x 3024): real
// photographs (opencv-doc's baboon and fruits, scaled up) and a generated
// picture with small bright lights, under a radial blur mask. Final (high
// quality) and draft renders through the banded parallel executor, each
// next to the single-threaded reference (the full-size gather the tests
// hold the fast path to). Every iteration prepares a new plan, as every
// render does; every benchmark renders once before it counts and reports
// its minor page faults per render. The fast path's time is also given in
// the CPU time of every thread of the process, the steadier figure on a
// machine busy with other work.
//
//   vl_lens_bench [--threads=N] [--blur=B] [--photos=DIR] [benchmark flags]
#include "BenchPhotos.h"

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

using bench::photoWidth;
using bench::photoHeight;
float blurAmount = 0.5f;

// A photo-like picture with small bright lights (so highlights open up).
QImage generatedPhoto()
{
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
}

std::vector<bench::Photo>& photos()
{
    static std::vector<bench::Photo> list;
    return list;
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

RenderPlan lensPlan(const QImage& photo, bool draft)
{
    LensFilter lens(KernelRegistry::shared());
    lens.inputImage = KernelImage::fromImage(photo);
    lens.depthImage = KernelImage::fromImage(radialMask());
    lens.renderQuality = RenderQuality::high;
    lens.draftMode = draft;
    lens.ip.blur = blurAmount;
    lens.ip.apertureSides = 6;
    lens.ip.rimBoost = 0.2f;
    lens.ip.blurHighlights = 0.5f;
    return *preparePlan(lens.outputImage());
}

RenderContext& context()
{
    static RenderContext c;
    return c;
}

// Renders once untimed, then the timed loop; reports minor page faults
// per timed render.
template <typename Render>
void timed(benchmark::State& state, Render&& render)
{
    render();
    const long faults = bench::minorFaults();
    for (auto _ : state)
        render();
    state.counters["faults/render"] = double(bench::minorFaults() - faults) / double(state.iterations());
}

void lens(benchmark::State& state, const QImage& photo, bool draft)
{
    timed(state, [&] { benchmark::DoNotOptimize(context().render(lensPlan(photo, draft)).constBits()); });
}

void lensReference(benchmark::State& state, const QImage& photo, bool draft)
{
    timed(state, [&] { benchmark::DoNotOptimize(renderReference(lensPlan(photo, draft)).constBits()); });
}

void registerBenchmarks()
{
    for (const bench::Photo& photo : photos()) {
        for (const bool draft : {false, true}) {
            const std::string n = std::string(draft ? "Draft/" : "/") + photo.name;
            benchmark::RegisterBenchmark(("Lens" + n).c_str(), lens, photo.image, draft)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MeasureProcessCPUTime();
            benchmark::RegisterBenchmark(("LensReference" + n).c_str(), lensReference, photo.image, draft)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
        }
    }
}

// Keeps each run's time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times, cpu;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
            cpu[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    bench::Options options = bench::parseOptions(argc, argv);
    if (const std::optional<std::string> blur = options.take("--blur="))
        blurAmount = float(std::atof(blur->c_str()));
    if (options.threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(options.threads);
    QTemporaryDir home;
    qputenv("VISTALOOM_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_BENCH_RESOURCE_DIR);
    if (platform::Services::current().resources().image("blankMask.png").isNull()) {
        std::fprintf(stderr, "resources not found under %s\n", qPrintable(platform::Resources::defaultRoot()));
        return 1;
    }
    photos() = bench::realPhotos({"baboon", "fruits"}, options.photoFolder);
    photos().push_back({"generated", generatedPhoto()});
    registerBenchmarks();
    int restCount = int(options.rest.size());
    benchmark::Initialize(&restCount, options.rest.data());
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const std::string& name) { return reporter.times.count(name) ? reporter.times[name] : 0.0; };
    std::printf("\nworkers %d of %u hardware threads; photos %d x %d; blur %.2f (largest radius %.0f px)\n",
                bandWorkerCount(0), std::thread::hardware_concurrency(), photoWidth, photoHeight, blurAmount,
                double(blurAmount) * 0.03 * photoWidth);
    for (const bench::Photo& photo : photos())
        for (const char* variant : {"/", "Draft/"}) {
            const double p = t("Lens" + std::string(variant) + photo.name);
            const double r = t("LensReference" + std::string(variant) + photo.name);
            const double cpu = reporter.cpu.count("Lens" + std::string(variant) + photo.name)
                                   ? reporter.cpu["Lens" + std::string(variant) + photo.name]
                                   : 0.0;
            std::printf("%-10s lens %s: %8.1f ms (%.1f ms CPU of every thread), single-threaded reference %9.1f ms "
                        "(%.2f x faster)\n",
                        photo.name.c_str(), variant[0] == 'D' ? "draft" : "final", p, cpu, r, p > 0 ? r / p : 0.0);
        }
    return 0;
}
