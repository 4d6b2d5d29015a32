// Speed of mask painting on a 1000 x 1000 element: real photographs
// (opencv-doc's samples, scaled to fill 1000 x 1000 and cropped to the
// middle) and a generated picture. For each picture, in one run:
//   - one render of the element (applyFilters, the floor);
//   - one stroke commit as the element runs it when a stroke ends: the
//     strokes composed into the mask with a soft edge, the element rendered
//     again with the mask, and its state captured as PNG into the element
//     store (target: under 3 times the render);
//   - a freehand stroke across the drawing view, reporting the largest and
//     the mean area one move asks to repaint as a share of the view (target:
//     below 2%).
// Every benchmark runs once before it counts; the ratios printed at the end
// come from this one run.
//
//   vl_masks_bench [--threads=N] [--photos=DIR] [benchmark flags]
#include "BenchPhotos.h"

#include "canvas/element/ElementView.h"
#include "canvas/mask/MaskComposition.h"
#include "canvas/mask/PDLDrawView.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OELoadManager.h"
#include "model/ElementStore.h"
#include "model/OEElementProperties.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

constexpr int side = 1000;

std::vector<bench::Photo>& pictures()
{
    static std::vector<bench::Photo> list;
    return list;
}

QImage square(const QImage& source)
{
    const QImage scaled = source.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// An element around the picture, painting on, with its first state.
std::unique_ptr<ElementView> makeElement(const QImage& picture)
{
    auto element = std::make_unique<ElementView>(new CanvasImageView(picture), 1);
    element->ep->brightness = 0.1f; // a colour pass that does something
    element->initElementState();
    element->setShowEditingHandlers(true);
    element->setMaskEditMode(true);
    element->maskSoftness = 0.3f;
    element->updateBrushWidth();
    return element;
}

// A wavy freehand stroke across the drawing view, one move per 3 points.
void paintStroke(PDLDrawView& view, const std::function<void(const QRectF&)>& eachMove = {})
{
    const QSizeF size = view.bounds().size();
    auto at = [&](double u) {
        return QPointF(size.width() * (0.1 + 0.8 * u), size.height() * (0.5 + 0.25 * std::sin(u * 9)));
    };
    QPointF previous = at(0);
    view.touchesBegan(PDLTouch{PDLTouch::Type::direct, previous, previous});
    const int moves = int(size.width() * 0.8 / 3);
    for (int i = 1; i <= moves; ++i) {
        const QPointF p = at(double(i) / moves);
        view.touchesMoved(PDLTouch{PDLTouch::Type::direct, p, previous});
        previous = p;
        if (eachMove)
            eachMove(view.lastInvalidatedRect());
    }
}

void elementRender(benchmark::State& state, size_t index)
{
    auto element = makeElement(pictures()[index].image);
    element->applyFilters(); // warm-up
    for (auto _ : state)
        element->applyFilters();
}

void strokeCommit(benchmark::State& state, size_t index)
{
    auto element = makeElement(pictures()[index].image);
    PDLDrawView& view = *element->drawView;
    auto prepare = [&] {
        ElementStore::shared().undoStack.clear();
        element->maskEraseMode = !element->maskEraseMode; // alternate erase and restore
        paintStroke(view); // the commit below is what the stroke's end runs
    };
    prepare(); // warm-up
    element->commitMaskStroke();
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        element->commitMaskStroke();
    }
    state.counters["mask_px"] = double(element->elementMaskView->image().width());
}

// The commit's parts on their own: the composition (and, for comparison,
// the same composition over the whole picture: every line drawn, blurred
// and blended at 1000 x 1000), and the state capture with the element
// store's step.
void composeOnly(benchmark::State& state, size_t index)
{
    auto element = makeElement(pictures()[index].image);
    paintStroke(*element->drawView);
    const QImage mask = element->elementMaskView->image();
    element->drawView->composeMaskFromStrokes(mask, true, 3.f, side, side); // warm-up
    for (auto _ : state)
        benchmark::DoNotOptimize(element->drawView->composeMaskFromStrokes(mask, true, 3.f, side, side));
}

void composeWhole(benchmark::State& state, size_t index)
{
    auto element = makeElement(pictures()[index].image);
    paintStroke(*element->drawView);
    const QImage mask = element->elementMaskView->image();
    const PDLDrawView& view = *element->drawView;
    auto compose = [&] {
        return mask_composition::combine(
            mask, mask_composition::blurStrokes(view.strokePicture(QSize(side, side)), 3.f), true);
    };
    compose(); // warm-up
    for (auto _ : state)
        benchmark::DoNotOptimize(compose());
}

void captureOnly(benchmark::State& state, size_t index)
{
    auto element = makeElement(pictures()[index].image);
    paintStroke(*element->drawView);
    element->commitMaskStroke(); // a full mask to encode
    for (auto _ : state) {
        state.PauseTiming();
        ElementStore::shared().undoStack.clear();
        state.ResumeTiming();
        element->captureElementState(false);
    }
}

void moveRepaint(benchmark::State& state, size_t)
{
    PDLDrawView view(QRectF(0, 0, side, side));
    view.setIsEnabled(true);
    view.brush().width = (0.3 * 20 + 1) * 2; // the default brush size on the tablet idiom
    double largest = 0, total = 0;
    int moves = 0;
    for (auto _ : state) {
        view.lines.clear();
        paintStroke(view, [&](const QRectF& box) {
            const double share = box.width() * box.height() / (double(side) * side);
            largest = std::max(largest, share);
            total += share;
            ++moves;
        });
    }
    state.counters["largest_share"] = largest;
    state.counters["mean_share"] = moves ? total / moves : 0.0;
}

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            times[r.run_name.function_name] = r.GetAdjustedRealTime();
            for (const auto& [name, counter] : r.counters)
                counters[r.run_name.function_name + "." + name] = counter.value;
        }
    }
    std::map<std::string, double> times;
    std::map<std::string, double> counters;
};

} // namespace

int main(int argc, char** argv)
{
    int threads = 0;
    QString photoFolder;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--threads=", 10) == 0)
            threads = std::atoi(argv[i] + 10);
        else if (std::strncmp(argv[i], "--photos=", 9) == 0)
            photoFolder = QString::fromLocal8Bit(argv[i] + 9);
        else
            rest.push_back(argv[i]);
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    QTemporaryDir home;
    qputenv("VISTALOOM_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_BENCH_RESOURCE_DIR);
    OELoadManager::shared().loadData();

    for (bench::Photo& photo : bench::realPhotos({"baboon", "fruits"}, photoFolder))
        pictures().push_back({photo.name, square(photo.image)});
    pictures().push_back({"generated", square(bench::generatedPhoto())});

    for (size_t i = 0; i < pictures().size(); ++i) {
        const std::string n = "/" + pictures()[i].name;
        benchmark::RegisterBenchmark(("ElementRender" + n).c_str(), elementRender, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("StrokeCommit" + n).c_str(), strokeCommit, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Compose" + n).c_str(), composeOnly, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ComposeWhole" + n).c_str(), composeWhole, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Capture" + n).c_str(), captureOnly, i)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("MoveRepaint", moveRepaint, size_t(0))->Unit(benchmark::kMicrosecond);
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%u hardware threads; element %d x %d\n", std::thread::hardware_concurrency(), side, side);
    for (const bench::Photo& picture : pictures()) {
        const std::string n = "/" + picture.name;
        const double render = reporter.times["ElementRender" + n];
        const double commit = reporter.times["StrokeCommit" + n];
        if (render > 0 && commit > 0)
            std::printf("%-10s stroke commit / render %5.2f  (%.1f ms / %.1f ms; target < 3)\n", picture.name.c_str(),
                        commit / render, commit, render);
    }
    std::printf("move repaint: largest %.3f%%, mean %.3f%% of the view per move (target < 2%%)\n",
                100 * reporter.counters["MoveRepaint.largest_share"], 100 * reporter.counters["MoveRepaint.mean_share"]);
    benchmark::Shutdown();
    return 0;
}
