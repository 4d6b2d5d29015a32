// The element side of a lens flare, placed on a canvas as the editor places
// one: the default preset builds its base picture with three handles and its
// pieces through the element's adders; every piece is laid out for the
// flare's place; at the canvas centre a ring flattened to nothing is neither
// drawn nor hit, and hit tests and mappings through the element still work;
// the render pass only sets the pieces' alphas.
#include "ElementViewTestSupport.h"

#include "canvas/flare/FlareImageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace element_test;

namespace {

// An 800 by 600 canvas holding one flare built from the default preset.
struct FlareCanvas {
    // Puts the light at the middle of the canvas, with a parent size twice the canvas size. Place
    // and parent size are set before the preset is built, and tests that need another place move
    // the flare afterwards with centerElement().
    FlareCanvas()
        : canvas(QRectF(0, 0, 800, 600))
    {
        flare = new ElementView(300);
        canvas.addSubview(flare);
        flare->setCenter(QPointF(400, 300));
        flare->parentSize = QSizeF(1600, 1200);
        flare->parentCenter = QPointF(800, 600);
        flare->buildFlarePreset(QStringLiteral("ORVINE1"));
    }
    CanvasView canvas;
    ElementView* flare;
};

// A piece's centre is in the flare's own coordinates, since the flare is its superview. Converting
// it to the flare's superview makes it comparable with light positions given in canvas points.
QPointF inCanvas(const ElementView& flare, const FlareImageView& piece)
{
    return flare.convertPointTo(piece.center(), flare.superview());
}

} // namespace

TEST_F(ElementTest, defaultPresetGivesTheFlareItsBaseAndThreeHandles)
{
    FlareCanvas f;
    ASSERT_NE(f.flare->contentView, nullptr);
    EXPECT_FALSE(f.flare->originalImage.isNull());
    // The flare is 122 points wide and high, so its middle is at 61.
    EXPECT_EQ(f.flare->contentView->center(), QPointF(61, 61));
    EXPECT_NE(f.flare->handleView(ElementHandler::close), nullptr);
    EXPECT_NE(f.flare->handleView(ElementHandler::rotate), nullptr);
    EXPECT_NE(f.flare->handleView(ElementHandler::center), nullptr);
    EXPECT_EQ(f.flare->handleView(ElementHandler::flip), nullptr);
    EXPECT_EQ(f.flare->handleView(ElementHandler::shadow), nullptr);
    EXPECT_FALSE(f.flare->showEditingHandlers());
    EXPECT_FALSE(f.flare->enableFlip);
    EXPECT_DOUBLE_EQ(f.flare->minimumSize(), 33);
    EXPECT_NE(f.flare->elementMaskView, nullptr);
    // Keeps the loop below from passing on an empty list.
    ASSERT_GT(f.flare->flareElementViews.size(), 5);
    for (FlareImageView* piece : f.flare->flareElementViews)
        EXPECT_EQ(piece->superview(), f.flare);
    // Shown handles: close and rotate only.
    f.flare->setShowEditingHandlers(true);
    EXPECT_FALSE(f.flare->handleView(ElementHandler::close)->isHidden());
    EXPECT_FALSE(f.flare->handleView(ElementHandler::rotate)->isHidden());
    // The centre handle exists but stays hidden even while the editing handles are shown.
    EXPECT_TRUE(f.flare->handleView(ElementHandler::center)->isHidden());
    // The layers panel shows the background icon for a flare without one.
    EXPECT_FALSE(f.flare->layerIcon().isNull());
}

TEST_F(ElementTest, flarePiecesLieOnTheLineThroughTheCanvasCentre)
{
    FlareCanvas f;
    const QPointF canvasCentre(400, 300);
    // The two lights lie on opposite sides of the canvas centre, so both signs of the offset are
    // covered.
    for (const QPointF light : {QPointF(200, 150), QPointF(650, 420)}) {
        f.flare->centerElement(light);
        for (FlareImageView* piece : f.flare->flareElementViews) {
            // Dash pieces are not held to this formula; the test with the flare at the canvas
            // centre checks their place, including offsetY.
            if (piece->flareElementType == FlareElementTypes::dash)
                continue;
            const double offset = piece->flareElementType == FlareElementTypes::element ? piece->offsetY : 0;
            // Depth 1 lies on the light and depth 0 on the canvas centre. For light (200, 150) and
            // depth 0.5 the offset is -0.5 * (-200, -150) = (100, 75), which gives (300, 225),
            // halfway between the two. An element piece is then shifted down by its offsetY.
            const QPointF expected = light + (piece->depth - 1) * (light - canvasCentre) + QPointF(0, offset);
            const QPointF at = inCanvas(*f.flare, *piece);
            EXPECT_NEAR(at.x(), expected.x(), 1e-6) << int(piece->flareElementType) << " depth " << piece->depth;
            EXPECT_NEAR(at.y(), expected.y(), 1e-6) << int(piece->flareElementType) << " depth " << piece->depth;
            EXPECT_EQ(piece->parentSize, QSizeF(1600, 1200));
        }
    }
}

TEST_F(ElementTest, flareAtTheCanvasCentreDrawsNoRingAndStillMapsAndHits)
{
    FlareCanvas f;
    // A ring the way a preset builder stacks one.
    auto* ring = new FlareImageView(QRectF(0, 0, 40, 40));
    ring->flareElementType = FlareElementTypes::chromaring;
    ring->depth = 0.5;
    // The ring has to be attached before the flare is centred, because that call lays out the
    // pieces the flare holds.
    f.flare->appendFlarePiece(ring);
    f.flare->centerElement(QPointF(400, 300));
    int rings = 0;
    for (FlareImageView* piece : f.flare->flareElementViews) {
        // With the light on the canvas centre the distance between them is zero, so depth no
        // longer matters and the pieces gather at the flare's middle. Only element and dash pieces
        // keep their vertical offset.
        EXPECT_EQ(piece->center(), QPointF(61, 61 + (piece->flareElementType == FlareElementTypes::element ||
                                                             piece->flareElementType == FlareElementTypes::dash
                                                         ? piece->offsetY
                                                         : 0)));
        if (piece->flareElementType != FlareElementTypes::chromaring)
            continue;
        ++rings;
        EXPECT_TRUE(piece->isCollapsed());
        EXPECT_FALSE(piece->isVisible());
        // Point conversion needs the inverse of the transform, and a ring scaled to zero would
        // have none. The collapsed state and the hidden view stand for the flattened ring, while
        // the transform stays usable.
        EXPECT_TRUE(piece->transform().isInvertible());
    }
    EXPECT_GT(rings, 0);
    // Hit tests and mappings through the flare at the light source.
    f.flare->setShowEditingHandlers(true);
    CanvasView* hit = f.canvas.hitTest(QPointF(400, 300));
    EXPECT_NE(hit, nullptr);
    const QPointF local = f.flare->convertPointFrom(QPointF(400, 300), &f.canvas);
    EXPECT_EQ(local, QPointF(61, 61));
    for (FlareImageView* piece : f.flare->flareElementViews) {
        const QPointF mapped = piece->convertPointFrom(QPointF(400, 300), &f.canvas);
        // This includes the collapsed rings, where a division by a zero scale would show up as
        // infinity or NaN.
        EXPECT_TRUE(std::isfinite(mapped.x()) && std::isfinite(mapped.y()));
    }
    const QImage shot = f.canvas.snapshotImage(1.0, QRectF(300, 200, 200, 200));
    EXPECT_FALSE(shot.isNull());

    // Away from the centre the ring shows again.
    f.flare->centerElement(QPointF(100, 100));
    for (FlareImageView* piece : f.flare->flareElementViews) {
        if (piece->flareElementType == FlareElementTypes::chromaring) {
            EXPECT_TRUE(piece->isVisible());
        }
    }
}

TEST_F(ElementTest, rotateDragScalesEveryFlarePiece)
{
    FlareCanvas f;
    f.flare->initElementState();
    const QPointF c = f.flare->center();
    // The drag starts 50 points from the centre and ends at 100 in the same direction, so the
    // factor is 100 / 50 = 2 without any turn, and 122 grows to 244. The end repeats the last
    // position and must not scale again.
    f.flare->handleRotateGesture(ElementGesturePhase::began, c + QPointF(50, 0));
    f.flare->handleRotateGesture(ElementGesturePhase::changed, c + QPointF(100, 0));
    f.flare->handleRotateGesture(ElementGesturePhase::ended, c + QPointF(100, 0));
    EXPECT_EQ(f.flare->bounds().size(), QSizeF(244, 244));
    for (FlareImageView* piece : f.flare->flareElementViews) {
        // Edge and ring pieces are left out, so this test says nothing about their scale.
        if (piece->flareElementType == FlareElementTypes::edge || piece->flareElementType == FlareElementTypes::chromaring)
            continue;
        EXPECT_DOUBLE_EQ(piece->scale, 2.0) << int(piece->flareElementType);
    }
    // The three phases of one drag add up to a single undo step.
    EXPECT_EQ(store().undoStack.size(), 1);
}

TEST_F(ElementTest, flareRenderPassOnlySetsPieceAlphas)
{
    ElementView flare(300);
    flare.addFlareBaseImage(QStringLiteral("blankMask100x100"), 70, 70);
    // A QImage copy shares its cache key with the source, and changing or replacing the picture
    // gives another key. Comparing keys later therefore shows whether the pass touched it.
    const QImage base = flare.contentView->image();
    // One piece before and after the pass. The first six kinds get their own opacity times
    // ep.opacity, as in 0.8 * 0.5 = 0.4. Centre and edge keep the alpha they started with, and
    // brightness takes ep.brightness whatever its own opacity is.
    struct Row {
        FlareElementTypes kind;
        double opacity;
        double startAlpha;
        double alpha;
    };
    // ep.opacity 0.5, ep.brightness 0.3.
    const Row rows[] = {
        {FlareElementTypes::dash, 0.8, 1, 0.4},
        {FlareElementTypes::element, 1.0, 1, 0.5},
        {FlareElementTypes::caustic, 0.5, 1, 0.25},
        {FlareElementTypes::chromaring, 0.2, 1, 0.1},
        {FlareElementTypes::dashCaustic, 1.0, 1, 0.5},
        {FlareElementTypes::rotateElement, 0.6, 1, 0.3},
        {FlareElementTypes::center, 0.8, 0.9, 0.9},
        {FlareElementTypes::edge, 0.8, 0.6, 0.6},
        {FlareElementTypes::brightness, 0.8, 0, 0.3},
    };
    for (const Row& row : rows) {
        auto* piece = new FlareImageView(QRectF(0, 0, 10, 10));
        piece->flareElementType = row.kind;
        piece->opacity = row.opacity;
        // Centre and edge start at 0.9 and 0.6, so an unwanted write of 1 or of opacity * 0.5
        // would be noticed.
        piece->setAlpha(row.startAlpha);
        flare.appendFlarePiece(piece);
    }
    flare.ep->opacity = 0.5f;
    flare.ep->brightness = 0.3f;
    flare.applyFilters();
    // Pieces are appended in row order, so index i is the piece of row i. The tolerance absorbs
    // the float values, as 0.3f is not exactly 0.3.
    for (int i = 0; i < int(std::size(rows)); ++i)
        EXPECT_NEAR(flare.flareElementViews.at(i)->alpha(), rows[i].alpha, 1e-6) << int(rows[i].kind);
    // The flare's own picture is not rendered.
    EXPECT_EQ(flare.contentView->image().cacheKey(), base.cacheKey());
    // ep.opacity of 0.5 reaches the pieces but not the base picture's view.
    EXPECT_DOUBLE_EQ(flare.contentView->alpha(), 1.0);
}
