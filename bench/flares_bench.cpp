// Speed of a lens flare on the canvas: "TELEPHOTO2" (59 pieces) on a
// 1280 x 800 canvas over a real photograph (opencv-doc's samples, scaled to
// fill the canvas) and a generated one. In one run: building the flare and
// painting it once; one frame of a drag (the light moved, every piece laid
// out again, the canvas repainted as the view paints it); and the same
// repaint of the canvas without the flare, the floor the drag frame's ratio
// is taken to. Also the decoded size of the flare textures (each decoded
// once and shared by every piece that shows it).
//
//   vl_flares_bench [--threads=N] [--photos=DIR] [benchmark flags]   (N defaults to 2)
#include "BenchPhotos.h"

#include "canvas/element/ElementView.h"
#include "canvas/flare/FlareImageView.h"
#include "canvas/flare/FlarePresetTable.h"
#include "canvas/view/CanvasImageView.h"
#include "canvas/view/CanvasView.h"
#include "model/OEElementProperties.h"
#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/resources/Resources.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr int canvasWidth = 1280, canvasHeight = 800;

struct Picture {
    std::string name;
    QImage image;
};

std::vector<Picture>& pictures()
{
    static std::vector<Picture> list;
    return list;
}

QImage canvasSized(const QImage& source)
{
    const QImage scaled = source.scaled(canvasWidth, canvasHeight, Qt::KeepAspectRatioByExpanding,
                                        Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - canvasWidth) / 2, (scaled.height() - canvasHeight) / 2, canvasWidth,
                       canvasHeight)
        .convertToFormat(QImage::Format_RGB32);
}

// The canvas as the editor holds it: a scene with the base photo's view and,
// on it, the flare element placed as the editor places one.
struct Canvas {
    explicit Canvas(const QImage& photo)
        : root(QRectF(0, 0, canvasWidth, canvasHeight)), target(canvasWidth, canvasHeight, QImage::Format_RGB32)
    {
        scene.addItem(&root);
        base = new CanvasImageView(photo);
        root.addSubview(base);
    }
    ElementView* addFlare(const QString& name)
    {
        auto* flare = new ElementView(303);
        base->addSubview(flare);
        flare->setCenter(QPointF(canvasWidth * 0.5, canvasHeight * 0.5));
        flare->parentSize = QSizeF(canvasWidth * 2, canvasHeight * 2);
        flare->parentCenter = QPointF(canvasWidth, canvasHeight);
        flare->buildFlarePreset(name);
        flare->applyBlendMode(1);
        flare->ep->brightness = 0.4f;
        flare->centerElement(QPointF(canvasWidth * 0.25, canvasHeight * 0.25));
        flare->applyFlareOpacity();
        return flare;
    }
    // The repaint of the whole canvas, as the view paints its viewport.
    void paint()
    {
        QPainter p(&target);
        scene.render(&p, QRectF(target.rect()), root.sceneBoundingRect());
    }

    QGraphicsScene scene;
    CanvasView root;
    CanvasImageView* base = nullptr;
    QImage target;
};

// The light's path during a drag: a loop from the centre out past the border.
QPointF dragPoint(int step)
{
    const double t = step * 0.05;
    return {canvasWidth * (0.5 + 0.55 * std::cos(t)), canvasHeight * (0.5 + 0.45 * std::sin(1.3 * t))};
}

void buildAndPaint(benchmark::State& state, const QImage& photo)
{
    Canvas canvas(photo);
    canvas.paint();
    for (auto _ : state) {
        ElementView* flare = canvas.addFlare(QStringLiteral("TELEPHOTO2"));
        canvas.paint();
        benchmark::DoNotOptimize(canvas.target.constBits());
        state.PauseTiming();
        delete flare;
        state.ResumeTiming();
    }
}

void dragFrame(benchmark::State& state, const QImage& photo)
{
    Canvas canvas(photo);
    ElementView* flare = canvas.addFlare(QStringLiteral("TELEPHOTO2"));
    canvas.paint();
    int step = 0;
    for (auto _ : state) {
        flare->centerElement(dragPoint(step++));
        canvas.paint();
        benchmark::DoNotOptimize(canvas.target.constBits());
    }
    state.counters["pieces"] = double(flare->flareElementViews.size());
}

void repaintWithoutFlare(benchmark::State& state, const QImage& photo)
{
    Canvas canvas(photo);
    canvas.paint();
    for (auto _ : state) {
        canvas.paint();
        benchmark::DoNotOptimize(canvas.target.constBits());
    }
}

// Decoded bytes of the distinct textures the given presets name.
qint64 decodedBytes(const FlarePresetTable& table, const QStringList& presets)
{
    QSet<QString> paths;
    qint64 bytes = 0;
    platform::Resources& resources = platform::Services::current().resources();
    for (const FlarePreset& p : table.presets) {
        if (!presets.isEmpty() && !presets.contains(p.name))
            continue;
        QStringList names{p.baseImage};
        for (const FlarePieceSpec& s : p.pieces)
            names << s.image;
        for (const FlareLoopSpec& l : p.loops)
            names << l.image;
        for (const QString& n : names) {
            const QString path = resources.path(n);
            if (path.isEmpty() || paths.contains(path))
                continue;
            paths.insert(path);
            bytes += resources.image(n).sizeInBytes();
        }
    }
    return bytes;
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) {
                ms[r.run_name.function_name] = r.GetAdjustedRealTime();
                cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
    }
    std::map<std::string, double> ms, cpu; // wall and CPU time per iteration, ms
};

} // namespace

int main(int argc, char** argv)
{
    bench::Options options = bench::parseOptions(argc, argv);
    const int threads = options.threads > 0 ? options.threads : 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_BENCH_RESOURCE_DIR);
    platform::Services::install(
        platform::Services::makeUnderRoot(home.path(), std::make_shared<platform::VirtualClock>()));

    for (const auto& photo : bench::realPhotos({"building", "fruits"}, options.photoFolder))
        pictures().push_back({photo.name, canvasSized(photo.image)});
    pictures().push_back({"generated", canvasSized(bench::generatedPhoto())});

    for (const Picture& p : pictures()) {
        const std::string n = "/" + p.name;
        auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2); };
        ms(benchmark::RegisterBenchmark(("BuildAndPaint" + n).c_str(), buildAndPaint, p.image));
        ms(benchmark::RegisterBenchmark(("DragFrame" + n).c_str(), dragFrame, p.image));
        ms(benchmark::RegisterBenchmark(("RepaintWithoutFlare" + n).c_str(), repaintWithoutFlare, p.image));
    }
    int restCount = int(options.rest.size());
    benchmark::Initialize(&restCount, options.rest.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%d worker threads of %u hardware threads; canvas %d x %d\n", threads,
                std::thread::hardware_concurrency(), canvasWidth, canvasHeight);
    for (const Picture& p : pictures()) {
        const std::string n = "/" + p.name;
        const double drag = reporter.ms["DragFrame" + n], floor = reporter.ms["RepaintWithoutFlare" + n];
        if (drag > 0 && floor > 0)
            std::printf("%-10s drag frame %6.2f ms wall, %.2f ms CPU (target <= 16.7) = %4.2f x the repaint without "
                        "the flare (%.2f ms); build + paint %.2f ms\n",
                        p.name.c_str(), drag, reporter.cpu["DragFrame" + n], drag / floor, floor,
                        reporter.ms["BuildAndPaint" + n]);
    }
    if (const auto table = FlarePresetTable::shared()) {
        std::printf("decoded textures: TELEPHOTO2 %.1f MB, all presets %.1f MB (target <= 128 MB)\n",
                    decodedBytes(*table, {QStringLiteral("TELEPHOTO2")}) / 1048576.0,
                    decodedBytes(*table, {}) / 1048576.0);
    }
    return 0;
}
