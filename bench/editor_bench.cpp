// Speed of the editor's base-photo renders and of its canvas on 12-megapixel
// photographs (opencv-doc's samples scaled up, and a generated picture).
//
// A slider drag end to end: from a value change to the repainted canvas,
// through the RenderScheduler over a render core holding the photograph
// (every stage on, lens blur included) and the editor's canvas view, on a
// 920 x 690-point canvas at zoom 1 on screens of pixel ratio 1 and 2 (the
// draft has one pixel per device pixel). Run with --threads=2 for the
// figures on two workers.
//
// Renders go through the RenderScheduler over a render core holding the
// photograph, every stage on (lens blur included), timed from the request
// to the picture's arrival on the main queue: the final (full resolution)
// next to the draft a slider drag asks for (a reduced photograph whose long
// side is the fitted canvas's device pixels, lens blur in draft mode).
// Each draft renders a changed state, as a drag does.
//
// The canvas is the editor's: a CanvasHost the size of the editor's column
// in a 1600 x 1000 window, the base picture in a CanvasImageView of 533 x 400
// points zoomed to fit, ten element views over it (one screen-blended). A
// repaint of the whole viewport is timed next to drawing the canvas at the
// photograph's own resolution (what a copy or export draws), and so is the
// first repaint after a new picture, which makes its display copy.
//
// Every benchmark runs once before it counts; the ratios printed at the end
// come from this one run.
//
//   vl_editor_bench [--threads=N] [--photos=DIR] [benchmark flags]
#include "BenchPhotos.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#include "model/OEElementProperties.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "render/KestruneCore.h"
#include "render/ParallelBands.h"
#include "render/RenderContext.h"
#include "render/RenderScheduler.h"
#include "render/kernels/KernelRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace {

using bench::photoHeight;
using bench::photoWidth;

// The editor's canvas column in a 1600 x 1000 window (sidebar 450 points).
const QSize hostSize(1150, 930);
// The canvas of a 4:3 photograph after the editor fits it (shorter side 400).
const QSizeF canvasPoints(533, 400);

using bench::generatedPhoto;

std::vector<bench::Photo>& photos()
{
    static std::vector<bench::Photo> list;
    return list;
}

// Every stage of the chain on, lens blur included.
void everyStage(OEImageProperties& ip)
{
    ip.exposure = 0.2f, ip.contrast = 1.1f, ip.gamma = 0.9f, ip.saturation = 1.2f, ip.hueShift = 0.02f;
    ip.vignette = 0.3f, ip.scanLines = 0.1f, ip.rgbSplit = 0.05f, ip.negative = 0.1f;
    ip.edgeGlare = 0.2f, ip.backgroundIntensity = 0.8f, ip.topGradient = 0.5f;
    ip.filmGrain = 0.2f, ip.temperature = 0.3f, ip.tint = 0.1f, ip.vibrance = 0.4f;
    ip.tonecurve_inputPoint1 = 0.3f, ip.facebalance_inputWarmth = 0.7f;
    ip.highlights = 0.7f, ip.shadows = 0.3f, ip.clarity = 0.5f;
    ip.blur = 0.5f, ip.apertureSides = 6, ip.rimBoost = 0.2f, ip.blurHighlights = 0.5f, ip.blurTypeID = 0;
}

// Spins the event loop until `done` holds (pictures arrive on the main queue).
template <typename Done>
void waitFor(Done&& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A render core over `photo` with every stage on, and its scheduler.
struct ScheduledCore {
    explicit ScheduledCore(const QImage& photo) : core(KernelRegistry::shared())
    {
        core.context = std::make_shared<RenderContext>();
        core.setImage(std::make_shared<OEImage>(photo));
        everyStage(*core.image()->ip);
        scheduler = std::make_unique<RenderScheduler>(core);
        scheduler->setDelivery([this](const ScheduledRender& r) { delivered = r.generation; });
    }
    // One request, timed to the arrival of its picture.
    double render(bool draft, int proxySide)
    {
        QElapsedTimer timer;
        timer.start();
        const quint64 generation = draft ? scheduler->requestDraft(proxySide) : scheduler->requestFinal();
        waitFor([&] { return delivered >= generation && scheduler->isIdle(); });
        return double(timer.nsecsElapsed()) * 1e-9;
    }
    KestruneCore core;
    std::unique_ptr<RenderScheduler> scheduler;
    quint64 delivered = 0;
};

// The on-screen size of the fitted canvas in device pixels.
QSize canvasOnScreen()
{
    const double zoom = 0.8 * std::min(hostSize.width() / canvasPoints.width(),
                                       hostSize.height() / canvasPoints.height());
    return (canvasPoints * zoom).toSize();
}

void scheduledRender(benchmark::State& state, size_t photoIndex, bool draft)
{
    ScheduledCore scheduled(photos()[photoIndex].image);
    const int proxySide = RenderScheduler::proxyLongSide(canvasOnScreen());
    scheduled.render(draft, proxySide); // warm-up: buffers, tables, the reduced photograph
    float exposure = 0.2f;
    for (auto _ : state) {
        exposure = exposure > 0.5f ? 0.2f : exposure + 0.01f; // a slider moving
        scheduled.core.image()->ip->exposure = exposure;
        state.SetIterationTime(scheduled.render(draft, proxySide));
    }
    state.counters["long side"] = draft ? proxySide : std::max(photoWidth, photoHeight);
}

// ---- the canvas ----

// An element picture: a crop of the photograph inside an ellipse.
QImage elementPicture(const QImage& photo, int index)
{
    const QSize size(640, 480);
    const QPoint origin((index * 331) % (photo.width() - size.width()), (index * 197) % (photo.height() - size.height()));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addEllipse(QRectF(QPointF(0, 0), QSizeF(size)));
    painter.setClipPath(path);
    painter.drawImage(QPoint(0, 0), photo, QRect(origin, size));
    return picture;
}

struct Canvas {
    // The canvas of `points` zoomed by `zoom` (0: to fit 0.8 of the column),
    // repainted for a screen of `pixelRatio` device pixels per point.
    explicit Canvas(const QImage& photo, QSizeF points = canvasPoints, double zoom = 0, int pixelRatio = 1)
    {
        host.resize(hostSize);
        host.setBackgroundBrush(Qt::black);
        host.show();
        imageView = new CanvasImageView();
        imageView->setBounds(QRectF(QPointF(0, 0), points));
        imageView->setImage(photo);
        host.rootView()->addSubview(imageView);
        // Zoom to fit: 0.8 of the column, centred.
        if (zoom <= 0)
            zoom = 0.8 * std::min(hostSize.width() / points.width(), hostSize.height() / points.height());
        imageView->setCenter(QPointF(hostSize.width() / 2.0, hostSize.height() / 2.0));
        imageView->setTransform(QTransform::fromScale(zoom, zoom));
        for (int i = 0; i < 10; ++i) {
            auto* content = new CanvasImageView(elementPicture(photo, i));
            content->setFrame(QRectF(0, 0, 120, 90));
            auto* element = new ElementView(content, 1 + i);
            imageView->addSubview(element);
            element->setCenter(QPointF(60 + (i % 5) * 100, 90 + (i / 5) * 200));
            element->applyFilters();
            element->setShowEditingHandlers(i == 9);
            if (i == 4)
                element->applyBlendMode(1); // screen
        }
        frame = QImage(host.viewport()->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(pixelRatio);
        QCoreApplication::processEvents();
    }
    // One repaint of the whole viewport, as the window system asks for it.
    void repaint()
    {
        QPainter painter(&frame);
        host.viewport()->render(&painter);
    }
    // The canvas at the photograph's own resolution.
    QImage fullResolution()
    {
        const double factor = double(imageView->image().width()) / imageView->bounds().width();
        return imageView->snapshotImageInset(factor, false, imageView->bounds());
    }

    CanvasHost host;
    CanvasImageView* imageView = nullptr;
    QImage frame;
};

template <typename Work>
void timed(benchmark::State& state, Work&& work)
{
    work(); // warm-up: the display copies are made here
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        work();
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
    }
}

void canvasRepaint(benchmark::State& state, size_t photoIndex)
{
    Canvas canvas(photos()[photoIndex].image);
    timed(state, [&] { canvas.repaint(); });
}

// A repaint right after a new picture arrived (its display copy is made).
void canvasNewPicture(benchmark::State& state, size_t photoIndex)
{
    Canvas canvas(photos()[photoIndex].image);
    const QImage picture = photos()[photoIndex].image;
    timed(state, [&] {
        canvas.imageView->setImage(picture);
        canvas.repaint();
    });
}

void canvasFullResolution(benchmark::State& state, size_t photoIndex)
{
    Canvas canvas(photos()[photoIndex].image);
    timed(state, [&] { benchmark::DoNotOptimize(canvas.fullResolution().constBits()); });
}

// ---- a slider drag, end to end ----

// The canvas of a 4:3 photograph at 920 x 690 points, shown at zoom 1: 920
// x 690 device pixels at pixel ratio 1, 1840 x 1380 at ratio 2.
const QSizeF dragCanvasPoints(920, 690);

// CPU milliseconds per update of each drag benchmark, by its name.
std::map<std::string, double>& cpuPerUpdate()
{
    static std::map<std::string, double> figures;
    return figures;
}

// What the user waits for while dragging a slider: the value changes, the
// draft of the new state is asked for through the scheduler (one pixel per
// device pixel of the canvas), its picture arrives on the main queue and
// becomes the canvas's picture, and the canvas repaints. Every stage on.
void sliderDrag(benchmark::State& state, size_t photoIndex, int pixelRatio)
{
    const QImage& photo = photos()[photoIndex].image;
    ScheduledCore scheduled(photo);
    Canvas canvas(photo, dragCanvasPoints, 1.0, pixelRatio);
    scheduled.scheduler->setDelivery([&](const ScheduledRender& r) {
        scheduled.delivered = r.generation;
        canvas.imageView->setImage(r.image);
    });
    const int proxySide = RenderScheduler::proxyLongSide((dragCanvasPoints * pixelRatio).toSize());
    float exposure = 0.2f;
    auto step = [&] {
        exposure = exposure > 0.5f ? 0.2f : exposure + 0.01f; // the slider moving
        scheduled.core.image()->ip->exposure = exposure;
        const quint64 generation = scheduled.scheduler->requestDraft(proxySide);
        waitFor([&] { return scheduled.delivered >= generation && scheduled.scheduler->isIdle(); });
        canvas.repaint();
    };
    step(); // warm-up: buffers, tables, the reduced photograph, the display copy
    const std::clock_t cpu = std::clock();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        step();
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
    }
    // CPU time of every thread per update: the work itself, steadier than
    // the wall time on a machine busy with other work.
    cpuPerUpdate()["SliderDragRatio" + std::to_string(pixelRatio) + "/" + photos()[photoIndex].name] =
        state.counters["CPU ms"] =
        1e3 * double(std::clock() - cpu) / CLOCKS_PER_SEC / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["long side"] = proxySide;
    state.counters["stages kept"] = scheduled.core.reusedDraftStages();
}

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred)
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    double ratio(const std::string& slow, const std::string& fast)
    {
        return times.count(slow) && times.count(fast) && times[fast] > 0 ? times[slow] / times[fast] : 0.0;
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    bench::Options options = bench::parseOptions(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the render core's main thread is this one
    if (options.threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(options.threads);
    QTemporaryDir home;
    qputenv("VISTALOOM_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_BENCH_RESOURCE_DIR);
    OELoadManager::shared().loadData();
    KestruneData::shared().loadBlurTypes();

    photos() = bench::realPhotos({"baboon", "fruits"}, options.photoFolder);
    photos().push_back({"generated", generatedPhoto()});

    for (size_t i = 0; i < photos().size(); ++i) {
        const std::string n = "/" + photos()[i].name;
        auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseManualTime(); };
        ms(benchmark::RegisterBenchmark(("SliderDragRatio1" + n).c_str(), sliderDrag, i, 1));
        ms(benchmark::RegisterBenchmark(("SliderDragRatio2" + n).c_str(), sliderDrag, i, 2));
        ms(benchmark::RegisterBenchmark(("RenderFinal" + n).c_str(), scheduledRender, i, false));
        ms(benchmark::RegisterBenchmark(("RenderDraft" + n).c_str(), scheduledRender, i, true));
        ms(benchmark::RegisterBenchmark(("CanvasRepaint" + n).c_str(), canvasRepaint, i));
        ms(benchmark::RegisterBenchmark(("CanvasNewPicture" + n).c_str(), canvasNewPicture, i));
        ms(benchmark::RegisterBenchmark(("CanvasFullResolution" + n).c_str(), canvasFullResolution, i));
    }
    int restCount = int(options.rest.size());
    benchmark::Initialize(&restCount, options.rest.data());
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const QSize screen = canvasOnScreen();
    std::printf("\nworkers %d of %u hardware threads; photos %d x %d; canvas %d x %d pixels on screen, "
                "draft long side %d\n",
                bandWorkerCount(0), std::thread::hardware_concurrency(), photoWidth, photoHeight, screen.width(),
                screen.height(), RenderScheduler::proxyLongSide(screen));
    for (const bench::Photo& photo : photos()) {
        const std::string n = "/" + photo.name;
        std::printf("%s:\n", photo.name.c_str());
        for (const int ratio : {1, 2}) {
            const std::string drag = "SliderDragRatio" + std::to_string(ratio) + n;
            if (reporter.times.count(drag))
                std::printf("  slider drag, pixel ratio %d: value change -> repainted canvas %6.1f ms = %4.0f updates/s "
                            "(targets <= 16 ms on 8 workers, <= 40 ms on 2); %.1f ms CPU of every thread\n",
                            ratio, reporter.times[drag], 1000.0 / reporter.times[drag], cpuPerUpdate()[drag]);
        }
        const double draft = reporter.ratio("RenderDraft" + n, "RenderFinal" + n);
        if (draft > 0)
            std::printf("  draft / final render          %6.3f  (%.1f ms / %.1f ms; target <= 0.25)\n", draft,
                        reporter.times["RenderDraft" + n], reporter.times["RenderFinal" + n]);
        const double full = reporter.ratio("CanvasFullResolution" + n, "CanvasRepaint" + n);
        if (full > 0)
            std::printf("  full-resolution canvas / repaint %6.1f x (%.2f ms / %.2f ms; target >= 10)\n", full,
                        reporter.times["CanvasFullResolution" + n], reporter.times["CanvasRepaint" + n]);
        if (reporter.times.count("CanvasNewPicture" + n))
            std::printf("  repaint with a new picture       %6.2f ms\n", reporter.times["CanvasNewPicture" + n]);
    }
    benchmark::Shutdown();
    return 0;
}
