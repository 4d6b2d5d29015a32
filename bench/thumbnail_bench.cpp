// Speed of the preset thumbnail batch: every catalogue preset drawn as a
// thumbnail of the base photograph, through the render core as the preset
// picker asks for them (snapshots made on this thread, presets rendered side
// by side on the thread pool), next to the single-threaded reference that
// renders one preset after another with the one-pass-per-stage renderer.
//
// Photographs: Debian's opencv-doc samples scaled up to 12 megapixels, and a
// generated picture of the same size. Installing the photograph (which makes
// its small copy) and a first batch happen before any timing starts.
//
//   vl_thumbnail_bench [--threads=N] [benchmark flags]
#include "BenchPhotos.h"

#include "render/KestruneCore.h"
#include "render/ParallelBands.h"
#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/KernelRegistry.h"

#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "model/OEImage.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace {

constexpr int photoWidth = 4032, photoHeight = 3024;
const char* const sampleFolder = "/usr/share/doc/opencv-doc/examples/data/";

struct Photo {
    const char* name;
    QImage image; // null when the sample is not installed
};

QImage generatedPhoto()
{
    QImage p(photoWidth, photoHeight, QImage::Format_RGB32);
    for (int y = 0; y < photoHeight; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(p.scanLine(y));
        const double v = double(y) / photoHeight;
        for (int x = 0; x < photoWidth; ++x) {
            const double u = double(x) / photoWidth;
            const double texture = 0.04 * std::sin(x * 0.37) * std::cos(y * 0.23);
            auto q = [](double c) { return int(std::clamp(c, 0.0, 1.0) * 255 + 0.5); };
            line[x] = qRgb(q(0.3 + 0.4 * v + texture), q(0.5 + 0.2 * u + texture), q(0.8 - 0.3 * v));
        }
    }
    return p;
}

QImage samplePhoto(const char* file)
{
    const QImage decoded(QString::fromLatin1(sampleFolder) + QString::fromLatin1(file));
    if (decoded.isNull())
        return {};
    return decoded.scaled(photoWidth, photoHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

std::vector<Photo>& photos()
{
    static std::vector<Photo> list = {
        {"baboon", samplePhoto("baboon.jpg")},
        {"fruits", samplePhoto("fruits.jpg")},
        {"generated", generatedPhoto()},
    };
    return list;
}

QList<qint64> presetNumbers()
{
    QList<qint64> numbers;
    for (const auto& preset : OELoadManager::shared().presetTypes)
        numbers << preset->presetID;
    return numbers;
}

// A render core holding `photo` as its base photograph.
std::unique_ptr<KestruneCore> coreWith(const QImage& photo)
{
    auto core = std::make_unique<KestruneCore>(KernelRegistry::shared());
    core->context = std::make_shared<RenderContext>();
    core->setImage(std::make_shared<OEImage>(photo));
    return core;
}

// The reference: one preset after another on this thread, each through the
// single-threaded renderer.
void referenceBatch(const KestruneCore& core, const QList<qint64>& numbers)
{
    for (qint64 n : numbers) {
        const auto s = core.thumbnailSnapshot(n);
        const auto plan = s ? preparePlan(thumbnailChain(*s, KernelRegistry::shared())) : std::nullopt;
        const QImage picture = plan ? renderReference(*plan) : QImage();
        benchmark::DoNotOptimize(KestruneCore::squareThumbnail(picture, core.thumbnailSize, 4).constBits());
    }
}

void batch(benchmark::State& state, bool reference)
{
    const Photo& photo = photos()[size_t(state.range(0))];
    if (photo.image.isNull()) {
        state.SkipWithError("sample photograph not installed (opencv-doc)");
        return;
    }
    // Set-up and one untimed batch: the photograph's small copy, the tables
    // and textures are loaded before anything counts.
    const auto core = coreWith(photo.image);
    const QList<qint64> numbers = presetNumbers();
    if (reference)
        referenceBatch(*core, numbers);
    else
        benchmark::DoNotOptimize(core->presetThumbnails(numbers).size());
    for (auto _ : state) {
        if (reference)
            referenceBatch(*core, numbers);
        else
            benchmark::DoNotOptimize(core->presetThumbnails(numbers).size());
    }
    state.SetLabel(photo.name);
    state.counters["thumbnails"] = double(numbers.size());
}

void BM_ThumbnailBatch(benchmark::State& state) { batch(state, false); }
void BM_ThumbnailBatchReference(benchmark::State& state) { batch(state, true); }

BENCHMARK(BM_ThumbnailBatch)->DenseRange(0, 2)->ArgName("photo")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->MinWarmUpTime(0.5);
BENCHMARK(BM_ThumbnailBatchReference)->DenseRange(0, 2)->ArgName("photo")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->MinWarmUpTime(0.5);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred)
                times[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    bench::Options options = bench::parseOptions(argc, argv);
    QCoreApplication app(argc, argv); // the core's main thread is this one
    if (options.threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(options.threads);
    QTemporaryDir home;
    qputenv("VISTALOOM_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_BENCH_RESOURCE_DIR);
    OELoadManager::shared().loadData();
    if (platform::Services::current().resources().image("filterIcon.jpg").isNull()) {
        std::fprintf(stderr, "resources not found under %s\n", qPrintable(platform::Resources::defaultRoot()));
        return 1;
    }

    int restCount = int(options.rest.size());
    benchmark::Initialize(&restCount, options.rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nworkers %d of %u hardware threads; photos %d x %d; %lld presets\n", bandWorkerCount(0),
                std::thread::hardware_concurrency(), photoWidth, photoHeight,
                static_cast<long long>(OELoadManager::shared().presetTypes.size()));
    for (size_t i = 0; i < photos().size(); ++i) {
        const std::string arg = "photo:" + std::to_string(i);
        const double parallel = reporter.times["BM_ThumbnailBatch/" + arg];
        const double single = reporter.times["BM_ThumbnailBatchReference/" + arg];
        if (parallel > 0 && single > 0)
            std::printf("thumbnail batch (%s): %.2f ms, reference %.2f ms = %.2f x slower\n", photos()[i].name,
                        parallel, single, single / parallel);
    }
    benchmark::Shutdown();
    return 0;
}
