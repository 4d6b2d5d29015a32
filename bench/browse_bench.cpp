// Painting the visible part of the projects grid: the PROJECTS tab's browser
// in a 1300 x 900 window over 12 projects and over 300, the same viewport
// either way. The grid draws only the tiles inside the exposed rectangle, so
// the 300-project library should cost about what the 12-project one does.
// Thumbnails are made from real photographs (opencv-doc samples) and from a
// generated picture; the program prints the 300-to-12 ratio measured in this
// run for each.
#include "BenchPhotos.h"

#include "ai/video/ModelManager.h"
#include "browse/home/ProjectsView.h"
#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"
#include "storage/DocumentManager.h"
#include "storage/PDLEntry.h"
#include "storage/PDLMetadata.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr QSize viewport(1300, 900);
// A project's list thumbnail is at most this many pixels on its longer side.
constexpr int thumbnailSide = 400;

std::shared_ptr<platform::VirtualClock>& virtualClock()
{
    static std::shared_ptr<platform::VirtualClock> c;
    return c;
}

std::vector<QImage>& thumbnails()
{
    static std::vector<QImage> images;
    return images;
}

// Thumbnails of varied shapes cut from one picture.
std::vector<QImage> thumbnailsOf(const QImage& photo)
{
    const QSize shapes[] = {{1200, 800}, {800, 1200}, {1000, 1000}, {1600, 900}};
    std::vector<QImage> out;
    for (const QSize& shape : shapes) {
        const QSize crop = shape.scaled(photo.size(), Qt::KeepAspectRatio);
        const QImage part = photo.copy((photo.width() - crop.width()) / 2, (photo.height() - crop.height()) / 2,
                                       crop.width(), crop.height());
        out.push_back(part.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return out;
}

void listProjects(int count, const std::vector<QImage>& pictures)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    library.objects.clear();
    for (int k = 0; k < count; ++k) {
        auto metadata = std::make_shared<PDLMetadata>(pictures[k % pictures.size()], QStringLiteral("prompt"),
                                                      k % 5 == 3 ? QStringLiteral("v.mp4") : QString());
        library.objects.append(std::make_shared<PDLEntry>(QStringLiteral("/bench/p%1.vlm").arg(k), metadata, 0,
                                                          PDLFileVersion{QDateTime::fromSecsSinceEpoch(100000 - k)}));
    }
}

// The browser on screen over `count` projects, its rows refreshed.
std::unique_ptr<ProjectsView> browser(int count, const std::vector<QImage>& pictures)
{
    listProjects(count, pictures);
    auto view = std::make_unique<ProjectsView>(nullptr, nullptr, nullptr, nullptr, ModelManager::shared());
    view->resize(viewport);
    view->show();
    virtualClock()->advance(0.5);
    QCoreApplication::processEvents();
    return view;
}

void paintVisibleGrid(benchmark::State& state)
{
    const auto view = browser(int(state.range(0)), thumbnails());
    for (int warm = 0; warm < 5; ++warm)
        benchmark::DoNotOptimize(view->grab());
    for (auto _ : state)
        benchmark::DoNotOptimize(view->grab());
}
BENCHMARK(paintVisibleGrid)->Arg(12)->Arg(300)->Unit(benchmark::kMillisecond);

double secondsPerPaint(ProjectsView& view, int paints)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < paints; ++i)
        benchmark::DoNotOptimize(view.grab());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / paints;
}

// The fastest of several alternating rounds for each library, so that a
// busy machine slows both alike: {12 projects, 300 projects}.
std::pair<double, double> fewAndMany(const std::vector<QImage>& pictures)
{
    const auto few = browser(12, pictures);
    const auto many = browser(300, pictures);
    for (int warm = 0; warm < 10; ++warm) {
        benchmark::DoNotOptimize(few->grab());
        benchmark::DoNotOptimize(many->grab());
    }
    double bestFew = 1e9, bestMany = 1e9;
    for (int round = 0; round < 30; ++round) {
        bestFew = std::min(bestFew, secondsPerPaint(*few, 5));
        bestMany = std::min(bestMany, secondsPerPaint(*many, 5));
    }
    return {bestFew, bestMany};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Options options = bench::parseOptions(argc, argv);
    QTemporaryDir root;
    virtualClock() = std::make_shared<platform::VirtualClock>();
    platform::Services::install(platform::Services::makeUnderRoot(root.path(), virtualClock()));

    struct Set {
        std::string name;
        std::vector<QImage> pictures;
    };
    std::vector<Set> sets;
    std::vector<QImage> real;
    for (const bench::Photo& photo : bench::realPhotos({"baboon", "fruits", "building", "home"}, options.photoFolder))
        for (QImage& t : thumbnailsOf(photo.image))
            real.push_back(std::move(t));
    if (!real.empty())
        sets.push_back({"photographs", real});
    sets.push_back({"generated", thumbnailsOf(bench::generatedPhoto())});
    thumbnails() = sets.front().pictures;

    int benchArgc = int(options.rest.size());
    benchmark::Initialize(&benchArgc, options.rest.data());
    benchmark::RunSpecifiedBenchmarks();

    for (const Set& set : sets) {
        const auto [few, many] = fewAndMany(set.pictures);
        std::printf("visible grid, %s thumbnails: 12 projects %.3f ms, 300 projects %.3f ms, ratio %.2f (target <= 1.5)\n",
                    set.name.c_str(), few * 1e3, many * 1e3, many / few);
    }
    DocumentManager::resetShared();
    platform::Services::install(nullptr);
    benchmark::Shutdown();
    return 0;
}
