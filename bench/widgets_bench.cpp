// One frame of each waiting animation, computed and painted into a
// 1500 x 1200 picture (the popup size the AI screens show them in), against
// the tick interval it has to fit in: 0.05 s for the dot galaxy, 0.03 s for
// the word sphere. Successive iterations step the clock by one tick, as the
// running view does. The program prints each frame's share of its tick
// measured in this run; the target is at most 10 %.
#include "widgets/controls/DotGalaxy.h"
#include "widgets/controls/WordSphere.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int frameWidth = 1500, frameHeight = 1200;
constexpr double startTime = 819'000'000.0;

waiting_cloud::RandomSource seeded(quint64 seed)
{
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return [engine] { return quint64((*engine)()); };
}

// Mean seconds per frame over `frames` consecutive ticks after a warm-up.
template <typename Paint>
double secondsPerFrame(Paint&& paint, double interval, int frames)
{
    QImage image(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    double t = startTime;
    for (int i = 0; i < 30; ++i, t += interval)
        paint(image, t);
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i, t += interval)
        paint(image, t);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / frames;
}

void paintGalaxy(DotGalaxy& galaxy, QImage& image, double t)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    galaxy.paintFrame(painter, image.size(), t);
}

void paintSphere(WordSphere& sphere, QImage& image, double t)
{
    QPainter painter(&image);
    sphere.paintFrame(painter, image.size(), t);
}

void dotGalaxyFrame(benchmark::State& state)
{
    DotGalaxy galaxy;
    galaxy.setRandomSource(seeded(1));
    galaxy.prepareDots();
    QImage image(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    double t = startTime;
    for (auto _ : state) {
        paintGalaxy(galaxy, image, t);
        t += DotGalaxy::tickInterval;
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(dotGalaxyFrame)->Unit(benchmark::kMicrosecond);

void wordSphereFrame(benchmark::State& state, const char* prompt)
{
    WordSphere sphere(QString::fromUtf8(prompt));
    sphere.setRandomSource(seeded(1));
    sphere.prepareWords();
    QImage image(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    double t = startTime;
    for (int i = 0; i < 30; ++i, t += WordSphere::tickInterval)
        paintSphere(sphere, image, t);
    for (auto _ : state) {
        paintSphere(sphere, image, t);
        t += WordSphere::tickInterval;
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK_CAPTURE(wordSphereFrame, emptyPrompt, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wordSphereFrame, longPrompt,
                  "a lighthouse on a cliff at dusk with waves breaking on the rocks and gulls in a violet sky")
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    DotGalaxy galaxy;
    galaxy.setRandomSource(seeded(2));
    galaxy.prepareDots();
    const double galaxyFrame =
        secondsPerFrame([&](QImage& image, double t) { paintGalaxy(galaxy, image, t); }, DotGalaxy::tickInterval, 400);
    WordSphere sphere(QStringLiteral("a lighthouse on a cliff at dusk with waves breaking on the rocks"));
    sphere.setRandomSource(seeded(2));
    sphere.prepareWords();
    const double sphereFrame =
        secondsPerFrame([&](QImage& image, double t) { paintSphere(sphere, image, t); }, WordSphere::tickInterval, 400);
    std::printf("dot galaxy frame: %.3f ms, %.1f %% of its %.0f ms tick\n", galaxyFrame * 1e3,
                100 * galaxyFrame / DotGalaxy::tickInterval, DotGalaxy::tickInterval * 1e3);
    std::printf("word sphere frame: %.3f ms, %.1f %% of its %.0f ms tick\n", sphereFrame * 1e3,
                100 * sphereFrame / WordSphere::tickInterval, WordSphere::tickInterval * 1e3);
    benchmark::Shutdown();
    return 0;
}
