// The editor's renders of the base photograph and of the water layer.
//
// The base photograph renders off the main thread through a RenderScheduler
// over the render core: the main thread takes the snapshot, a worker
// renders it and the picture comes back on the main queue, where it becomes
// `imageView`'s image (the canvas keeps the full picture for snapshots and
// paints a display-size copy of it). renderImage asks for a full-resolution
// final; drags ask for drafts of a reduced photograph; restoreImageView
// asks for a final without the water pass. The scheduler shows pictures in
// request order only, so a stale or draft picture never covers a newer
// final one.
//
// After a final render that renderImage asked for, the water pass: the
// canvas with the element views that take part is flattened to 1024 points
// on the main thread (renderComposite), the water filter's recipe is built
// there too, and a worker draws it; the newest water picture wins.
//
// Outputs (save, copy, export, thumbnails) call settleRender first, which
// waits for the final picture of the current state and its water layer.
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "editor/EditorCanvasGeometry.h"
#include "model/OEElementProperties.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/RenderScheduler.h"
#include "render/kernels/ReflectionFilter.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

bool tabletIdiom() { return platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad; }

KestruneCore* renderCore() { return dynamic_cast<KestruneCore*>(RenderCoreInterface::shared()); }

} // namespace

struct MainViewController::RenderPipeline {
    KestruneCore* core = nullptr;
    std::unique_ptr<RenderScheduler> scheduler;
    // The newest final request that asked for a water pass, and the final
    // render generation whose end ran the last one.
    quint64 waterAsked = 0;
    quint64 waterServed = 0;
    // Water filter renders started, and the newest one that has landed (or
    // was overtaken by a water line at 0.1 or below).
    quint64 waterStarted = 0;
    quint64 waterLanded = 0;
    std::vector<std::function<void()>> waterWaiters;

    void answerWaterWaiters()
    {
        if (waterLanded < waterStarted)
            return;
        std::vector<std::function<void()>> answered;
        answered.swap(waterWaiters);
        for (auto& waiter : answered)
            waiter();
    }
};

MainViewController::RenderPipeline* MainViewController::renderPipelineForCore()
{
    KestruneCore* core = renderCore();
    if (!core)
        return nullptr;
    if (renderPipeline && renderPipeline->core == core)
        return renderPipeline.get();
    auto pipeline = std::make_shared<RenderPipeline>();
    pipeline->core = core;
    pipeline->scheduler = std::make_unique<RenderScheduler>(*core);
    QPointer<MainViewController> self(this);
    pipeline->scheduler->setDelivery([self](const ScheduledRender& result) {
        if (!self)
            return;
        if (self->imageView)
            self->imageView->setImage(result.image);
        if (self->imageView2)
            self->imageView2->setAlpha(0);
    });
    RenderPipeline* raw = pipeline.get();
    pipeline->scheduler->setFinalEnded([self, raw](quint64 generation) {
        if (!self || self->renderPipeline.get() != raw)
            return;
        if (self->imageView2)
            self->imageView2->setAlpha(0);
        if (raw->waterAsked > raw->waterServed && generation >= raw->waterAsked) {
            raw->waterServed = generation;
            self->runWaterPass();
        }
    });
    renderPipeline = std::move(pipeline);
    return renderPipeline.get();
}

void MainViewController::renderImage()
{
    if (!reflectionFilter)
        return;
    RenderPipeline* pipeline = renderPipelineForCore();
    if (!pipeline)
        return;
    pipeline->waterAsked = pipeline->scheduler->requestFinal();
}

void MainViewController::restoreImageView()
{
    platform::debugLog(QStringLiteral("restoreImageView *************************************************"));
    if (RenderPipeline* pipeline = renderPipelineForCore())
        pipeline->scheduler->requestFinal();
}

void MainViewController::renderDraft()
{
    RenderPipeline* pipeline = renderPipelineForCore();
    if (!pipeline)
        return;
    // The canvas's long side in device pixels, as it shows now.
    QSize onScreen;
    if (imageView) {
        const double pixelRatio = imageContainerView ? imageContainerView->devicePixelRatioF() : 1.0;
        onScreen = (imageView->mapRectToScene(imageView->bounds()).size() * pixelRatio).toSize();
    }
    pipeline->scheduler->requestDraft(RenderScheduler::proxyLongSide(onScreen));
}

void MainViewController::discardRenders()
{
    if (renderPipeline)
        renderPipeline->scheduler->discardResults();
}

void MainViewController::settleRender(std::function<void()> then)
{
    RenderPipeline* pipeline = renderPipeline.get();
    if (!pipeline || pipeline->core != renderCore()) {
        // Nothing was ever rendered: the canvas shows the photograph as it
        // was installed, which is its final picture.
        then();
        return;
    }
    QPointer<MainViewController> self(this);
    pipeline->scheduler->settle([self, then = std::move(then)](std::optional<QImage>) mutable {
        if (!self)
            return;
        RenderPipeline* current = self->renderPipeline.get();
        if (current && current->waterLanded < current->waterStarted) {
            current->waterWaiters.push_back(std::move(then));
            return;
        }
        then();
    });
}

void MainViewController::runWaterPass()
{
    RenderPipeline* pipeline = renderPipeline.get();
    KestruneCore* core = renderCore();
    const std::shared_ptr<OEImage> base = core ? core->image() : nullptr;
    if (!pipeline || !base || !base->ip || !imageView || !imageView3 || !reflectionFilter)
        return;
    const OEImageProperties& ip = *base->ip;
    if (!editor_canvas::waterPassRuns(ip.reflectionHorizon)) {
        imageView3->setHidden(true);
        // A water picture still on its way would show the layer again.
        pipeline->waterLanded = pipeline->waterStarted;
        pipeline->answerWaterWaiters();
        return;
    }
    imageView3->setHidden(false);
    // The recipe is built here, where the filter may read the live record;
    // the worker only draws it.
    const KernelImage recipe = waterRecipe(ip);
    if (recipe.isNull())
        return; // the layer keeps its picture
    if (!context)
        context = std::make_shared<RenderContext>();
    const quint64 job = ++pipeline->waterStarted;
    QPointer<MainViewController> self(this);
    std::weak_ptr<RenderPipeline> weak = renderPipeline;
    platform::Dispatch::global([self, weak, job, recipe, drawer = context] {
        QImage water;
        if (const std::optional<RenderPlan> plan = preparePlan(recipe))
            water = drawer->render(*plan);
        platform::Dispatch::main([self, weak, job, water = std::move(water)] {
            const std::shared_ptr<RenderPipeline> pipeline = weak.lock();
            if (!self || !pipeline)
                return;
            if (job > pipeline->waterLanded) {
                pipeline->waterLanded = job;
                if (job == pipeline->waterStarted)
                    self->showWater(water);
            }
            pipeline->answerWaterWaiters();
        });
    });
}

KernelImage MainViewController::waterRecipe(const OEImageProperties& ip)
{
    const QImage source = renderComposite();
    if (source.isNull() || !reflectionFilter)
        return {};
    reflectionFilter->inputImage = KernelImage::fromImage(source);
    reflectionFilter->normalImage = reflectionTexture(ip.reflectionNormal);
    reflectionFilter->overlayImage = reflectionTexture(ip.reflectionOverlay);
    reflectionFilter->renderMode = ReflectionRenderMode::final;
    reflectionFilter->ip = ip;
    return reflectionFilter->outputImage();
}

void MainViewController::showWater(const QImage& water)
{
    if (water.isNull() || !imageView3 || !imageView)
        return;
    imageView3->setImage(water);
    const QRectF bounds = imageView->bounds();
    imageView3->setFrame(QRectF(0, 0, bounds.width(), bounds.height()));
    imageView3->setAlpha(1);
}

QImage MainViewController::renderComposite()
{
    if (!imageView)
        return {};
    KestruneCore* core = renderCore();
    const std::shared_ptr<OEImage> base = core ? core->image() : nullptr;
    const float horizon = base && base->ip ? base->ip->reflectionHorizon : 0.f;

    ElementView* selected = _selectedElement;
    const bool handlesShown = selected && selected->showEditingHandlers();
    if (selected)
        selected->setShowEditingHandlers(false);
    if (imageView3)
        imageView3->setAlpha(0);

    const QRectF bounds = imageView->bounds();
    const double scale = editor_canvas::compositeCaptureScale(bounds.width(), tabletIdiom());
    const QRectF capture = contentClippingRect(*imageView);
    const double waterLine = editor_canvas::waterLineY(horizon, bounds.height());
    QList<ElementView*> leftOut;
    for (CanvasView* view : imageView->subviews()) {
        if (view->tag() != ElementView::elementTag)
            continue;
        auto* element = qobject_cast<ElementView*>(view);
        if (!element || !element->ep)
            continue;
        if (editor_canvas::leftOutOfWater(element->ep->reflectionMode, element->frame(), element->defaultInset,
                                          waterLine)) {
            element->setHidden(true);
            leftOut << element;
        }
    }

    QImage composite;
    const QSize size = editor_canvas::compositeSize(imageView->image().deviceIndependentSize());
    if (scale > 0 && !capture.isEmpty() && !size.isEmpty()) {
        QImage captured = imageView->renderedImage(scale, capture);
        captured.setDevicePixelRatio(1);
        composite = QImage(size, QImage::Format_ARGB32_Premultiplied);
        composite.fill(Qt::transparent);
        QPainter painter(&composite);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(composite.rect()), captured, QRectF(captured.rect()));
    }

    if (imageView3)
        imageView3->setAlpha(1);
    if (selected)
        selected->setShowEditingHandlers(handlesShown);
    for (ElementView* element : leftOut) {
        const bool visible = element->elementState && element->elementState->isVisible && !element->isDeleted;
        element->setHidden(!visible);
    }
    return composite;
}
