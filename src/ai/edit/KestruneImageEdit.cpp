/*
 * Lets the user move a picture on a canvas and erase or restore parts of it, then returns a
 * snapshot with transparent holes together with the mask. The first layout with a picture and a
 * non-empty canvas creates the one element that everything else works on; the mode buttons decide
 * whether drags move it or edit its mask. Gestures come in through a router and a small target
 * object, while the element reports its own changes through delegate calls. Finished steps are
 * captured as states, and undo and redo walk through them in a shared store. That store is cleared
 * on load, reset, done and cancel, since its states belong to an element of one run.
 */
#include "ai/edit/KestruneImageEdit.h"

#include "ai/edit/ImageEditElementStore.h"
#include "canvas/element/ElementView.h"
#include "canvas/mask/PDLDrawView.h"
#include "canvas/view/Autoresizing.h"
#include "canvas/view/CanvasGestureRouter.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "common/ImageHelpers.h"
#include "model/OEElementProperties.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// The canvas gets the height left between these two bars; see layoutViews.
constexpr int kBarHeight = 64;
constexpr int kToolbarHeight = 88;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 44;
const QColor kActiveBorder = Qt::magenta;
const QColor kIdleBorder = Qt::darkGray;

QPushButton* makeButton(QWidget* parent, const QString& title, const char* name)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Buttons take no focus, so after a click the keyboard stays with the editor and its undo and
    // redo keys go on working.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #222; border-radius: 8px; }"
                                         "QPushButton:disabled { color: #666; }"));
    return button;
}

// Routes the canvas host's gestures to the editor.
class ImageEditGestureTarget final : public CanvasGestureTarget {
public:
    explicit ImageEditGestureTarget(KestruneImageEdit& editor) : editor_(&editor) {}
    void canvasTouchesBegan(const QPointF&, CanvasView*) override {}
    void canvasTouchesMoved(const QPointF&) override {}
    void canvasTouchesEnded() override {}
    void canvasTap(const QPointF& point, CanvasView*) override
    {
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

private:
    // A guarded pointer, because the target belongs to the gesture router and may be called when
    // the editor is already gone.
    QPointer<KestruneImageEdit> editor_;
};

} // namespace

KestruneImageEdit::KestruneImageEdit(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KestruneImageEdit"));
    setFocusPolicy(Qt::StrongFocus);
    // A narrower brush for phones; setMode gives this width to the element's brush each time a
    // mask mode is entered.
    if (platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone)
        defaultBrushSize = 35;
    gridBackground = platform::Resources::shared().image(QStringLiteral("mask_background"));
    blankBackground = platform::Resources::shared().image(QStringLiteral("image_canvas"));

    canvasHost = new CanvasHost(this);
    canvasHost->setObjectName(QStringLiteral("imageContainerView"));
    canvasHost->setBackgroundBrush(Qt::black);
    auto* canvas = new CanvasImageView(canvasHost->rootView());
    canvas->setFrame(canvasHost->rootView()->bounds());
    canvas->setAutoresizingMask(autoresizing::allFlags());
    // Aspect fit can leave margins around the background, which is why snapshotCanvas asks for the
    // image's rectangle and not the whole view.
    canvas->setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
    imageView = canvas;

    closeButton = makeButton(this, QStringLiteral("Close"), "closeButton");
    cancelButton = makeButton(this, QStringLiteral("Cancel"), "cancelButton");
    doneButton = makeButton(this, QStringLiteral("Done"), "doneButton");
    moveButton = makeButton(this, QStringLiteral("Move"), "moveButton");
    eraseButton = makeButton(this, QStringLiteral("Erase"), "eraseButton");
    brushButton = makeButton(this, QStringLiteral("Restore"), "brushButton");
    resetButton = makeButton(this, QStringLiteral("Reset"), "resetButton");
    undoButton = makeButton(this, QStringLiteral("Undo"), "undoButton");
    redoButton = makeButton(this, QStringLiteral("Redo"), "redoButton");
    connect(closeButton, &QPushButton::clicked, this, &KestruneImageEdit::onClose);
    connect(cancelButton, &QPushButton::clicked, this, &KestruneImageEdit::onCancel);
    connect(doneButton, &QPushButton::clicked, this, &KestruneImageEdit::onDone);
    connect(moveButton, &QPushButton::clicked, this, &KestruneImageEdit::onMoveMode);
    connect(eraseButton, &QPushButton::clicked, this, &KestruneImageEdit::onEraseMode);
    connect(brushButton, &QPushButton::clicked, this, &KestruneImageEdit::onRestoreMode);
    connect(resetButton, &QPushButton::clicked, this, &KestruneImageEdit::onReset);
    connect(undoButton, &QPushButton::clicked, this, &KestruneImageEdit::onUndo);
    connect(redoButton, &QPushButton::clicked, this, &KestruneImageEdit::onRedo);
    resize(1500, 1200);
}

KestruneImageEdit::~KestruneImageEdit() = default;

ImageEditElementStore& KestruneImageEdit::store() const
{
    return ImageEditElementStore::shared();
}

double KestruneImageEdit::currentScreenScale() const
{
    // A set screenScale takes precedence; otherwise the widget's own pixel ratio is used.
    return screenScale.value_or(devicePixelRatioF());
}

// ---- load and layout -----------------------------------------------------------------

void KestruneImageEdit::loadViewIfNeeded()
{
    if (loaded_)
        return;
    // Set before the load itself, so a nested call returns at once and the gesture router is
    // created a single time.
    loaded_ = true;
    viewDidLoad();
}

void KestruneImageEdit::viewDidLoad()
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    // Exists from here on and is null before, so the methods that use it check first.
    panGestureRecognizer = new CanvasGestureRouter(canvasHost, std::make_unique<ImageEditGestureTarget>(*this));
    panGestureRecognizer->watchKeys(this);
    // Each run starts with an empty history: the states of an earlier run
    // belong to an element that no longer exists.
    store().clear();
    undoButton->setEnabled(false);
    redoButton->setEnabled(false);
    layoutViews();
}

void KestruneImageEdit::layoutViews()
{
    const int w = width();
    const int h = height();
    closeButton->setGeometry(16, 10, kButtonWidth, kButtonHeight);
    // At 1500 × 1200, Cancel starts at 1500 - 2 × 112 = 1276 and Done at 1388. The canvas is 1200
    // - 64 - 88 = 1048 high.
    cancelButton->setGeometry(w - 2 * (kButtonWidth + 16), 10, kButtonWidth, kButtonHeight);
    doneButton->setGeometry(w - (kButtonWidth + 16), 10, kButtonWidth, kButtonHeight);
    canvasHost->setGeometry(0, kBarHeight, w, std::max(0, h - kBarHeight - kToolbarHeight));
    const QList<QPushButton*> tools{moveButton, eraseButton, brushButton, resetButton, undoButton, redoButton};
    // Six buttons of 96 with gaps of 12 span 6 × 108 - 12 = 636; the last gap is taken off so the
    // row is truly centred. At a width of 1500 it starts at 432.
    const int span = int(tools.size()) * (kButtonWidth + 12) - 12;
    int x = (w - span) / 2;
    for (QPushButton* button : tools) {
        button->setGeometry(x, h - kToolbarHeight + (kToolbarHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
        x += kButtonWidth + 12;
    }
    // The canvas fills the host's viewport; the host lays out its root on
    // its own resize, which a hidden widget only receives when it shows.
    const QRectF area(QPointF(0, 0), QSizeF(canvasHost->width(), canvasHost->height()));
    canvasHost->rootView()->setFrame(area);
    canvasHost->setSceneRect(area);
}

void KestruneImageEdit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The order matters: loading clears the history and creates the router, the layout gives the
    // canvas its bounds, and the element is then created from those bounds. Focus comes last, so
    // that the keys reach the editor.
    loadViewIfNeeded();
    layoutViews();
    viewDidLayoutSubviews();
    setFocus();
}

void KestruneImageEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes before the first show, such as the one in the constructor, are skipped; showEvent
    // lays everything out.
    if (!loaded_)
        return;
    layoutViews();
    viewDidLayoutSubviews();
}

void KestruneImageEdit::viewDidLayoutSubviews()
{
    // Waits for a picture and a canvas with an area, since the element's size is computed from the
    // canvas height. Once created, the element is left alone by later resizes, so the user's work
    // survives them.
    if (elementCreated || image.isNull() || imageView->bounds().isEmpty())
        return;
    // Kept for onReset, which builds a fresh element from it.
    originalImage = image;
    imageView->setImage(gridBackground);
    createElement(image);
    if (!maskImage.isNull()) {
        // The mask is applied through the main queue, after the element exists. The editor may be
        // closed by then, hence the guarded pointer and the copied mask.
        QPointer<KestruneImageEdit> self(this);
        const QImage mask = maskImage;
        platform::Dispatch::main([self, mask] {
            if (self)
                self->applyMaskImage(mask);
        });
    }
    elementCreated = true;
    startingMode();
}

void KestruneImageEdit::startingMode()
{
    // Replace is about marking a part of the picture, so it opens with the eraser; the other modes
    // start with moving.
    if (imageEditMode == ImageEditMode::replace)
        onEraseMode();
    else
        onMoveMode();
}

// ---- the element -----------------------------------------------------------------------

double KestruneImageEdit::elementSizeFactor(ImageEditMode mode, double canvasHeight, double elementSide,
                                            double screenScale)
{
    // For a canvas height of 1048 and an element side of 100, replace gives 1.01 × 1048 / 100 =
    // 10.58, slightly taller than the canvas, and the other modes give 8.38. A screen scale of 2
    // changes nothing; 3 multiplies by 2/3, which makes 7.06. The side must not be zero.
    const double k = mode == ImageEditMode::replace ? 1.01 : 0.8;
    double s = k * canvasHeight / elementSide;
    if (screenScale > 1)
        s = s / screenScale * 2;
    return s;
}

void KestruneImageEdit::createElement(const QImage& picture)
{
    const QImage fitted = aspectFitted(picture, QSizeF(pictureSide, pictureSide));
    // Without a usable picture no element is made, so the other methods have to cope with a null
    // selection.
    if (fitted.isNull())
        return;
    auto* content = new CanvasImageView(fitted);
    content->setFrame(QRectF(0, 0, 100, 100));
    content->setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
    auto* element = new ElementView(content, importedElementID);
    element->delegate = this;

    const QSizeF side = element->bounds().size();
    const double s = elementSizeFactor(imageEditMode, imageView->bounds().height(),
                                       std::max(side.width(), side.height()), currentScreenScale());
    element->elementScale = s;
    // Computed from the initial bounds, so elementScale and the actual size describe the same
    // factor.
    element->setBounds(QRectF(element->initialBounds.topLeft(), element->initialBounds.size() * s));

    element->setTag(ElementView::elementTag);
    // Each element gets a fresh ID, also the one that onReset creates from the same picture.
    element->ID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    element->elementID = importedElementID;
    element->ep->presetID = importedElementID;
    element->ep->groupID = 1;
    element->ep->skyLayer = false;
    element->setEnableClose(false);
    element->setEnableShadow(false);
    element->hasShadow = false;
    element->hasReflection = false;
    element->maskSoftness = 0;

    imageView->addSubview(element);
    // Centred in the canvas at its size now; this needs the layout to have run.
    element->setCenter(QPointF(imageView->frame().width() / 2, imageView->frame().height() / 2));
    setSelectedElement(element);

    // The editor's store is attached before the state calls below, so it is in place when the
    // starting state is captured.
    element->customElementStore = &store();
    element->initElementState();
    element->captureElementState(false);
}

ElementView* KestruneImageEdit::selectedElement() const
{
    return selectedElement_;
}

void KestruneImageEdit::setSelectedElement(ElementView* element)
{
    // Choosing the same element again changes nothing. Otherwise the old element loses its handles
    // before the new one gets them, so one element at most shows them; pan and pinch ignore an
    // element without handles.
    if (selectedElement_ == element)
        return;
    if (selectedElement_)
        selectedElement_->setShowEditingHandlers(false);
    selectedElement_ = element;
    if (element)
        element->setShowEditingHandlers(true);
}

void KestruneImageEdit::applyMaskImage(const QImage& mask)
{
    // Remembered even if there is no element to put it on.
    maskImage = mask;
    ElementView* element = selectedElement_;
    if (!element || !element->elementMaskView)
        return;
    element->elementMaskView->setImage(mask);
    // The mask view serves as a source for applyMask and is itself kept out of sight.
    element->elementMaskView->setHidden(true);
    element->hasMask = true;
    element->applyMask();
    // Captured after the mask is in place, so the state describes the masked picture and not the
    // bare one.
    element->captureElementState(false);
}

// ---- modes -----------------------------------------------------------------------------

void KestruneImageEdit::styleModeButtons(QPushButton* active)
{
    for (QPushButton* button : {moveButton, eraseButton, brushButton}) {
        ButtonHelpers::setBorderColor(button, button == active ? kActiveBorder : kIdleBorder);
        ButtonHelpers::setBorderWidth(button, button == active ? 2 : 1);
    }
}

void KestruneImageEdit::setMode(Mode mode)
{
    ElementView* element = selectedElement_;
    // Move and restore are refused without an element, and the buttons keep their look. Erase goes
    // on, so its button and the touch count are set even then.
    if (mode != Mode::erase && !element) {
        platform::debugLog(QStringLiteral("selectedElement == nil"));
        return;
    }
    if (element) {
        // Erase and restore both edit the mask and differ in maskEraseMode; move switches mask
        // editing off.
        element->setMaskEditMode(mode != Mode::move);
        if (mode != Mode::move) {
            element->setUserInteractionEnabled(true);
            element->maskEraseMode = mode == Mode::erase;
            if (element->drawView)
                element->drawView->brush().width = defaultBrushSize;
        }
    }
    // In the mask modes a pan takes two touches, which leaves one-finger strokes to the brush. In
    // move mode one finger is enough.
    if (panGestureRecognizer)
        panGestureRecognizer->setMinimumNumberOfTouches(mode == Mode::move ? 1 : 2);
    styleModeButtons(mode == Mode::erase ? eraseButton : mode == Mode::restore ? brushButton : moveButton);
}

void KestruneImageEdit::onEraseMode() { setMode(Mode::erase); }
void KestruneImageEdit::onRestoreMode() { setMode(Mode::restore); }
void KestruneImageEdit::onMoveMode() { setMode(Mode::move); }

// ---- history ---------------------------------------------------------------------------

void KestruneImageEdit::refreshUndoButtons()
{
    QPointer<KestruneImageEdit> self(this);
    platform::Dispatch::main([self] {
        if (!self)
            return;
        // The stacks are read inside the block, when it runs, so the buttons reflect the history
        // at that moment and not at the time of the call.
        const ImageEditElementStore& s = self->store();
        self->undoButton->setEnabled(!s.undoStack.isEmpty());
        self->redoButton->setEnabled(!s.redoStack.isEmpty());
    });
}

void KestruneImageEdit::stepHistory(bool undo)
{
    ImageEditElementStore& s = store();
    // The store moves first; lastStateID then names the state to show. If it is empty or has no
    // entry, the element stays as it is.
    if (undo)
        s.undo();
    else
        s.redo();
    if (s.lastStateID && selectedElement_) {
        const auto it = s.state.constFind(*s.lastStateID);
        if (it != s.state.constEnd())
            selectedElement_->restoreElementState(*it);
    }
    refreshUndoButtons();
}

void KestruneImageEdit::onUndo() { stepHistory(true); }
void KestruneImageEdit::onRedo() { stepHistory(false); }

bool KestruneImageEdit::event(QEvent* event)
{
    // Accepting the override tells Qt to deliver the keys to this widget as a normal key press, so
    // keyPressEvent gets them before a window shortcut for undo or redo does.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void KestruneImageEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo)) {
        // With the button disabled the key does nothing but is still consumed, so it does not
        // travel on to the parent widget.
        if (undoButton->isEnabled())
            onUndo();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        if (redoButton->isEnabled())
            onRedo();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KestruneImageEdit::onReset()
{
    // Cleared before the new element is made, so the first state that element captures starts the
    // new history instead of being wiped.
    store().clear();
    if (ElementView* element = selectedElement_) {
        element->removeFromSuperview();
        // Deleted later and not at once, since events for the element may still be pending.
        element->deleteLater();
    }
    // Set directly and not through setSelectedElement, which would still touch the element being
    // removed.
    selectedElement_ = nullptr;
    // The new element is built from the picture alone. A mask passed in at the start is not
    // applied again.
    if (!originalImage.isNull())
        createElement(originalImage);
    refreshUndoButtons();
    // The fresh element knows nothing of the current tool, so the mode is set up anew.
    startingMode();
}

// ---- leaving ---------------------------------------------------------------------------

double KestruneImageEdit::snapshotFactor(const QSizeF& backgroundSize, const QSizeF& canvasSize)
{
    // The background's longer side is compared with the same side of the canvas, and a square one
    // goes by height. A background 2048 wide on a canvas 900 wide gives 2.27, rounded down to 2;
    // one 1024 high on a canvas 1048 high gives 0, raised to 1.
    double f = 1;
    if (backgroundSize.width() > backgroundSize.height()) {
        if (canvasSize.width() > 0)
            f = std::floor(backgroundSize.width() / canvasSize.width());
    } else if (canvasSize.height() > 0) {
        f = std::floor(backgroundSize.height() / canvasSize.height());
    }
    // A canvas larger than the background would give 0, an empty snapshot.
    return std::max(1.0, f);
}

QImage KestruneImageEdit::snapshotCanvas()
{
    const QImage background = imageView->image();
    if (background.isNull() || imageView->bounds().isEmpty())
        return {};
    const double f = snapshotFactor(background.deviceIndependentSize(), imageView->bounds().size());
    // The part of the canvas that the background covers; margins left by the aspect fit stay out
    // of the snapshot.
    const QRectF area = imageView->imageRect();
    if (area.isEmpty())
        return {};
    // Rendered with alpha: what the user erased stays transparent, so the
    // service knows which part to paint.
    const QImage rendered = imageView->snapshotImage(f, area);
    if (rendered.isNull())
        return {};
    // Fitted to the same side length as the picture in createElement, so the result does not
    // depend on the window size.
    return aspectFitted(rendered, QSizeF(pictureSide, pictureSide));
}

void KestruneImageEdit::onDone()
{
    store().clear();
    // Both steps must come before the snapshot: the editing grid gives way to the blank
    // background, and the handles are hidden, or they would end up in the picture.
    imageView->setImage(blankBackground);
    if (selectedElement_)
        selectedElement_->setShowEditingHandlers(false);
    const QImage snapshot = snapshotCanvas();
    if (snapshot.isNull())
        return;
    // Stays null when there is no element or it has no mask view, so the delegate has to accept a
    // null mask.
    QImage mask;
    if (selectedElement_ && selectedElement_->elementMaskView)
        mask = selectedElement_->elementMaskView->image();
    if (delegate)
        delegate->imageEditDidFinish(snapshot, mask);
    platform::ui::Presenter::dismiss(this, true);
}

void KestruneImageEdit::onCancel()
{
    store().clear();
    if (delegate)
        delegate->imageEditDidCancel();
    platform::ui::Presenter::dismiss(this, true);
}

void KestruneImageEdit::onClose()
{
    // Unlike onCancel, this tells the delegate nothing and leaves the history; the next editor
    // clears it when it loads.
    platform::ui::Presenter::dismiss(this, true);
}

// ---- canvas gestures -------------------------------------------------------------------

void KestruneImageEdit::handlePanWithGesture(CanvasPan& pan)
{
    ElementView* element = selectedElement_;
    switch (pan.phase) {
    case CanvasGesturePhase::began:
        // Tells a pan that moved the element from one that did not, so the end of the gesture can
        // decide whether to record a step.
        panMoved_ = false;
        return;
    case CanvasGesturePhase::changed: {
        if (!element || !element->showEditingHandlers())
            return;
        const QPointF point = imageView->convertPointFrom(pan.location, nullptr);
        if (element->frame().contains(point) && !element->isLocked && element->isEditable) {
            // Translations are turned into canvas units: on a canvas scaled by 2, a pan of 10
            // moves the element by 5. A zero factor is read as 1 to avoid dividing by it.
            const QTransform canvas = imageView->transform();
            const double sx = canvas.m11() != 0 ? canvas.m11() : 1;
            const double sy = canvas.m22() != 0 ? canvas.m22() : 1;
            element->setCenter(element->center() + QPointF(pan.translation.x() / sx, pan.translation.y() / sy));
            panMoved_ = panMoved_ || !pan.translation.isNull();
        }
        // Reset after each change, so the next one brings just the new distance; otherwise earlier
        // movement would be added again. This also happens off the element, so it does not jump
        // when the pan reaches it.
        pan.translation = QPointF();
        return;
    }
    case CanvasGesturePhase::ended:
        // Only a pan that moved the element is a step; one that began off
        // the element leaves the history alone.
        if (element && panMoved_)
            elementDidEndMoving(element);
        panMoved_ = false;
        return;
    case CanvasGesturePhase::cancelled:
        panMoved_ = false;
        return;
    }
}

void KestruneImageEdit::handlePinchWithGesture(CanvasPinch& pinch)
{
    ElementView* element = selectedElement_;
    if (!element)
        return;
    switch (pinch.phase) {
    case CanvasGesturePhase::began:
        element->setScale(0, 1);
        return;
    case CanvasGesturePhase::changed: {
        if (!element->showEditingHandlers())
            return;
        const float canvasScale = float(imageView->transform().m11() != 0 ? imageView->transform().m11() : 1);
        // The change from 1 is divided by the canvas scale, not the factor itself: a pinch of 1.5
        // on a canvas scaled by 2 gives 0.5 / 2 + 1 = 1.25, and a pinch of 1 stays 1.
        const float scale = (float(pinch.scale) - 1.f) / canvasScale + 1.f;
        element->setScale(1, scale);
        return;
    }
    case CanvasGesturePhase::ended:
        // Each finished pinch is recorded as a step; a cancelled one is not.
        elementDidEndMoving(element);
        return;
    case CanvasGesturePhase::cancelled:
        return;
    }
}

void KestruneImageEdit::handleTapWithGesture(const QPointF& point)
{
    platform::debugLog(QStringLiteral("handleTap at %1, %2").arg(point.x()).arg(point.y()));
}

void KestruneImageEdit::handleDoubleTapWithGesture(const QPointF& point)
{
    platform::debugLog(QStringLiteral("handleDoubleTap at %1, %2").arg(point.x()).arg(point.y()));
}

// ---- element delegate ------------------------------------------------------------------

void KestruneImageEdit::elementDidBeginMoving(ElementView* element)
{
    // A locked or non-editable element cannot become the selection by being dragged.
    if (!element->isLocked && element->isEditable)
        setSelectedElement(element);
}

void KestruneImageEdit::elementDidChangeMoving(ElementView*) {}

void KestruneImageEdit::elementDidEndMoving(ElementView* element)
{
    // The state is captured before the buttons are refreshed, so the new step counts. The pan and
    // pinch handlers end here as well, which gives all of them the same history entry.
    element->captureElementState(false);
    refreshUndoButtons();
}

void KestruneImageEdit::elementDidBeginRotating(ElementView*)
{
    // Off while the element rotates, so the same drag does not also move it; elementDidEndRotating
    // switches it on again.
    if (panGestureRecognizer)
        panGestureRecognizer->setPanEnabled(false);
}

void KestruneImageEdit::elementDidChangeRotating(ElementView*) {}

void KestruneImageEdit::elementDidEndRotating(ElementView* element)
{
    element->captureElementState(false);
    refreshUndoButtons();
    if (panGestureRecognizer)
        panGestureRecognizer->setPanEnabled(true);
}

void KestruneImageEdit::elementDidClose(ElementView*)
{
    // The pointer is dropped without calling the closing element, and the methods that use the
    // selection check for null.
    selectedElement_ = nullptr;
    refreshUndoButtons();
}

void KestruneImageEdit::elementDidTap(ElementView* element)
{
    if (element->isLocked || !element->isEditable)
        return;
    setSelectedElement(element);
    refreshUndoButtons();
}

void KestruneImageEdit::elementDidBeginShadow(ElementView*) {}
void KestruneImageEdit::elementDidChangeShadow(ElementView*) {}
void KestruneImageEdit::elementDidEndShadow(ElementView*) {}

void KestruneImageEdit::elementMaskUpdate(ElementView*)
{
    // Refreshes the buttons after a mask change; no state is captured here, unlike after a move or
    // a rotation.
    refreshUndoButtons();
}
