// Construction, handles, resizing, the reflection and shadow views, and the
// layer icon of an element view. Rendering, gestures, states and lens-flare
// pieces live in the files beside this one.
#include "canvas/element/ElementView.h"

#include "canvas/element/ElementDelegate.h"
#include "canvas/element/ElementHandleView.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEElementType.h"
#include "model/OEElementProperties.h"
#include "platform/resources/Resources.h"
#include "render/kernels/ElementColorFilter.h"
#include "render/kernels/KernelRegistry.h"

#include <QUuid>

#include <cmath>

namespace {

const char* handleImageName(ElementHandler handler)
{
    switch (handler) {
    case ElementHandler::close:
        return "element_close";
    case ElementHandler::rotate:
        return "element_stretch";
    case ElementHandler::flip:
        return "element_flip";
    case ElementHandler::center:
        return "element_center";
    case ElementHandler::shadow:
        return "element_shadow";
    }
    return "";
}

// Pins a corner handle to its corner while the element resizes: the two margins on the far sides
// may stretch, the two near ones stay fixed. The top left handle, for example, has flexible right
// and bottom margins. The centre handle lets everything flex.
AutoresizingMask handleAutoresizing(ElementPosition position)
{
    switch (position) {
    case ElementPosition::topLeft:
        return AutoresizingFlag::flexibleRightMargin | AutoresizingFlag::flexibleBottomMargin;
    case ElementPosition::topRight:
        return AutoresizingFlag::flexibleLeftMargin | AutoresizingFlag::flexibleBottomMargin;
    case ElementPosition::bottomLeft:
        return AutoresizingFlag::flexibleRightMargin | AutoresizingFlag::flexibleTopMargin;
    case ElementPosition::bottomRight:
        return AutoresizingFlag::flexibleLeftMargin | AutoresizingFlag::flexibleTopMargin;
    case ElementPosition::center:
        return autoresizing::allFlags();
    }
    return {};
}

const AutoresizingMask kFlexibleSize = AutoresizingFlag::flexibleWidth | AutoresizingFlag::flexibleHeight;

} // namespace

// Wraps a picture view in an element with room for the handles: with an inset of 11, a picture of
// 100 × 80 gives an element of 122 × 102. The order matters. The content is framed before the
// handles are placed, because placeHandle() reads its frame, and the handles exist before their
// images are set, because setHandlerImage() looks them up. Without a content view the picture
// counts as empty and the element is 22 × 22.
ElementView::ElementView(CanvasImageView* content, qint64 type, QGraphicsItem* parent) : CanvasView(parent)
{
    commonInit(type);
    originalImage = content ? content->image() : QImage();

    const QSizeF picture = content ? content->frame().size() : QSizeF();
    setFrame(QRectF(0, 0, picture.width() + 2 * defaultInset, picture.height() + 2 * defaultInset));
    setBackgroundColor(Qt::transparent);

    contentView = content;
    if (contentView) {
        contentView->setFrame(QRectF(defaultInset, defaultInset, picture.width(), picture.height()));
        contentView->setUserInteractionEnabled(false);
        contentView->setAutoresizingMask(kFlexibleSize);
        addSubview(contentView);
    }

    // Handles in the order close, rotate, flip, centre, shadow (back to front).
    for (ElementHandler handler : {ElementHandler::close, ElementHandler::rotate, ElementHandler::flip,
                                   ElementHandler::center, ElementHandler::shadow}) {
        ElementHandleView* handle = makeHandle(handler);
        addSubview(handle);
        placeHandle(handle, element_geometry::defaultPosition(handler));
    }

    // Settled without change handling; the caller assigns showEditingHandlers.
    showEditingHandlers_ = false;
    enableClose_ = true;
    enableRotate_ = true;
    enableFlip = true;
    enableCenter = false;
    minimumSize_ = defaultMinimumSize;
    setOutlineBorderColor(originalBorderColor);

    for (ElementHandler handler : {ElementHandler::close, ElementHandler::rotate, ElementHandler::flip,
                                   ElementHandler::center, ElementHandler::shadow})
        setHandlerImage(platform::Resources::shared().image(QString::fromLatin1(handleImageName(handler))), handler);

    setupMaskViews();

    // Taken while the element is still unscaled, as the base for absoluteScale in setScale().
    initialWidth = bounds().width();
    absoluteScale = 1;

    // The type may be missing from the catalogue; the element then gets no shadow handle. The
    // category test switches off bottom alignment, which changes where layoutReflection() and
    // layoutShadow() put their views.
    const std::shared_ptr<OEElementType> type_ = OELoadManager::shared().getElementByType(elementID);
    if (type_) {
        if (type_->category && type_->category->compare(QStringLiteral("Vantons"), Qt::CaseInsensitive) == 0)
            reflectionBottomAligned = false;
        enableShadow_ = type_->hasShadow;
    } else {
        enableShadow_ = false;
    }
    // Gives setScale() a base to work from even before a resize has begun with state 0.
    initialBounds = bounds();
}

// Builds an element without a content view or handles, which is why the methods below test those
// pointers before use. Group 2 makes centerElement() lay out the flare pieces and layerIcon() ask
// the catalogue.
ElementView::ElementView(qint64 type, QGraphicsItem* parent) : CanvasView(parent)
{
    commonInit(type);
    setFrame(QRectF(0, 0, 122, 122));
    initialWidth = bounds().width();
    absoluteScale = 1;
    ep->presetID = type;
    ep->groupID = 2;
    elementSource = ElementSource::image;
}

ElementView::~ElementView() = default;

// Must run first in both constructors: the frame, the handles and the minimum size are worked out
// from the inset and the default minimum set here. The properties and the colour filter are
// created anew, so two elements do not start out sharing settings.
void ElementView::commonInit(qint64 type)
{
    ep = std::make_shared<OEElementProperties>();
    colorFilter_ = std::make_unique<ElementColorFilter>(KernelRegistry::shared());
    ID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    elementID = type;
    defaultInset = 11;
    defaultMinimumSize = 33;
    setTag(elementTag);
    // The shadow is laid out at twice the picture's size and handles may be scaled up to 2, so
    // both can reach past the bounds, where clipping would cut them off.
    setClipsToBounds(false);
}

// ---- handles -----------------------------------------------------------------------------

ElementHandleView* ElementView::makeHandle(ElementHandler handler)
{
    // The side is twice the inset, 22 points for 11. Centred on a corner of the picture, an
    // unscaled handle therefore reaches exactly to the element's edge. The caller adds the handle
    // to the element and places it; here it is only built and remembered for handleView().
    auto* handle = new ElementHandleView(this, handler);
    handle->setFrame(QRectF(0, 0, 2 * defaultInset, 2 * defaultInset));
    handle->setBackgroundColor(Qt::transparent);
    switch (handler) {
    case ElementHandler::close:
        closeImageView_ = handle;
        break;
    case ElementHandler::rotate:
        rotateImageView_ = handle;
        break;
    case ElementHandler::flip:
        flipImageView_ = handle;
        break;
    case ElementHandler::center:
        centerImageView_ = handle;
        break;
    case ElementHandler::shadow:
        shadowImageView_ = handle;
        break;
    }
    return handle;
}

ElementHandleView* ElementView::handleView(ElementHandler handler) const
{
    switch (handler) {
    case ElementHandler::close:
        return closeImageView_;
    case ElementHandler::rotate:
        return rotateImageView_;
    case ElementHandler::flip:
        return flipImageView_;
    case ElementHandler::center:
        return centerImageView_;
    case ElementHandler::shadow:
        return shadowImageView_;
    }
    return nullptr;
}

// Puts the handle on the picture's frame as it is now, so the content must have its final size
// first. The tag records the position, which lets setHandlerSize() find the same corner again
// later.
void ElementView::placeHandle(ElementHandleView* handle, ElementPosition position)
{
    if (!handle)
        return;
    const QRectF content = contentView ? contentView->frame() : QRectF();
    handle->setCenter(element_geometry::handleCentre(position, content));
    handle->setAutoresizingMask(handleAutoresizing(position));
    handle->setTag(int(position));
}

void ElementView::applyHandleFlag(ElementHandleView* handle, bool enabled)
{
    // While the handles are hidden the setter just stores its flag, and the next
    // updateEditingHandlers() applies it. Without this test, enabling one handle on an element
    // that is not being edited would make it appear alone.
    if (!handle || !showEditingHandlers_)
        return;
    handle->setHidden(!enabled);
    handle->setUserInteractionEnabled(enabled);
}

void ElementView::setEnableClose(bool enabled)
{
    enableClose_ = enabled;
    applyHandleFlag(closeImageView_, enabled);
}

void ElementView::setEnableRotate(bool enabled)
{
    enableRotate_ = enabled;
    applyHandleFlag(rotateImageView_, enabled);
}

void ElementView::setEnableShadow(bool enabled)
{
    enableShadow_ = enabled;
    applyHandleFlag(shadowImageView_, enabled);
}

void ElementView::setShowEditingHandlers(bool show)
{
    showEditingHandlers_ = show;
    updateEditingHandlers();
}

void ElementView::setShowEditingCorners(bool show)
{
    showEditingCorners_ = show;
    updateEditingCorners();
}

void ElementView::setMinimumSize(double size)
{
    // A request below the default is raised to it: with a default of 33, 20 becomes 33 and 50
    // stays 50.
    minimumSize_ = std::max(size, defaultMinimumSize);
}

void ElementView::setOutlineBorderColor(const QColor& colour)
{
    outlineBorderColor_ = colour;
    if (contentView)
        contentView->setBorderColor(colour);
}

// Brings handles, border and mask views in line with showEditingHandlers_. When shown, a touchable
// handle is visible and takes the mouse exactly when its own flag is on, so a hidden handle cannot
// catch a click. When hidden, mask painting ends as well.
void ElementView::updateEditingHandlers()
{
    if (showEditingHandlers_) {
        const std::pair<ElementHandleView*, bool> touchable[] = {
            {closeImageView_, enableClose_},
            {rotateImageView_, enableRotate_},
            {flipImageView_, enableFlip},
            {shadowImageView_, enableShadow_},
        };
        for (const auto& [handle, enabled] : touchable) {
            if (!handle)
                continue;
            handle->setHidden(!enabled);
            handle->setUserInteractionEnabled(enabled);
        }
        // The centre handle is a mark without input, so its visibility is all there is to set.
        if (centerImageView_)
            centerImageView_->setHidden(!enableCenter);
        if (contentView)
            contentView->setBorderWidth(1);
        // Undoes the faint outline that updateEditingCorners() may have left.
        setOutlineBorderColor(originalBorderColor);
        return;
    }
    hideHandles();
    if (contentView)
        contentView->setBorderWidth(0);
    // Painting stops with the handles; only setMaskEditMode starts it again.
    if (drawView) {
        drawView->setIsEnabled(false);
        drawView->setUserInteractionEnabled(false);
        drawView->setHidden(true);
    }
    if (elementMaskView)
        elementMaskView->setHidden(true);
}

// Every handle hidden; all but the centre one also stop taking the mouse.
void ElementView::hideHandles()
{
    for (ElementHandler handler : {ElementHandler::close, ElementHandler::rotate, ElementHandler::flip,
                                   ElementHandler::center, ElementHandler::shadow}) {
        if (ElementHandleView* handle = handleView(handler)) {
            handle->setHidden(true);
            if (handler != ElementHandler::center)
                handle->setUserInteractionEnabled(false);
        }
    }
}

void ElementView::updateEditingCorners()
{
    if (showEditingCorners_) {
        const bool shown = showEditingHandlers_;
        // Raised for the length of the call so that updateEditingHandlers() takes its showing
        // branch, then put back. The handles can thus be visible while the flag is false, and in
        // that state applyHandleFlag() leaves them alone.
        showEditingHandlers_ = true;
        updateEditingHandlers();
        showEditingHandlers_ = shown;
        return;
    }
    hideHandles();
    if (contentView)
        contentView->setBorderWidth(1);
    QColor faint = originalBorderColor;
    faint.setAlphaF(0.3f);
    setOutlineBorderColor(faint);
}

// Works against the canvas zoom so the handles stay easy to hit: at a zoom of 0.5 a 22-point
// handle is scaled to 44 and still covers 22 on screen. From a zoom of 1.25 upwards the scale
// rests at 0.8 and the handles grow with the canvas. The centre handle is left out.
void ElementView::scaleHandles(double zoom)
{
    viewScale = element_geometry::handleViewScale(zoom);
    for (ElementHandleView* handle : {closeImageView_, rotateImageView_, flipImageView_, shadowImageView_}) {
        if (handle)
            handle->setTransform(QTransform::fromScale(viewScale, viewScale));
    }
}

void ElementView::setHandlerImage(const QImage& image, ElementHandler handler)
{
    if (ElementHandleView* handle = handleView(handler))
        handle->setImage(image);
}

void ElementView::setHandlerPosition(ElementPosition position, ElementHandler handler)
{
    placeHandle(handleView(handler), position);
}

void ElementView::setHandlerSize(int size)
{
    if (size <= 0)
        return;
    // A size of 30 gives an inset of 15 and a default minimum of 52.5, and a picture of 100 × 80
    // then sits in an element of 130 × 110. An odd size rounds up: 25 gives 13.
    defaultInset = int(std::lround(size * 0.5));
    defaultMinimumSize = defaultInset * 3.5;
    // Passes the current minimum through the setter again, so that it rises to the new default if
    // it lies below it.
    setMinimumSize(minimumSize_);

    const QPointF keptCenter = center();
    const QTransform keptTransform = transform();
    // The picture's width and height are flexible, so it would be stretched along with the new
    // frame if it stayed inside while the frame changes.
    if (contentView)
        contentView->removeFromSuperview();
    // The frame is set without rotation so that its size is the element's own. Centre and
    // transform, saved above, are put back at the end, which leaves the element where it was on
    // the canvas.
    setTransform(QTransform());
    const QSizeF picture = contentView ? contentView->frame().size() : QSizeF();
    setFrame(QRectF(0, 0, picture.width() + 2 * defaultInset, picture.height() + 2 * defaultInset));
    if (contentView) {
        contentView->setCenter(QPointF(bounds().width() * 0.5, bounds().height() * 0.5));
        addSubview(contentView);
        sendSubviewToBack(contentView);
    }
    for (ElementHandler handler : {ElementHandler::close, ElementHandler::rotate, ElementHandler::flip,
                                   ElementHandler::center, ElementHandler::shadow}) {
        ElementHandleView* handle = handleView(handler);
        if (!handle)
            continue;
        handle->setFrame(QRectF(0, 0, 2 * defaultInset, 2 * defaultInset));
        // The tag holds the position given by placeHandle(), so a handle moved with
        // setHandlerPosition() keeps its new corner. The range test protects the cast to the enum.
        const int tag = handle->tag();
        if (tag >= 0 && tag <= 4)
            placeHandle(handle, ElementPosition(tag));
    }
    setCenter(keptCenter);
    setTransform(keptTransform);
}

// ---- resizing and moving -----------------------------------------------------------------

void ElementView::setScale(int state, float scale)
{
    if (!gesturesAllowed())
        return;
    // State 0 starts a resize and stores its base. Later scales refer to that base and not to the
    // previous step, so sending 1.5 twice still gives 1.5 times the size.
    if (state == 0) {
        initialBounds = bounds();
        return;
    }
    const std::optional<double> factor = element_geometry::resizeFactor(scale, minimumSize_, initialBounds.size());
    if (!factor)
        return;
    // The picture and the handles follow through their autoresizing masks; the reflection and the
    // shadow also need their centres worked out again below.
    setBounds(QRectF(initialBounds.topLeft(), initialBounds.size() * *factor));
    elementScale = *factor;
    layoutReflection();
    layoutShadow();
    setNeedsDisplay();
    // State 3 ends the resize: a video is fitted to the picture's frame again and shown, and the
    // delegate hears of the change. During the steps before it the video view stays hidden.
    if (state == 3) {
        if (elementSource == ElementSource::video && skyVideoView) {
            followVideoFrame();
            skyVideoView->setHidden(false);
        }
        if (delegate)
            delegate->elementDidChangeRotating(this);
    } else if (skyVideoView) {
        skyVideoView->setHidden(true);
    }
    // Measured from the width at construction, so it adds up over several resizes: 122 to 183 and
    // then to 244 gives 2, while elementScale, which covers the last resize alone, is 1.33.
    absoluteScale = bounds().width() / initialWidth;
    updateBrushWidth();
}

void ElementView::followVideoFrame()
{
    if (skyVideoView && contentView)
        skyVideoView->setFrame(contentView->frame());
}

void ElementView::centerElement(const QPointF& point)
{
    if (!gesturesAllowed())
        return;
    setCenter(point);
    // Follows setCenter() so that the pieces are laid out with the element already in its new
    // place.
    if (ep->groupID == 2)
        layoutFlarePieces();
}

void ElementView::removeElement() { closeElement(); }

// ---- shadow and reflection -------------------------------------------------------------

void ElementView::setShadow(bool enabled)
{
    setEnableShadow(enabled);
    if (!enabled)
        return;
    auto* shadow = new CanvasImageView();
    // A provisional size: layoutShadow() below sets the bounds from the picture.
    shadow->setFrame(QRectF(0, 0, 180, 180));
    if (contentView)
        shadow->setImage(contentView->image());
    shadow->setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
    shadow->setUserInteractionEnabled(false);
    shadow->setAutoresizingMask(kFlexibleSize);
    if (shadowView) {
        // A second shadow replaces the first rather than stacking behind it.
        shadowView->removeFromSuperview();
        delete shadowView;
    }
    shadowView = shadow;
    // Index 0 is the back, so the shadow lies behind the picture and the handles.
    insertSubview(shadow, 0);
    layoutShadow();
    renderShadow();
    hasShadow = true;
}

void ElementView::addReflection(CanvasImageView* source)
{
    auto* reflection = new CanvasImageView();
    reflection->setFrame(QRectF(0, 0, 100, 100));
    if (source)
        reflection->setImage(source->image());
    reflection->setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
    reflection->setUserInteractionEnabled(false);
    reflection->setAutoresizingMask(kFlexibleSize);
    const QTransform content = contentView ? contentView->transform() : QTransform();
    // Qt applies the left factor first, so the picture's own transform comes before the
    // upside-down mirror. A picture flipped sideways, scale (−1, 1), gives (−1, −1).
    reflection->setTransform(content * QTransform::fromScale(1, -1));
    if (reflectionView) {
        reflectionView->removeFromSuperview();
        delete reflectionView;
    }
    reflectionView = reflection;
    insertSubview(reflection, 0);
    layoutReflection();
    renderReflection();
}

void ElementView::setReflection(bool enabled)
{
    if (!enabled)
        return;
    addReflection(contentView);
    hasReflection = true;
}

void ElementView::layoutReflection()
{
    if (!reflectionView)
        return;
    const double i = defaultInset;
    const double contentHeight = contentView ? contentView->frame().height() : 0;
    if (reflectionBottomAligned) {
        const QSizeF size = reflectionView->frame().size();
        // Lines up the left edges and lets the reflection start one point above the picture's
        // bottom edge, so no gap shows between them. With an inset of 11, a picture 80 high and a
        // reflection of 100 × 100, the centre is (61, 140): the reflection begins at 90 and the
        // picture ends at 91.
        reflectionView->setCenter(QPointF(i + size.width() / 2, i + contentHeight - 1 + size.height() / 2));
    } else {
        const double boundsHeight = contentView ? contentView->bounds().height() : 0;
        // Centred across the element, 1.47 picture heights below the picture's top: a height of
        // 100 gives 11 + 147 = 158. A reflection of the same height would begin at 108 and overlap
        // the picture by 3 points.
        reflectionView->setCenter(QPointF(bounds().width() * 0.5, i + boundsHeight * 1.47));
    }
    setNeedsDisplay();
}

void ElementView::layoutShadow()
{
    if (!shadowView)
        return;
    const double i = defaultInset;
    const QRectF content = contentView ? contentView->bounds() : QRectF();
    // Twice the picture's size, centred on its bottom edge. A picture of 100 × 80 gets a shadow of
    // 200 × 160 around y 91, whose top edge falls at 11, level with the picture's. Without bottom
    // alignment the centre moves up slightly, to 89.4.
    shadowView->setBounds(QRectF(content.topLeft(), content.size() * 2));
    const double y = reflectionBottomAligned ? i + content.height() : i + content.height() * 0.98;
    shadowView->setCenter(QPointF(bounds().width() * 0.5, y));
    setNeedsDisplay();
}

QImage ElementView::layerIcon() const
{
    // An element of group 2 may have no content view, so its icon is looked up by preset, with a
    // general background picture when the catalogue has none. Other elements show their current
    // content picture, or a null image without a content view.
    if (ep->groupID == 2) {
        const std::optional<QString> icon = OELoadManager::shared().getElementIcon(ep->presetID);
        return platform::Resources::shared().image(icon ? *icon : QStringLiteral("iconBackground.png"));
    }
    return contentView ? contentView->image() : QImage();
}
