// One layer on the editor's canvas: a sky, an element, an overlay, a water
// reflection, a text picture, an imported cut-out or a lens flare. It holds
// the picture in a content view and, around it, what belongs to that layer:
// an optional cast shadow and water reflection behind the picture, the mask
// image, the pieces of a lens flare, and five handles on the picture's
// corners (close, rotate-and-scale, flip, centre, shadow).
//
// The view renders itself from its unprocessed picture and its properties
// `ep` (a record the element tools share, so it is held by pointer), reports
// its gestures to an ElementDelegate, and keeps its persistent twin, an
// ElementState, in step with an element store (the shared one, or the store
// set in `customElementStore`).
//
// Its rotation lives in the view's transform, its size in its bounds, its
// mirroring in the transforms of its picture, shadow and reflection views.
// `ep->groupID` 2 marks a lens flare, which has no picture of its own until
// its base image is added.
#pragma once

#include "canvas/element/ElementGeometry.h"
#include "canvas/flare/FlarePresetTarget.h"
#include "canvas/mask/PDLDrawView.h"
#include "canvas/view/CanvasView.h"
#include "model/ElementState.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class CanvasImageView;
class ElementColorFilter;
class ElementDelegate;
class ElementHandleView;
class ElementStateStore;
class FlareImageView;
struct OEElementProperties;

// What the content is.
enum class ElementSource { image = 0, video = 1, imageImport = 2 };

class ElementView : public CanvasView, public FlarePresetTarget, public PDLDrawViewDelegate {
    Q_OBJECT
public:
    // The tag that marks element views among the canvas's subviews.
    static constexpr int elementTag = 999;

    // An element around `contentView`, which already holds the picture; the
    // element takes the content view over. Sized to the picture plus
    // `defaultInset` on every side, at origin (0, 0).
    ElementView(CanvasImageView* contentView, qint64 elementID, QGraphicsItem* parent = nullptr);
    // A lens flare: 122 by 122 points, no picture; its base image and pieces
    // are added afterwards.
    explicit ElementView(qint64 elementID, QGraphicsItem* parent = nullptr);
    ~ElementView() override;

    // ---- content and identity ----
    ElementSource elementSource = ElementSource::image;
    ElementDelegate* delegate = nullptr;
    CanvasImageView* contentView = nullptr;
    // The unprocessed picture every render starts from.
    QImage originalImage;
    CanvasImageView* reflectionView = nullptr;
    bool hasReflection = false;
    // Reflection and shadow hang at the picture's bottom edge; false for the
    // category "Vantons".
    bool reflectionBottomAligned = true;
    CanvasImageView* shadowView = nullptr;
    bool hasShadow = false;
    QColor originalBorderColor = Qt::cyan;
    std::optional<ElementState> elementState;
    bool isDeleted = false;
    bool isLocked = false;
    bool isEditable = true;
    qint64 zIndex = 0;
    // When set, states go to this store instead of the shared element store.
    ElementStateStore* customElementStore = nullptr;
    // Host of a sky video, when the element shows one.
    CanvasView* skyVideoView = nullptr;
    double videoDuration = 10;
    float frameRate = 25;
    CanvasImageView* elementMaskView = nullptr;
    bool hasMask = false;
    bool editMaskMode = false;
    bool maskEraseMode = true;
    float maskOpacity = 1.0f;
    float maskSize = 0.3f;
    float maskSoftness = 0.3f;
    QPointF circleCenter;
    // This element instance's identity: a new UUID's text.
    QString ID;
    qint64 elementID = 0;
    double elementScale = 1;
    double absoluteScale = 1;
    double initialWidth = 100;
    std::shared_ptr<OEElementProperties> ep;
    bool isFlipped = false;
    // The canvas size × 2 and the canvas size (its centre × 2), for laying
    // out lens-flare pieces.
    QSizeF parentSize;
    QPointF parentCenter;
    // Back to front.
    QList<FlareImageView*> flareElementViews;
    double viewScale = 1;
    QVariant userInfo;
    int defaultInset = 11;
    double defaultMinimumSize = 33;
    QPointF beginningPoint;
    QPointF beginningCenter;
    QRectF initialBounds;
    double initialDistance = 0;
    double deltaAngle = 0;

    // ---- handles ----
    bool enableClose() const { return enableClose_; }
    void setEnableClose(bool enabled);
    bool enableRotate() const { return enableRotate_; }
    void setEnableRotate(bool enabled);
    bool enableShadow() const { return enableShadow_; }
    void setEnableShadow(bool enabled);
    // Take effect at the next updateEditingHandlers.
    bool enableFlip = true;
    bool enableCenter = false;
    bool showEditingHandlers() const { return showEditingHandlers_; }
    void setShowEditingHandlers(bool show);
    bool showEditingCorners() const { return showEditingCorners_; }
    void setShowEditingCorners(bool show);
    // Never below `defaultMinimumSize`; the shorter side of a resize stays at
    // least this long.
    double minimumSize() const { return minimumSize_; }
    void setMinimumSize(double size);
    QColor outlineBorderColor() const { return outlineBorderColor_; }
    void setOutlineBorderColor(const QColor& colour);

    ElementHandleView* handleView(ElementHandler handler) const;

    void updateEditingHandlers();
    void updateEditingCorners();
    // Keeps handles readable while the canvas is zoomed by `zoom`.
    void scaleHandles(double zoom);
    // Resizes by `scale` relative to the bounds at the start (state 0);
    // state 3 ends the resize, any other value continues it.
    void setScale(int state, float scale);
    void setShadow(bool enabled);
    void addReflection(CanvasImageView* source);
    void setReflection(bool enabled);
    void layoutReflection();
    void layoutShadow();
    QImage layerIcon() const;
    void removeElement();
    void centerElement(const QPointF& point);
    void setHandlerImage(const QImage& image, ElementHandler handler);
    void setHandlerPosition(ElementPosition position, ElementHandler handler);
    void setHandlerSize(int size);

    // ---- rendering ----
    // Renders the picture from `originalImage` and `ep`, sets its opacity,
    // applies the mask, then renders the reflection and the shadow. A lens
    // flare only sets the alpha of its pieces.
    void applyFilters();
    // Stores the number in `ep` and gives the view the filter it selects.
    void applyBlendMode(qint64 number);
    // The content view's current picture becomes the unprocessed picture.
    void contentCIImage();
    void renderReflection();
    void renderShadow();
    // Cuts the mask out of the shown picture (mirrored for a flipped element).
    void applyMask();
    // The drawing view over the picture and the mask image view, showing
    // the empty mask.
    void setupMaskViews();

    // ---- mask editing (ElementViewMask.cpp) ----
    PDLDrawView* drawView = nullptr;
    double circleRadius = 6;
    double circleLineWidth = 1;
    // The dashed circle that previews the brush size; replaced by each drawBrushCircle.
    CanvasView* dragCircleLayer = nullptr;
    // Painting on or off: the handles give way to a faint outline, the
    // drawing view takes touches and shows, the mask image view hides.
    void setMaskEditMode(bool on);
    // The brush width from `maskSize` and `absoluteScale` (doubled on the
    // tablet idiom), given to the drawing view's brush; returns it.
    double updateBrushWidth();
    void setMaskSize(float value);
    // The circle of the brush size in the middle of the element; with
    // `autoHide`, hidden again 0.25 s later.
    void showBrushCircle(bool autoHide, float value);
    void drawBrushCircle(const QPointF& point);
    // The stroke callbacks of the element's own drawing view.
    bool pdlDrawWithShouldBeginDrawingIn(PDLDrawView* view, const PDLTouch& touch) override;
    void pdlDrawWithDidBeginDrawingIn(PDLDrawView* view, const PDLTouch& touch) override;
    void pdlDrawWithIsDrawingIn(PDLDrawView* view, const PDLTouch& touch) override;
    void pdlDrawWithDidFinishDrawingIn(PDLDrawView* view, const PDLTouch& touch) override;
    void pdlDrawWithDidCancelDrawingIn(PDLDrawView* view, const PDLTouch& touch) override;
    // Folds the drawn strokes into the mask, renders, records one step.
    void commitMaskStroke();

    // ---- gestures (locations in the superview's coordinates; the shadow's
    // translation in the element's own, since the last change) ----
    void handleMoveGesture(ElementGesturePhase phase, const QPointF& location);
    void handleRotateGesture(ElementGesturePhase phase, const QPointF& location);
    void handleShadowGesture(ElementGesturePhase phase, const QPointF& translation);
    void handleCloseGesture();
    void handleFlipGesture();
    void handleTapGesture();
    void closeElement();
    void flipContent();

    // ---- states ----
    void captureElementState(bool noStep);
    void initElementState();
    void updateElementState();
    void restoreElementState(const ElementState& state);
    void restoreElementStateAnimated(const ElementState& state);
    // The store states go to: `customElementStore`, or the shared one.
    ElementStateStore& elementStore() const;

    // ---- lens flares (what the preset builder calls) ----
    // The base picture at the light source, with the close, rotate and
    // centre handles.
    void addFlareBaseImage(const QString& imageName, double width, double height) override;
    // An `element` piece of that size on the middle of the base picture.
    void addFlareCenterPiece(const QString& imageName, double width, double height) override;
    // An `edge` glare at `depth` along the line through the canvas centre.
    void addFlarePiece(const QString& imageName, double depth, double opacity, double sizeFactor) override;
    // A `brightness` piece, whose alpha follows `ep->brightness`.
    void addFlarePieceAlt(const QString& imageName, double depth, double sizeFactor) override;
    void appendFlarePiece(FlareImageView* piece) override;
    QPointF flareBaseCenter() const override;
    // Fills this fresh lens flare from the preset `name`, its random copies
    // drawn from a generator seeded by `ID`; false (and nothing built) when
    // no preset has that name.
    bool buildFlarePreset(const QString& name);
    // Lays every piece out for the element's place on the canvas; `scale`
    // also scales them (the rotate handle and the pinch pass elementScale).
    void layoutFlarePieces(std::optional<double> scale = std::nullopt);
    // A lens flare's render pass: the alpha of every piece from its own
    // opacity, the element's opacity and (brightness pieces) its brightness.
    void applyFlareOpacity();

private:
    void hideHandles();
    void commonInit(qint64 elementID);
    ElementHandleView* makeHandle(ElementHandler handler);
    void placeHandle(ElementHandleView* handle, ElementPosition position);
    void applyHandleFlag(ElementHandleView* handle, bool enabled);
    void refreshState(ElementState& state, bool maskOfSkies) const;
    // What follows the picture's render: opacity, mask, reflection, shadow.
    void finishRender();
    // While painting a mask, the last rendered picture before its mask was
    // cut out, with the source and properties it was rendered from: a
    // stroke changes only the mask, so its commit starts from this picture
    // instead of rendering it again.
    void keepUnmaskedPicture(const QImage& picture);
    bool reuseUnmaskedPicture();
    void applyStoredMask(const DeferredPng& stored);
    void followVideoFrame();
    bool gesturesAllowed() const { return !isLocked && isEditable; }
    void reportTap();

    bool enableClose_ = true;
    bool enableRotate_ = true;
    bool enableShadow_ = true;
    bool showEditingHandlers_ = true;
    bool showEditingCorners_ = true;
    double minimumSize_ = 0;
    QColor outlineBorderColor_ = Qt::transparent;
    ElementHandleView* closeImageView_ = nullptr;
    ElementHandleView* rotateImageView_ = nullptr;
    ElementHandleView* flipImageView_ = nullptr;
    ElementHandleView* centerImageView_ = nullptr;
    ElementHandleView* shadowImageView_ = nullptr;
    std::unique_ptr<ElementColorFilter> colorFilter_;
    QImage unmaskedPicture_;
    std::unique_ptr<OEElementProperties> unmaskedEp_;
    qint64 unmaskedSourceKey_ = 0;
};
