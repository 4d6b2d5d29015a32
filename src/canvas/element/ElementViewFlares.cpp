// The element side of a lens flare: its base picture with three handles,
// the pieces the preset builder adds (a centre piece, glares along the line
// through the canvas centre, brightness pieces), and laying every piece out
// for the flare's place on the canvas.
#include "canvas/element/ElementView.h"

#include "canvas/element/ElementHandleView.h"
#include "canvas/flare/FlareImageView.h"
#include "canvas/flare/FlarePresetBuilder.h"
#include "canvas/flare/FlareRandom.h"
#include "canvas/view/CanvasImageView.h"
#include "model/OEElementProperties.h"
#include "platform/resources/Resources.h"

namespace {

const AutoresizingMask kFlexibleSize = AutoresizingFlag::flexibleWidth | AutoresizingFlag::flexibleHeight;

QImage asset(const QString& name) { return platform::Resources::shared().image(name); }

} // namespace

// Builds the picture first, since setupMaskViews lays its views over it, then the handles, then
// the flags and images that apply to those handles. Called on a flare before its pieces, it leaves
// the picture behind them.
void ElementView::addFlareBaseImage(const QString& imageName, double width, double height)
{
    auto* base = new CanvasImageView();
    base->setFrame(QRectF(0, 0, width, height));
    base->setImage(asset(imageName));
    base->setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
    originalImage = base->image();
    contentView = base;
    base->setCenter(QPointF(bounds().width() * 0.5, bounds().height() * 0.5));
    base->setUserInteractionEnabled(false);
    base->setAutoresizingMask(kFlexibleSize);
    addSubview(base);

    setupMaskViews();

    for (ElementHandler handler : {ElementHandler::close, ElementHandler::rotate, ElementHandler::center}) {
        // A handle that already exists is kept, so none is made twice.
        if (handleView(handler))
            continue;
        ElementHandleView* handle = makeHandle(handler);
        addSubview(handle);
        placeHandle(handle, element_geometry::defaultPosition(handler));
    }

    setShowEditingHandlers(false);
    setEnableClose(true);
    setEnableRotate(true);
    // The centre handle is created and given its image, but this flag keeps it off until
    // enableCenter is set and updateEditingHandlers runs.
    enableFlip = false;
    enableCenter = false;
    minimumSize_ = defaultMinimumSize;
    setOutlineBorderColor(originalBorderColor);

    setHandlerImage(asset(QStringLiteral("element_close")), ElementHandler::close);
    setHandlerImage(asset(QStringLiteral("element_stretch")), ElementHandler::rotate);
    setHandlerImage(asset(QStringLiteral("element_center")), ElementHandler::center);

    initialBounds = bounds();
}

// In the element's own coordinates, not the canvas's. Before the base picture exists it falls back
// to the middle of the bounds, (61, 61) for a fresh 122 by 122 flare.
QPointF ElementView::flareBaseCenter() const
{
    return contentView ? contentView->center() : QPointF(bounds().width() / 2, bounds().height() / 2);
}

// The generator is made anew on each call, so the copies depend on ID alone; an ID that should
// repeat earlier copies has to be set before this runs.
bool ElementView::buildFlarePreset(const QString& name)
{
    FlareRandom random = FlareRandom::forElement(ID);
    return flares::buildFlarePreset(*this, name, random);
}

void ElementView::addFlareCenterPiece(const QString& imageName, double width, double height)
{
    appendFlarePiece(flarePieces::centerPiece(imageName, width, height, flareBaseCenter()));
}

// The piece is built from parentSize and parentCenter as they are now, so both must be set before
// the preset is built.
void ElementView::addFlarePiece(const QString& imageName, double depth, double opacity, double sizeFactor)
{
    appendFlarePiece(flarePieces::edgePiece(imageName, depth, opacity, sizeFactor, parentSize, parentCenter));
}

void ElementView::addFlarePieceAlt(const QString& imageName, double depth, double sizeFactor)
{
    appendFlarePiece(flarePieces::brightnessPiece(imageName, depth, sizeFactor, parentSize, parentCenter));
}

// List and subviews grow in the same order, which keeps flareElementViews back to front. A null
// piece is ignored.
void ElementView::appendFlarePiece(FlareImageView* piece)
{
    if (!piece)
        return;
    flareElementViews.append(piece);
    addSubview(piece);
}

void ElementView::layoutFlarePieces(std::optional<double> scale)
{
    const QPointF c = center();
    // parentCenter is twice the canvas centre, hence the halving. On a 400 by 300 canvas it is
    // (400, 300); a flare centred at (260, 190) gives dx 60 and dy 40, and one in the middle gives
    // zero for both.
    const double dx = c.x() - parentCenter.x() * 0.5;
    const double dy = c.y() - parentCenter.y() * 0.5;
    const double half = bounds().width() * 0.5;
    for (FlareImageView* piece : flareElementViews) {
        // The transform is replaced, not multiplied, so repeated calls during a drag don't
        // compound. Without a scale, pieces keep the one they last received.
        if (scale) {
            piece->setTransform(QTransform::fromScale(*scale, *scale));
            piece->scale = *scale;
        }
        piece->parentSize = parentSize;
        piece->layoutPiece(dx, dy, half);
    }
}

// Both values go to every piece, and the piece decides whether brightness counts. `ep` must be
// set.
void ElementView::applyFlareOpacity()
{
    for (FlareImageView* piece : flareElementViews)
        piece->applyElementRender(ep->opacity, ep->brightness);
}
