// Lens-flare pieces: where each kind sits, how it turns, scales and fades
// as the light moves (a table over the cases that matter: the canvas
// centre, depths 0, -1 and 2, dashes level with the light, the edge glare
// near and beyond each border), the alpha each kind takes when its element
// renders, and a ring at the canvas centre that draws nothing and breaks
// no hit test or mapping.
#include "canvas/flare/FlareImageView.h"

#include "canvas/view/CanvasView.h"

#include "support/TestEnvironment.h"

#include <QGraphicsScene>
#include <QPainter>

#include <cmath>
#include <optional>

namespace {

// The point (half, half) is the middle of the flare view in its own coordinates, and that is where
// the light sits.
constexpr double half = 61; // a 122-point flare view

// An empty scale or alpha is itself an expectation: the layout must leave that value unset. An
// empty angle only skips the check of the rotation.
struct LayoutCase {
    const char* name;
    FlareElementTypes kind;
    double depth, offsetY;
    double dx, dy;
    // Given in the flare view's coordinates, not the canvas's.
    QPointF center;
    std::optional<double> scale, alpha;
    std::optional<double> angle; // rotation of the transform, radians
};

// A 1000 x 800 canvas: parent size twice that.
const QSizeF parentSize(2000, 1600);

// The light at (o, r) from the canvas's top-left corner, as (dx, dy) from its centre.
constexpr double dxAt(double o) { return o - 500; }
// The canvas is 800 high with its centre at 400, so dyAt(5), five points below the top border, is
// -395.
constexpr double dyAt(double r) { return r - 400; }

TEST(FlareLayoutTest, EachKindIsPlacedTurnedScaledAndFadedFromTheLight)
{
    using K = FlareElementTypes;
    // Rings and caustics stand a quarter turn on from the direction of (dx, dy): light straight
    // below the centre points to pi / 2, so the caustic gets pi, and light straight above gives
    // the ring 0. An edge piece takes the direction itself, so light at the left border gives pi.
    const double pi = M_PI;
    // The centres follow half + (depth - 1) * (dx, dy), with offsetY added for some kinds. For
    // light at (100, -50), depth 0.5 and an offset of 7, an element piece lands at x = 61 - 50 =
    // 11 and y = 61 + 25 + 7 = 93. A dash moves only in x, so its y is 61 plus its offset.
    const std::vector<LayoutCase> cases = {
        {"at the canvas centre every piece sits on the light", K::element, -0.8, 0, 0, 0, {half, half}, {}, {}, {}},
        {"a ring at the canvas centre vanishes", K::chromaring, 0.4, 0, 0, 0, {half, half}, 0.0, {}, pi / 2},
        {"depth 0 sits on the canvas centre", K::element, 0, 0, 100, -50, {half - 100, half + 50}, {}, {}, {}},
        {"depth -1 mirrors the light through the centre", K::rotateElement, -1, 0, 100, -50,
         {half - 200, half + 100}, {}, {}, {}},
        {"depth 2 lies beyond the light", K::brightness, 2, 0, 100, -50, {half + 100, half - 50}, {}, {}, {}},
        {"an element piece is moved down by its offset", K::element, 0.5, 7, 100, -50, {half - 50, half + 25 + 7},
         {}, {}, {}},
        {"a dash stays level with the light", K::dash, 0.5, 3, 100, -50, {half - 50, half + 3}, {}, {}, {}},
        {"a dash stays level however far the light moves", K::dash, -1, -3, 100, 300, {half - 200, half - 3}, {},
         {}, {}},
        {"a caustic turns across the line", K::caustic, 1, 0, 0, 100, {half, half}, {}, {}, pi},
        {"a ring at 333 points has its natural size", K::chromaring, 1, 0, 1000.0 / 3, 0, {half, half}, 1.0, {},
         pi / 2},
        {"a ring at 100 points", K::chromaring, 1, 0, 0, -100, {half, half}, 0.3, {}, 0.0},
        {"edge: 10 points inside the left border", K::edge, 1, 0, dxAt(10), dyAt(400), {half, half}, 0.75, 0.5, pi},
        {"edge: on the left border", K::edge, 1, 0, dxAt(0), dyAt(400), {half, half}, 1.0, 0.6, pi},
        {"edge: 40 points outside", K::edge, 1, 0, dxAt(-40), dyAt(400), {half, half}, 0.75, 0.5, pi},
        {"edge: 100 points outside", K::edge, 1, 0, dxAt(-100), dyAt(400), {half, half}, 0.5, 0.0, pi},
        {"edge: 10 points inside the right border", K::edge, 1, 0, dxAt(990), dyAt(400), {half, half}, 0.75, 0.5,
         0.0},
        {"edge: 5 points below the top", K::edge, 1, 0, dxAt(500), dyAt(5), {half, half}, 0.875, 0.6, -pi / 2},
        {"edge: 20 points below the bottom", K::edge, 1, 0, dxAt(500), dyAt(820), {half, half}, 0.875, 0.6, pi / 2},
        {"edge: well inside", K::edge, 1, 0, dxAt(300), dyAt(300), {half, half}, 0.5, 0.0, {}},
        {"centre pieces are only placed", K::center, 0.5, 9, 100, 100, {half - 50, half - 50}, {}, {}, {}},
        {"dash caustics are only placed", K::dashCaustic, 0.5, 9, 100, 100, {half - 50, half - 50}, {}, {}, {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FlarePieceLayout l = layoutPiece(c.kind, c.depth, c.offsetY, parentSize, c.dx, c.dy, half);
        EXPECT_NEAR(l.center.x(), c.center.x(), 1e-9);
        EXPECT_NEAR(l.center.y(), c.center.y(), 1e-9);
        // Presence is compared before the value, so a result set on one side only fails here, and
        // the guarded check never reads an empty optional.
        EXPECT_EQ(l.scale.has_value(), c.scale.has_value());
        // Ring scale grows by 0.003 per point of distance from the centre: 100 points give 0.3.
        // Edge scale peaks at 1 on the border and falls faster inside than outside: 10 points
        // inside and 40 points outside both give 0.75. It goes no lower than 0.5.
        if (l.scale && c.scale) {
            EXPECT_NEAR(*l.scale, *c.scale, 1e-9);
        }
        EXPECT_EQ(l.alpha.has_value(), c.alpha.has_value());
        // In the edge rows the alpha is held at 0.6 near the border and reaches 0 where the scale
        // is down to 0.5.
        if (l.alpha && c.alpha) {
            EXPECT_NEAR(*l.alpha, *c.alpha, 1e-9);
        }
        // An edge piece well inside the canvas still has a transform although it is invisible, so
        // the kind alone decides whether one is expected.
        const bool turns = c.kind == K::caustic || c.kind == K::chromaring || c.kind == K::edge;
        EXPECT_EQ(l.transform.has_value(), turns);
        if (l.transform && c.angle) {
            // The transform is the scale followed by the rotation.
            const double s = c.scale.value_or(1);
            // Mapping the unit x vector yields (s cos a, s sin a), which checks scale and rotation
            // together: the ring at 100 points gives (0.3, 0). For the vanished ring both parts
            // are 0 whatever the angle.
            const QPointF x = l.transform->map(QPointF(1, 0));
            EXPECT_NEAR(x.x(), s * std::cos(*c.angle), 1e-9);
            EXPECT_NEAR(x.y(), s * std::sin(*c.angle), 1e-9);
        }
        // Comparing an empty optional with 0.0 gives false, so a ring without a scale would not
        // count as collapsed.
        EXPECT_EQ(l.collapses(), c.kind == K::chromaring && c.scale == 0.0);
    }
}

// Three rules are covered. Center and edge pieces keep the alpha they already have, a brightness
// piece takes the brightness, and the remaining kinds multiply their own opacity by the element's:
// 0.8 * 0.5 = 0.4 for the dash.
TEST(FlareLayoutTest, RenderingSetsTheAlphaOfEachKind)
{
    using K = FlareElementTypes;
    struct Case {
        K kind;
        double opacity, alpha, expected;
    };
    // Element opacity 0.5, brightness 0.3.
    for (const Case c : {Case{K::dash, 0.8, 1, 0.4}, Case{K::element, 1, 0.2, 0.5}, Case{K::caustic, 0.4, 1, 0.2},
                         Case{K::chromaring, 0.6, 0, 0.3}, Case{K::dashCaustic, 1, 1, 0.5},
                         Case{K::rotateElement, 0.2, 1, 0.1}, Case{K::center, 0.8, 0.7, 0.7},
                         Case{K::edge, 0.75, 0.45, 0.45}, Case{K::brightness, 0, 0, 0.3}}) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_NEAR(flareRenderAlpha(c.kind, c.opacity, c.alpha, 0.5, 0.3), c.expected, 1e-12);
    }
    FlareImageView piece;
    piece.flareElementType = K::brightness;
    // The first argument is the element's opacity and the second the brightness; the result of 0.9
    // shows which one is used.
    piece.applyElementRender(0.1, 0.9);
    EXPECT_NEAR(piece.alpha(), 0.9, 1e-12) << "a brightness piece ignores the element's opacity";
}

class FlarePieceTest : public testing_support::ServicesTest {};

TEST_F(FlarePieceTest, ANewPieceHasTheDefaultsAndBlendsInScreenMode)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // One piece from each of the three constructors, so none of them can miss a default.
    for (FlareImageView* piece : {new FlareImageView, new FlareImageView(image), new FlareImageView(QRectF(0, 0, 7, 9))}) {
        std::unique_ptr<FlareImageView> owned(piece);
        EXPECT_EQ(piece->depth, 1);
        EXPECT_EQ(piece->flareElementType, FlareElementTypes::element);
        EXPECT_EQ(piece->offsetX, 0);
        EXPECT_EQ(piece->offsetY, 0);
        EXPECT_EQ(piece->scale, 1);
        EXPECT_EQ(piece->scaleFactor, 1);
        EXPECT_EQ(piece->parentSize, QSizeF(0, 0));
        EXPECT_EQ(piece->parentCenter, QPointF(0, 0));
        EXPECT_EQ(piece->opacity, 1);
        EXPECT_EQ(piece->contentMode(), CanvasImageView::ContentMode::scaleAspectFit);
        EXPECT_EQ(piece->compositingFilter(), "screenBlendMode");
        EXPECT_FALSE(piece->isUserInteractionEnabled());
    }
    EXPECT_EQ(FlareImageView(image).frame(), QRectF(0, 0, 40, 20));
    EXPECT_EQ(FlareImageView(QRectF(0, 0, 7, 9)).frame(), QRectF(0, 0, 7, 9));

    // Screen mode only brightens: mid grey under a grey piece becomes lighter, never darker.
    QGraphicsScene scene;
    // Declared after the scene so that it is destroyed first. A QGraphicsScene deletes the items
    // it still holds, which must not happen to an object on the stack.
    CanvasView canvas(QRectF(0, 0, 40, 20));
    canvas.setBackgroundColor(QColor(128, 128, 128));
    scene.addItem(&canvas);
    QImage grey(40, 20, QImage::Format_ARGB32);
    grey.fill(QColor(128, 128, 128));
    auto* piece = new FlareImageView(grey);
    canvas.addSubview(piece);
    const QImage shot = canvas.snapshotImage(1.0, canvas.bounds());
    const int v = qRed(shot.pixel(20, 10));
    // With both greys at 128 the inverse is 127, and integer division gives 127 * 127 / 255 = 63,
    // so about 192 is expected. The tolerance of 2 covers rounding in the blend.
    EXPECT_NEAR(v, 255 - 127 * 127 / 255, 2) << "screen: 1 - (1 - a)(1 - b)";
}

TEST_F(FlarePieceTest, ARingAtTheCanvasCentreDrawsNothingAndBreaksNoHitTestOrMapping)
{
    QGraphicsScene scene;
    CanvasView canvas(QRectF(0, 0, 400, 300));
    canvas.setBackgroundColor(Qt::black);
    scene.addItem(&canvas);
    auto* element = new CanvasView(QRectF(0, 0, 122, 122));
    canvas.addSubview(element);
    element->setCenter(QPointF(200, 150)); // on the canvas centre
    QImage white(40, 40, QImage::Format_ARGB32);
    white.fill(Qt::white);
    auto* ring = new FlareImageView(white);
    ring->flareElementType = FlareElementTypes::chromaring;
    ring->depth = 0.5;
    element->addSubview(ring);
    ring->setCenter(QPointF(half, half));
    // Taken before the layout call to prove that the ring does draw here; otherwise the black
    // pixel after the collapse would show nothing.
    const QImage before = canvas.snapshotImage(1.0, canvas.bounds());

    // Light exactly on the canvas centre is at distance 0, which makes the ring's scale 0.
    ring->layoutPiece(0, 0, half);
    EXPECT_EQ(ring->scale, 0);
    EXPECT_EQ(ring->scaleFactor, 0);
    EXPECT_TRUE(ring->isCollapsed());
    // A zero scale has no inverse, and mapping points into the ring needs one. The view therefore
    // has to keep an invertible transform while isCollapsed records the state.
    EXPECT_TRUE(ring->transform().isInvertible()) << "the flat transform never reaches the view";
    const QImage shot = canvas.snapshotImage(1.0, canvas.bounds());
    EXPECT_EQ(qRed(shot.pixel(200, 150)), 0) << "nothing drawn";
    EXPECT_GT(qRed(before.pixel(200, 150)), 200) << "the ring drew before it collapsed";

    // Pieces start with interaction off, so without this the hit test would pass over the ring for
    // that reason and prove nothing about the collapse.
    ring->setUserInteractionEnabled(true); // even a piece that took touches
    element->setUserInteractionEnabled(true);
    EXPECT_EQ(element->hitTest(QPointF(61, 61)), element);
    const QPointF mapped = element->convertPointTo(QPointF(61, 61), ring);
    // Dividing by a zero scale would show up here as infinity or NaN.
    EXPECT_TRUE(std::isfinite(mapped.x()) && std::isfinite(mapped.y()));
    const QPointF back = element->convertPointFrom(QPointF(3, 3), ring);
    EXPECT_TRUE(std::isfinite(back.x()) && std::isfinite(back.y()));
    EXPECT_FALSE(scene.items(QPointF(200, 150)).contains(ring));

    // Moving the light away brings the ring back at its new size.
    ring->layoutPiece(200, 0, half);
    // The light is now 200 points from the centre, and 200 * 0.003 = 0.6.
    EXPECT_NEAR(ring->scale, 0.6, 1e-12);
    EXPECT_TRUE(ring->isVisible());
    // Light to the right gives a quarter turn, so the unit x vector ends up on the y axis with
    // length 0.6.
    EXPECT_NEAR(ring->transform().map(QPointF(1, 0)).y(), 0.6, 1e-12);
    // The element itself has not moved, so only the ring's offset counts: (0.5 - 1) * 200 = -100
    // from the element's centre at x = 200, which puts the ring at x = 100.
    EXPECT_GT(qRed(canvas.snapshotImage(1.0, canvas.bounds()).pixel(200 - 100 + 0, 150)), 200);
}

} // namespace
