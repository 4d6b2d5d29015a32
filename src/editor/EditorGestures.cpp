// The editor's canvas gestures: the touches of its view, the tap and double
// tap that drop the selection, the pinch that resizes the selected element
// or zooms the canvas, the pan that moves the selected element, the lens-blur
// mask or the water line or pans the canvas, and the three zoom buttons.
//
// The canvas host's gesture router turns mouse, wheel and trackpad input
// into these gestures; the handlers take phase, points and scale, so they
// run the same whether the router or a test drives them. Points arrive in
// the container's coordinates, which are the editor's (the container fills
// it); locations are taken into `imageView` here.
//
// The canvas zoom is kept within minimumCanvasZoom and maximumCanvasZoom:
// an element moved at zoom 0 would be moved by an infinite distance.
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "model/OEElementProperties.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "platform/log/LogCategories.h"
#include "render/KestruneCore.h"
#include "widgets/controls/CollectionView.h"

#include <QDebug>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

using S = MainViewState;

KestruneCore* renderCore() { return dynamic_cast<KestruneCore*>(RenderCoreInterface::shared()); }

std::shared_ptr<OEImageProperties> liveProperties()
{
    RenderCoreInterface* core = RenderCoreInterface::shared();
    const std::shared_ptr<OEImage> image = core ? core->image() : nullptr;
    return image ? image->ip : nullptr;
}

void setMaskVisible(bool visible)
{
    if (KestruneCore* core = renderCore())
        core->maskVisible = visible;
}

// The states whose element group the pinch and the pan act on.
bool isGroupState(S state)
{
    return state == S::skyMode || state == S::elementsMode || state == S::overlaysMode || state == S::textMode;
}

ElementView* enclosingElement(CanvasView* view)
{
    for (CanvasView* v = view; v; v = v->superview())
        if (auto* element = qobject_cast<ElementView*>(v))
            return element;
    return nullptr;
}

// What the router reports, handed to the editor's handlers.
class EditorGestureTarget : public CanvasGestureTarget {
public:
    explicit EditorGestureTarget(MainViewController& editor) : editor_(&editor) {}

    void canvasTouchesBegan(const QPointF& point, CanvasView* touchedView) override
    {
        if (!editor_)
            return;
        CanvasView* root = editor_->imageContainerView ? editor_->imageContainerView->rootView() : nullptr;
        editor_->touchesBegan(point, !touchedView || touchedView == root);
    }
    void canvasTouchesMoved(const QPointF& point) override
    {
        if (editor_)
            editor_->touchesMoved(point);
    }
    void canvasTouchesEnded() override
    {
        if (editor_)
            editor_->touchesEnded();
    }
    void canvasTap(const QPointF& point, CanvasView* tappedView) override
    {
        if (!editor_)
            return;
        // A click on an element's body is that element's tap as well as the
        // container's; the two are recognised together.
        ElementView* element = enclosingElement(tappedView);
        if (element && MainViewController::gestureRecognizerShouldRecognizeSimultaneously(CanvasGestureKind::tap,
                                                                                         CanvasGestureKind::tap))
            element->handleTapGesture();
        if (editor_)
            editor_->handleTapWithGesture(point);
    }
    void canvasDoubleTap(const QPointF& point) override
    {
        if (editor_)
            editor_->handleDoubleTapWithGesture(point);
    }
    void canvasPan(CanvasPan& pan) override
    {
        if (editor_)
            editor_->handlePanWithGesture(pan);
    }
    void canvasPinch(CanvasPinch& pinch) override
    {
        if (editor_)
            editor_->handlePinchWithGesture(pinch);
    }
    bool canvasPanAllowed() const override { return editor_ && editor_->panGestureEnabled; }

private:
    QPointer<MainViewController> editor_;
};

} // namespace

double MainViewController::clampCanvasZoom(double zoom)
{
    if (!(zoom == zoom))
        return 1;
    return std::clamp(zoom, minimumCanvasZoom, maximumCanvasZoom);
}

bool MainViewController::elementGroupMatches(MainViewState state, qint64 groupID)
{
    switch (state) {
    case S::skyMode: return groupID == 0;
    case S::elementsMode: return groupID == 1 || groupID == 3;
    case S::overlaysMode: return groupID == 2;
    case S::textMode: return groupID == 3;
    default: return false;
    }
}

bool MainViewController::gestureRecognizerShouldRecognizeSimultaneously(CanvasGestureKind first,
                                                                        CanvasGestureKind second)
{
    return first != CanvasGestureKind::longPress && second != CanvasGestureKind::longPress;
}

void MainViewController::setupGestureRecognizers()
{
    if (!imageContainerView || panGestureRecognizer)
        return;
    panGestureRecognizer = new CanvasGestureRouter(imageContainerView, std::make_unique<EditorGestureTarget>(*this));
    panGestureRecognizer->watchKeys(this);
    const std::pair<QPointer<QToolButton>, void (MainViewController::*)()> zoomButtons[] = {
        {zoomInButton, &MainViewController::onZoomIn},
        {zoomOneButton, &MainViewController::onZoomOne},
        {zoomOutButton, &MainViewController::onZoomOut},
    };
    for (const auto& [button, action] : zoomButtons)
        if (button)
            connect(button, &QToolButton::clicked, this, [this, action = action] { (this->*action)(); });
}

// Touches ---------------------------------------------------------------------------------

void MainViewController::touchesBegan(const QPointF& point, bool onBackground)
{
    if (elementCollectionView) {
        // Narrowing and widening it back makes the library lay itself out again.
        const QRect frame = elementCollectionView->geometry();
        elementCollectionView->setGeometry(frame.adjusted(0, 0, -1, 0));
        elementCollectionView->setGeometry(frame);
    }
    isDragging = false;
    isDragging = true;
    lastPoint = point;
    if (onBackground)
        qCInfo(lcEditor).noquote() << "touch background";
}

void MainViewController::touchesMoved(const QPointF& point)
{
    if (isDragging)
        lastPoint = point;
}

void MainViewController::touchesEnded()
{
    if (sliderLabel)
        sliderLabel->setHidden(true);
    setMaskVisible(false);
    isDragging = false;
}

// Taps --------------------------------------------------------------------------------------

void MainViewController::handleTapWithGesture(const QPointF& location)
{
    ElementView* selected = selectedElement();
    if (!selected || !imageView)
        return;
    const QPointF p = imageView->convertPointFrom(location, nullptr);
    if (selected->frame().contains(p) && elementGroupMatches(viewState, selected->ep->groupID)) {
        qCInfo(lcEditor).noquote() << "tap element  self.viewState = " + QString::number(int(viewState));
        return;
    }
    if (!selected->ep->skyLayer)
        deselectElements();
}

void MainViewController::handleDoubleTapWithGesture(const QPointF&)
{
    qCInfo(lcEditor).noquote() << "DOUBLE TAP";
    ElementView* selected = selectedElement();
    if (selected && !selected->ep->skyLayer)
        deselectElements();
}

// Pinch ---------------------------------------------------------------------------------------

void MainViewController::handlePinchWithGesture(CanvasPinch& pinch)
{
    if (!isDragging || !imageView)
        return;
    hideSliderLabel();
    ElementView* selected = selectedElement();
    const double z = imageView->transform().m11();
    const float elementScale = float((float(pinch.scale) - 1.f) / float(z) + 1.f);
    switch (pinch.phase) {
    case CanvasGesturePhase::began:
        pinchResizedElement = nullptr;
        if (selected)
            selected->setScale(0, 1);
        break;
    case CanvasGesturePhase::changed:
        if (selected && selected->showEditingHandlers()) {
            if (isGroupState(viewState)) {
                if (!elementGroupMatches(viewState, selected->ep->groupID))
                    break;
                selected->setScale(1, elementScale);
                if (!selected->isLocked && selected->isEditable)
                    pinchResizedElement = selected;
                if (selected->ep->groupID == 2)
                    selected->layoutFlarePieces(selected->elementScale);
                break;
            }
            if (viewState != S::maskMode)
                break;
        }
        {
            const double zoom = clampCanvasZoom(z * pinch.scale);
            imageView->setTransform(QTransform::fromScale(zoom, zoom));
            pinch.scale = 1;
        }
        break;
    case CanvasGesturePhase::ended:
        // Every resize ends as one step, whatever the state and wherever
        // the pointer is, so none is lost on saving.
        if (ElementView* resized = pinchResizedElement) {
            pinchResizedElement = nullptr;
            resized->setScale(3, elementScale);
            resized->captureElementState(false);
            refreshUndoRedoIcons();
        }
        break;
    case CanvasGesturePhase::cancelled:
        pinchResizedElement = nullptr;
        break;
    }
}

// Pan ------------------------------------------------------------------------------------------

void MainViewController::handlePanWithGesture(CanvasPan& pan)
{
    if (!imageView)
        return;
    const QPointF p = imageView->convertPointFrom(pan.location, nullptr);
    const QPointF t = pan.translation;
    ElementView* selected = selectedElement();
    const std::shared_ptr<OEImageProperties> ip = liveProperties();

    switch (pan.phase) {
    case CanvasGesturePhase::changed: {
        bool panCanvas = false;
        if (selected && selected->showEditingHandlers()) {
            if (isGroupState(viewState)) {
                if (elementGroupMatches(viewState, selected->ep->groupID) && selected->frame().contains(p) &&
                    !selected->isLocked && selected->isEditable) {
                    const double z = imageView->transform().m11();
                    selected->setCenter(selected->center() + QPointF(t.x() / z, t.y() / z));
                    if (selected->ep->groupID == 2)
                        selected->layoutFlarePieces();
                }
            } else if (viewState == S::maskMode) {
                panCanvas = true;
            }
        } else if (viewState == S::lensBlurMode) {
            if (ip && ip->blurMaskTypeID <= 7) {
                const QSizeF size = imageView->bounds().size();
                if (size.width() > 0 && size.height() > 0) {
                    ip->blurMaskOffset += QPointF(t.x() / size.width() * 0.75, t.y() / size.height() * 0.75);
                    panChangedImageProperties = true;
                }
                setMaskVisible(true);
                renderDraft();
            }
        } else if (viewState == S::reflectionMode) {
            if (ip) {
                ip->reflectionHorizon += float(t.y() * -0.001);
                panChangedImageProperties = true;
            }
        } else {
            panCanvas = true;
        }
        if (panCanvas)
            imageView->setCenter(imageView->center() + t);
        pan.translation = QPointF();
        break;
    }
    case CanvasGesturePhase::ended:
        setMaskVisible(false);
        if (selected) {
            if (isGroupState(viewState) && elementGroupMatches(viewState, selected->ep->groupID))
                elementDidEndMoving(selected);
        } else if (viewState == S::reflectionMode) {
            if (ip && t.y() != 0) {
                ip->reflectionHorizon += float(t.y() * -0.001);
                panChangedImageProperties = true;
            }
            pan.translation = QPointF();
        } else if (viewState == S::lensBlurMode) {
            renderImage();
        }
        // A moved lens-blur mask or water line is kept as one image step
        // (which also stores the session); the water line is drawn again.
        if (panChangedImageProperties) {
            panChangedImageProperties = false;
            recordImageState();
            if (viewState == S::reflectionMode)
                renderImage();
        }
        break;
    case CanvasGesturePhase::began:
    case CanvasGesturePhase::cancelled:
        panChangedImageProperties = false;
        break;
    }
}

// Zoom buttons ------------------------------------------------------------------------------

void MainViewController::onZoomIn() { onIncreaseSize(); }

void MainViewController::onZoomOne() { onZoomToFit(); }

void MainViewController::onZoomOut() { onDecreaseSize(); }
