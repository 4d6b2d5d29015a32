// Speed of an element's picture render on 2048 x 1024 pictures: real
// photographs (opencv-doc's samples, scaled to fill the frame and cropped
// to the middle) and a generated sky. For each picture, in one run: the
// floor (decode the picture to float and encode it back, on the same
// threads, timed next to each render so both see the same machine), the render with default properties (one colour pass and one
// bitmap render), with blur 0.5 and clarity 1 (a disc blur and an unsharp
// mask), and the same for a sky layer (a sideways motion blur). Every
// benchmark renders once before it counts; the program prints the ratios
// to the floor measured in this run.
//
//   vl_element_bench [--threads=N] [--photos=DIR] [benchmark flags]
#include "BenchPhotos.h"

#include "canvas/element/ElementRendering.h"
#include "model/OEElementProperties.h"
#include "render/ParallelBands.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/ElementColorFilter.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"

#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace {

constexpr int width = 2048, height = 1024;

QImage fillFrame(const QImage& source)
{
    const QImage scaled = source.scaled(width, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - width) / 2, (scaled.height() - height) / 2, width, height)
        .convertToFormat(QImage::Format_RGB32);
}

// A sky: a blue gradient to a pale horizon with soft hashed clouds.
QImage generatedSky()
{
    QImage p(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(p.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double cloud = std::max(0.0, std::sin(u * 11 + std::sin(v * 7) * 2) * std::cos(v * 13 - u * 3));
            const double c = 0.6 * cloud * cloud;
            auto q = [](double value) { return int(std::clamp(value, 0.0, 1.0) * 255 + 0.5); };
            line[x] = qRgb(q(0.25 + 0.5 * v + c), q(0.45 + 0.35 * v + c), q(0.9 - 0.1 * v + c));
        }
    }
    return p;
}

struct Picture {
    std::string name;
    QImage image;
};

std::vector<Picture>& pictures()
{
    static std::vector<Picture> list;
    return list;
}

// One decode-and-encode pass of the picture through float, on the same
// threads as a render: the floor every ratio is taken to.
class FloorPass {
public:
    explicit FloorPass(const QImage& p) : picture_(p), buffer_(p.width(), p.height()),
        out_(p.width(), p.height(), QImage::Format_ARGB32_Premultiplied) {}
    void run()
    {
        const QImage& p = picture_;
        const int bandRows = 16, bands = (p.height() + bandRows - 1) / bandRows;
        parallelBands(bands, 0, [&](int band, int) {
            for (int y = band * bandRows; y < std::min(p.height(), (band + 1) * bandRows); ++y)
                colour::decodeRow(p.constScanLine(y), buffer_.row(y), p.width(), true);
        });
        parallelBands(bands, 0, [&](int band, int) {
            for (int y = band * bandRows; y < std::min(p.height(), (band + 1) * bandRows); ++y)
                colour::encodeRow(buffer_.row(y), out_.scanLine(y), p.width());
        });
        benchmark::DoNotOptimize(out_.constBits());
    }

private:
    QImage picture_;
    FloatImage buffer_;
    QImage out_;
};

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times the floor pass and then the render, so both see the
// same machine; the reported time is the render's, the counter "x floor"
// the ratio of the sums. Warmed up by one untimed round.
void picture(benchmark::State& state, const QImage& p, OEElementProperties ep)
{
    ElementColorFilter colour(KernelRegistry::shared());
    FloorPass floor(p);
    auto render = [&] { benchmark::DoNotOptimize(ElementRendering::renderPicture(p, ep, colour).constBits()); };
    floor.run();
    render();
    double floorTotal = 0, renderTotal = 0;
    for (auto _ : state) {
        floorTotal += seconds([&] { floor.run(); });
        const double t = seconds(render);
        renderTotal += t;
        state.SetIterationTime(t);
    }
    state.counters["floor ms"] = 1e3 * floorTotal / double(state.iterations());
    state.counters["x floor"] = floorTotal > 0 ? renderTotal / floorTotal : 0.0;
}

OEElementProperties blurred(bool sky)
{
    OEElementProperties ep;
    ep.blur = 0.5f;
    ep.clarity = 1.f;
    ep.skyLayer = sky;
    return ep;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            times[r.run_name.function_name] = r.GetAdjustedRealTime();
            floors[r.run_name.function_name] = r.counters.at("floor ms").value;
            ratios[r.run_name.function_name] = r.counters.at("x floor").value;
        }
    }
    std::map<std::string, double> times, floors, ratios;
};

} // namespace

int main(int argc, char** argv)
{
    bench::Options options = bench::parseOptions(argc, argv);
    if (options.threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(options.threads);
    const QString photoFolder = options.photoFolder.isEmpty() ? bench::defaultPhotoFolder : options.photoFolder;
    QTemporaryDir home;
    qputenv("VISTALOOM_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_BENCH_RESOURCE_DIR);

    for (const char* name : {"building", "fruits"}) {
        const QString path = photoFolder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".jpg");
        const QImage image(path);
        if (image.isNull()) {
            std::fprintf(stderr, "skipping %s (not found; install the opencv-doc package)\n", qPrintable(path));
            continue;
        }
        pictures().push_back({name, fillFrame(image)});
    }
    pictures().push_back({"sky", generatedSky()});

    for (const Picture& p : pictures()) {
        const std::string n = "/" + p.name;
        auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseManualTime(); };
        ms(benchmark::RegisterBenchmark(("Default" + n).c_str(), picture, p.image, OEElementProperties()));
        ms(benchmark::RegisterBenchmark(("BlurClarity" + n).c_str(), picture, p.image, blurred(false)));
        ms(benchmark::RegisterBenchmark(("BlurClaritySky" + n).c_str(), picture, p.image, blurred(true)));
    }
    int restCount = int(options.rest.size());
    benchmark::Initialize(&restCount, options.rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nworkers %d of %u hardware threads; pictures %d x %d\n", bandWorkerCount(0),
                std::thread::hardware_concurrency(), width, height);
    auto line = [&](const char* label, const std::string& name, const char* target) {
        if (!reporter.times.count(name))
            return;
        std::printf("  %-24s %7.2f ms = %5.2f x floor of %.2f ms%s\n", label, reporter.times[name],
                    reporter.ratios[name], reporter.floors[name], target);
    };
    for (const Picture& p : pictures()) {
        const std::string n = "/" + p.name;
        std::printf("%s:\n", p.name.c_str());
        line("default properties", "Default" + n, " (target <= 1.5)");
        line("blur 0.5, clarity 1", "BlurClarity" + n, " (target <= 6)");
        line("the same, sky layer", "BlurClaritySky" + n, "");
    }
    benchmark::Shutdown();
    return 0;
}
