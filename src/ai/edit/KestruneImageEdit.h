// The mask editor: the picture of an AI edit tool becomes one canvas element
// on a grid. In erase mode strokes make parts of it transparent, in restore
// mode strokes paint them back, in move mode the element is moved, scaled
// and turned. Every change is a step of the editor's own undo store; Done
// hands a snapshot of the canvas (erased parts transparent) and the mask to
// the opener, Cancel only reports the cancel, Close only dismisses.
//
// Desktop input on the canvas: a left drag paints in erase and restore modes
// and moves the element in move mode; a middle drag, Space + left drag or a
// two-finger scroll moves it in every mode; Ctrl + wheel or a pinch scales
// it. Clicks only log. The standard undo and redo keys act as the buttons.
#pragma once

#include "ai/edit/KestruneImageEditDelegate.h"
#include "canvas/element/ElementDelegate.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class CanvasGestureRouter;
class CanvasHost;
class CanvasImageView;
class ElementView;
class ImageEditElementStore;
class QPushButton;
struct CanvasPan;
struct CanvasPinch;

enum class ImageEditMode { portrait = 0, replace = 1 };

class KestruneImageEdit : public QWidget, public ElementDelegate {
    Q_OBJECT
public:
    // Element type number of an imported picture.
    static constexpr qint64 importedElementID = 999999;
    // Longest side of the picture an element is built from, and of a snapshot.
    static constexpr double pictureSide = 1024;

    explicit KestruneImageEdit(QWidget* parent = nullptr);
    ~KestruneImageEdit() override;

    // Set by the opener before the screen shows.
    ImageEditMode imageEditMode = ImageEditMode::portrait;
    QImage image;
    // A mask from an earlier run, applied once the element is built.
    QImage maskImage;
    KestruneImageEditDelegate* delegate = nullptr;

    // `image` as the element was first built from it; Reset rebuilds from it.
    QImage originalImage;
    bool elementCreated = false;
    // Brush width of erase and restore, in points.
    double defaultBrushSize = 50;
    QImage gridBackground;
    // Transparent: shown while a snapshot is taken; its aspect-fit area in
    // the canvas is the snapshot's area.
    QImage blankBackground;
    // The screen's device pixel ratio when unset.
    std::optional<double> screenScale;

    ElementView* selectedElement() const;
    // Switches the editing handles of the previous element off and those of
    // `element` on.
    void setSelectedElement(ElementView* element);

    // Outlets.
    CanvasHost* canvasHost = nullptr;
    // The canvas: the background image, and the element as its subview.
    CanvasImageView* imageView = nullptr;
    CanvasGestureRouter* panGestureRecognizer = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* doneButton = nullptr;
    QPushButton* moveButton = nullptr;
    QPushButton* eraseButton = nullptr;
    QPushButton* brushButton = nullptr;
    QPushButton* resetButton = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* redoButton = nullptr;

    bool isViewLoaded() const { return loaded_; }
    void loadViewIfNeeded();

    // Actions.
    void onEraseMode();
    void onRestoreMode();
    void onMoveMode();
    void onReset();
    void onUndo();
    void onRedo();
    void onDone();
    void onCancel();
    void onClose();

    // The canvas area under the blank background, rendered with alpha and
    // fitted into 1024 × 1024 points; null when there is nothing to render.
    QImage snapshotCanvas();
    // Builds the one element from picture `picture`, sized for the mode.
    void createElement(const QImage& picture);
    void applyMaskImage(const QImage& mask);
    // Enables the undo and redo buttons from the store, on the next main-queue turn.
    void refreshUndoButtons();

    // Canvas gestures (points in the canvas host's viewport coordinates).
    void handlePanWithGesture(CanvasPan& pan);
    void handlePinchWithGesture(CanvasPinch& pinch);
    void handleTapWithGesture(const QPointF& point);
    void handleDoubleTapWithGesture(const QPointF& point);

    // The snapshot factor of a background of `backgroundSize` shown in a
    // canvas of `canvasSize` (points): never below 1.
    static double snapshotFactor(const QSizeF& backgroundSize, const QSizeF& canvasSize);
    // The element's size factor s for its largest bounds side.
    static double elementSizeFactor(ImageEditMode mode, double canvasHeight, double elementSide, double screenScale);

    // ElementDelegate.
    void elementDidBeginMoving(ElementView* element) override;
    void elementDidChangeMoving(ElementView* element) override;
    void elementDidEndMoving(ElementView* element) override;
    void elementDidBeginRotating(ElementView* element) override;
    void elementDidChangeRotating(ElementView* element) override;
    void elementDidEndRotating(ElementView* element) override;
    void elementDidClose(ElementView* element) override;
    void elementDidTap(ElementView* element) override;
    void elementDidBeginShadow(ElementView* element) override;
    void elementDidChangeShadow(ElementView* element) override;
    void elementDidEndShadow(ElementView* element) override;
    void elementMaskUpdate(ElementView* element) override;

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl+Z and its redo are this screen's own while it is up, wherever
    // on it the focus is (the canvas after a stroke), not the menu bar's.
    bool event(QEvent* event) override;

private:
    enum class Mode { erase, restore, move };
    void viewDidLoad();
    void viewDidLayoutSubviews();
    void layoutViews();
    void setMode(Mode mode);
    void startingMode();
    void styleModeButtons(QPushButton* active);
    void stepHistory(bool undo);
    double currentScreenScale() const;
    ImageEditElementStore& store() const;

    QPointer<ElementView> selectedElement_;
    bool loaded_ = false;
    // The running pan has moved the element.
    bool panMoved_ = false;
};
