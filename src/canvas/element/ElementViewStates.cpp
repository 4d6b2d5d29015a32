// The bridge between an element view and its ElementState: the first state
// of a new element, capturing the view into its state (with or without an
// undo step), and restoring a state onto the view (plain, or the offset
// restore of a duplicate). States hold deep copies of the properties, so
// later edits of the view never change a recorded state.
//
// States come from project files too: a restore applies only finite
// geometry and sizes that are not negative, keeps the current mask when the
// stored one does not decode (and says so in the log), and scales a mask of
// another size to the picture.
#include "canvas/element/ElementView.h"

#include "canvas/view/CanvasImageView.h"
#include "common/PngEncoding.h"
#include "model/ElementStateStore.h"
#include "model/ElementStore.h"
#include "model/OEElementProperties.h"
#include "platform/log/Log.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/resources/Resources.h"

#include <QUuid>

#include <cmath>

namespace {

bool finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// A zero width or height passes; a negative or non-finite one fails, and the restore then leaves
// the view's bounds as they are.
bool finiteSize(const QRectF& r)
{
    return finite(r.topLeft()) && std::isfinite(r.width()) && std::isfinite(r.height()) && r.width() >= 0 &&
           r.height() >= 0;
}

bool finite(const QTransform& t)
{
    const double entries[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    for (double v : entries) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

} // namespace

// A custom store wins over the shared one, so captures and index numbers of such an element go to
// its own store.
ElementStateStore& ElementView::elementStore() const
{
    if (customElementStore)
        return *customElementStore;
    return ElementStore::shared();
}

// Writes the view's present look into `s` and nothing else: identifiers, index, image and the
// deleted, locked and visible flags stay as they were. A part whose subview is missing keeps the
// value `s` already had.
void ElementView::refreshState(ElementState& s, bool maskOfSkies) const
{
    s.center = center();
    s.bounds = bounds();
    s.transform = transform();
    s.alpha = float(alpha());
    s.isFlipped = isFlipped;
    if (contentView)
        s.contentTransform = contentView->transform();
    s.hasMask = hasMask;
    // A sky layer's mask is recorded only when `maskOfSkies` is set, as initElementState does.
    // Later captures pass false, so a sky layer's state keeps the mask it already holds.
    if (elementMaskView && !elementMaskView->image().isNull() && (maskOfSkies || !ep->skyLayer))
        s.elementMask = DeferredPng::fromImage(elementMaskView->image());
    s.ep = *ep;
    if (shadowView)
        s.shadowTransform = shadowView->transform();
    if (reflectionView)
        s.reflectionTransform = reflectionView->transform();
}

// Changes only the element's own state; the store hears of it through captureElementState.
void ElementView::updateElementState()
{
    if (!elementState)
        return;
    refreshState(*elementState, false);
    elementState->isDeleted = isDeleted;
    elementState->isLocked = isLocked;
    elementState->isVisible = !isHidden();
}

// The state is refreshed before the store gets it, otherwise the store would record the look from
// before the edit. Without a state nothing is recorded, so initElementState or restoreElementState
// has to come first.
void ElementView::captureElementState(bool noStep)
{
    if (!elementState)
        return;
    updateElementState();
    elementStore().update(*elementState, noStep, StateChangeType::elementData);
}

// Fills in defaults, then lets refreshState overwrite those the view can answer, such as centre,
// bounds, alpha and properties. What survives from here is the identifiers, the flags,
// `shadowWarp`, `ip` and `image`.
void ElementView::initElementState()
{
    ElementState state;
    state.id = QUuid::createUuid();
    state.stateType = StateType::element;
    state.ID = ID;
    state.elementID = elementID;
    state.ep = OEElementProperties();
    state.center = center();
    state.bounds = QRectF();
    state.alpha = 1;
    state.isFlipped = false;
    state.shadowWarp = QPointF(0.5, 1.2);
    state.hasMask = false;
    state.isDeleted = false;
    state.index = 0;
    state.isVisible = true;
    state.isLocked = false;
    state.ip = OEImageProperties();
    const QImage blank = platform::Resources::shared().image(QStringLiteral("blankMask100x100"));
    if (!blank.isNull()) {
        // The same bytes serve as picture and mask. refreshState replaces the mask if the mask
        // view has an image, while `image` keeps the blank.
        state.image = pngBytes(blank);
        state.elementMask = state.image;
    }
    elementState = state;
    refreshState(*elementState, true);
    ElementStateStore& store = elementStore();
    // The index is set before the update so that the recorded state carries it; `true` asks for no
    // undo step.
    elementState->index = store.nextIndex();
    store.update(*elementState, true, StateChangeType::elementData);
}

// Puts a stored mask into the mask view only; the picture changes when applyFilters later reaches
// applyMask. The picture must already be in place, because the mask is sized to it.
void ElementView::applyStoredMask(const DeferredPng& stored)
{
    if (!elementMaskView)
        return;
    const QImage picture = contentView ? contentView->image() : QImage();
    QImage mask = stored.heldImage();
    if (mask.isNull()) {
        // The picture's longer side becomes the limit, 1200 for a picture of 1200 × 800, since the
        // mask is brought to the picture's size below anyway.
        platform::ImageDecodeLimits limits;
        if (!picture.isNull())
            limits.maximumSide = std::max(picture.width(), picture.height());
        const platform::DecodedImage decoded = platform::decodeImageData(stored.bytes(), limits);
        if (!decoded.ok()) {
            platform::platformLog(QStringLiteral("restoreElementState - mask kept, stored mask does not decode: ") +
                                  decoded.error);
            return;
        }
        mask = decoded.image;
    }
    // Proportions are ignored on purpose: a 100 × 100 mask on a 1200 × 800 picture has to cover
    // all of it, and with equal sizes each mask pixel meets one picture pixel.
    if (!picture.isNull() && mask.size() != picture.size())
        mask = mask.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    elementMaskView->setImage(mask);
}

void ElementView::restoreElementState(const ElementState& state)
{
    elementState = state;

    // The view keeps its own groupID, on which applyFilters chooses between flare and picture. The
    // properties go into a new object, so other holders of the old pointer keep the old values.
    const qint64 groupID = ep->groupID;
    ep = std::make_shared<OEElementProperties>(state.ep);
    ep->groupID = groupID;

    if (finite(state.center))
        setCenter(state.center);
    if (std::isfinite(state.alpha))
        setAlpha(state.alpha);
    isFlipped = state.isFlipped;

    if (contentView && finite(state.contentTransform))
        contentView->setTransform(state.contentTransform);
    if (finiteSize(state.bounds))
        setBounds(state.bounds);
    if (finite(state.transform))
        setTransform(state.transform);

    if (elementSource == ElementSource::video) {
        platform::debugLog(QStringLiteral("elementSource == .video"));
        followVideoFrame();
        if (skyVideoView && contentView)
            skyVideoView->setTransform(contentView->transform());
        const platform::DecodedImage frame = platform::decodeImageData(state.image, platform::ImageDecodeLimits());
        if (frame.ok() && contentView) {
            const QSizeF points = frame.image.deviceIndependentSize();
            // `image` may still be the blank from initElementState rather than a frame, so both
            // sides must exceed 100 points: 100 × 100 is passed over. An accepted frame becomes
            // the source that applyFilters renders from, and it is set before the mask is sized to
            // it.
            if (points.width() > 100 && points.height() > 100) {
                contentView->setImage(frame.image);
                contentCIImage();
            }
        }
    }

    // Needs the restored bounds. With an initial width of 200 and bounds 300 wide the scale is
    // 1.5, and a `maskSize` of 0.5 gives a brush of 1.5 × 11 = 16.5, doubled on a tablet.
    absoluteScale = bounds().width() / initialWidth;
    updateBrushWidth();

    hasMask = state.hasMask;
    applyStoredMask(state.elementMask);

    if (shadowView && finite(state.shadowTransform))
        shadowView->setTransform(state.shadowTransform);
    if (reflectionView && finite(state.reflectionTransform))
        reflectionView->setTransform(state.reflectionTransform);

    applyBlendMode(state.ep.blendMode);

    setNeedsDisplay();
    layoutReflection();
    layoutShadow();
    // Runs once properties, flip and mask are all restored, because the render cuts out the mask,
    // mirrored if flipped, and makes reflection and shadow from the result.
    applyFilters();

    isDeleted = state.isDeleted;
    isLocked = state.isLocked;
    // Locking hides the handlers and stops touches; unlocking gives back touches only.
    if (isLocked) {
        setShowEditingHandlers(false);
        setUserInteractionEnabled(false);
    } else {
        setUserInteractionEnabled(true);
    }
    setHidden(!state.isVisible);
    platform::debugLog(QStringLiteral("restore Element groupID ") + QString::number(ep->groupID));
}

// Lays another element's state over this one, shifted by 10 points each way: a centre of (100, 50)
// becomes (110, 60). `elementState` is not replaced, so the duplicate keeps its own identity, and
// a later capture reads the new look into it.
void ElementView::restoreElementStateAnimated(const ElementState& state)
{
    if (!elementState)
        return;
    const QPointF offsetCenter = state.center + QPointF(10, 10);
    if (finite(offsetCenter))
        setCenter(offsetCenter);
    if (std::isfinite(state.alpha))
        setAlpha(state.alpha);
    isFlipped = state.isFlipped;

    // Placed at once: a capture that follows reads the final geometry.
    if (contentView && finite(state.contentTransform))
        contentView->setTransform(state.contentTransform);
    if (finiteSize(state.bounds))
        setBounds(state.bounds);
    if (finite(state.transform))
        setTransform(state.transform);

    // No frame is taken from `state.image` here, unlike in restoreElementState; the picture
    // already shown stays.
    if (elementSource == ElementSource::video) {
        followVideoFrame();
        if (skyVideoView && contentView)
            skyVideoView->setTransform(contentView->transform());
    }

    absoluteScale = bounds().width() / initialWidth;
    updateBrushWidth();
    hasMask = state.hasMask;
    applyStoredMask(state.elementMask);

    // Taken whole, groupID included, and before applyBlendMode, which writes into `ep`.
    ep = std::make_shared<OEElementProperties>(state.ep);
    // The copy draws as its original does: its blend mode, and its shadow
    // and reflection where the original had moved them.
    applyBlendMode(state.ep.blendMode);
    if (shadowView && finite(state.shadowTransform))
        shadowView->setTransform(state.shadowTransform);
    if (reflectionView && finite(state.reflectionTransform))
        reflectionView->setTransform(state.reflectionTransform);

    setNeedsDisplay();
    layoutReflection();
    layoutShadow();
    applyFilters();

    isDeleted = state.isDeleted;
    isLocked = state.isLocked;
    if (isLocked) {
        setShowEditingHandlers(false);
        setUserInteractionEnabled(false);
    } else {
        setUserInteractionEnabled(true);
    }
    setHidden(!state.isVisible);
}
