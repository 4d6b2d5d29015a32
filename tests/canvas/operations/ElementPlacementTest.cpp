// Where new layers land: sky sizes on tall and wide canvases, the baseline a
// sky's bottom sits on, placed sky frames, the centre of a new element or
// lens flare, the aspect-fill factor, the rebuildable picture sizes and the
// text layout. Each rule is one table.
#include "canvas/operations/ElementPlacement.h"

#include <gtest/gtest.h>

#include <optional>

namespace ep = element_placement;

namespace {

// The frame's shape picks the rule, tall only when higher than wide, while the bounds supply the
// length. The picture's aspect then gives the other side: a 600 by 1000 frame with bounds 500 high
// gives 0.63 * 500 = 315.
TEST(ElementPlacement, skySizeFollowsTheCanvasShapeAndThePictureAspect)
{
    struct Case {
        const char* name;
        QSizeF frame, bounds, picture, expected;
    };
    const Case cases[] = {
        {"wide canvas: 1.05 of the width", {1000, 800}, {1000, 800}, {2000, 1000}, {1050, 525}},
        {"square canvas counts as wide", {800, 800}, {800, 800}, {400, 400}, {840, 840}},
        {"tall canvas: 0.63 of the height", {600, 1000}, {600, 1000}, {2000, 1000}, {1260, 630}},
        {"tall frame decides, bounds give the length", {600, 1000}, {300, 500}, {1000, 1000}, {315, 315}},
        {"zoomed wide frame, bounds give the width", {2000, 1600}, {1000, 800}, {3000, 1000}, {1050, 350}},
        {"empty picture", {1000, 800}, {1000, 800}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        // A failing row is reported under its name, and the EXPECT checks let the remaining rows
        // still run.
        SCOPED_TRACE(c.name);
        const QSizeF size = ep::skySize(c.frame, c.bounds, c.picture);
        // The empty picture's expected {} is a default QSizeF, which Qt makes -1 by -1 and not 0
        // by 0, so that row demands an invalid size.
        EXPECT_NEAR(size.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(size.height(), c.expected.height(), 1e-9);
    }
}

// The sky's bottom is y plus height, here -200 + 600 = 400 on a 600-high canvas whose half would
// be 300. A sky at x 0 or with its bottom at 0 falls back to half the height.
TEST(ElementPlacement, baselineIsTheExistingSkysBottomOrHalfTheCanvas)
{
    struct Case {
        const char* name;
        double canvasHeight;
        std::optional<QRectF> existing;
        double expected;
    };
    const Case cases[] = {
        {"empty canvas of 800", 800, std::nullopt, 400},
        {"sky at (-20, -200), 600 high", 600, QRectF(-20, -200, 1100, 600), 400},
        {"sky reaching 250", 800, QRectF(-20, -350, 1100, 600), 250},
        {"sky starting at x 0 is ignored", 800, QRectF(0, -200, 1100, 700), 400},
        {"sky ending exactly at 0 is ignored", 900, QRectF(-20, -600, 1100, 600), 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ep::skyBaseline(c.canvasHeight, c.existing), c.expected);
    }
}

// Both conditions must hold: the layer is a sky and its top is strictly less than -10, so a top of
// exactly -10 fails.
TEST(ElementPlacement, onlySkyLayersAboveMinusTenCountAsPlacedSkies)
{
    struct Case {
        const char* name;
        bool skyLayer;
        QRectF frame;
        bool expected;
    };
    const Case cases[] = {
        {"placed sky", true, QRectF(-20, -200, 100, 600), true},
        {"sky just at -10", true, QRectF(-20, -10, 100, 600), false},
        {"sky moved down", true, QRectF(-20, 40, 100, 600), false},
        {"element high up", false, QRectF(-20, -200, 100, 600), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ep::isExistingSky(c.skyLayer, c.frame), c.expected);
    }
}

TEST(ElementPlacement, placedSkySitsAtMinusTwentyWithItsBottomOnTheBaseline)
{
    // The top is the baseline less the height, 400 - 547 = -147. With x at -20 and that top, the
    // frame meets the conditions the tables above set for an existing sky, so the next sky can
    // share its bottom.
    const QRectF frame = ep::placedSkyFrame(QSizeF(1072, 547), 400);
    EXPECT_EQ(frame, QRectF(-20, -147, 1072, 547));
    EXPECT_DOUBLE_EQ(frame.bottom(), 400);
}

// Only 0, 0 together means no point; one zero coordinate is still a real position. The defaults
// differ: half the canvas each way for an element, a quarter for a flare.
TEST(ElementPlacement, newElementsAndFlaresGoToTheirPointOrTheirDefault)
{
    struct Case {
        const char* name;
        double x, y;
        QPointF element, flare;
    };
    const QSizeF canvas(1000, 800);
    const Case cases[] = {
        {"no point", 0, 0, {500, 400}, {250, 200}},
        {"a point", 120, 80, {120, 80}, {120, 80}},
        {"on the left edge", 0, 80, {0, 80}, {0, 80}},
        {"on the top edge", 120, 0, {120, 0}, {120, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ep::elementCentre(canvas, c.x, c.y), c.element);
        EXPECT_EQ(ep::flareCentre(canvas, c.x, c.y), c.flare);
    }
}

TEST(ElementPlacement, aspectFillSpansTheCanvasWidth)
{
    // The frame (picture and both insets) becomes the canvas width plus the
    // sky's 20-point overhang on each side.
    EXPECT_DOUBLE_EQ(ep::aspectFillFactor(1000, 100, 11), 1040.0 / 122);
    // The frame is 100 + 2 * 11 = 122 wide and the target 82 + 40 = 122, hence exactly 1.
    EXPECT_DOUBLE_EQ(ep::aspectFillFactor(82, 100, 11), 1);
    // A frame of no width would divide by zero, so the factor must stay 1.
    EXPECT_DOUBLE_EQ(ep::aspectFillFactor(1000, 0, 0), 1);
}

TEST(ElementPlacement, storedPicturesMustExceedAHundredPointsBothWays)
{
    struct Case {
        QSizeF size;
        bool expected;
    };
    // The first two rows each fail on one side only, so a check of a single side, or one that
    // accepts 100 itself, is caught.
    const Case cases[] = {{{100, 300}, false}, {{300, 100}, false}, {{101, 101}, true}, {{1000, 1000}, true},
                          {{0, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        EXPECT_EQ(ep::isRebuildablePicture(c.size), c.expected);
    }
}

// The scale is the smallest of 1, 448 / width and 448 / height, so short text is never enlarged.
// For 600 by 1792 the height gives 0.25 and the width about 0.75, so 0.25 wins.
TEST(ElementPlacement, textShrinksToFit448PointsAndSitsFivePointsAboveTheBottom)
{
    struct Case {
        const char* name;
        QSizeF measured;
        double scale;
    };
    const Case cases[] = {
        {"fits", {300, 95}, 1},
        {"twice too wide", {896, 95}, 0.5},
        {"too high", {200, 896}, 0.5},
        {"both, height wins", {600, 1792}, 0.25},
        {"exactly 448", {448, 448}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ep::TextLayout layout = ep::textLayout(c.measured);
        EXPECT_DOUBLE_EQ(layout.scale, c.scale);
        // The font shrinks by the same factor from 80, while the rectangle keeps its x and its
        // full 448 width at every scale.
        EXPECT_DOUBLE_EQ(layout.fontSize, 80 * c.scale);
        EXPECT_DOUBLE_EQ(layout.rect.x(), 26);
        EXPECT_DOUBLE_EQ(layout.rect.width(), 448);
        // The scaled text's bottom lands 5 points above the picture's edge.
        EXPECT_DOUBLE_EQ(layout.rect.y() + c.scale * c.measured.height(), 512 - 5);
        EXPECT_LE(c.scale * c.measured.width(), 448);
    }
}

TEST(ElementPlacement, specialIdentitiesAreTheThreeWithoutACatalogueRecord)
{
    for (qint64 id : {ep::TEXT_ELEMENT_ID, ep::IMPORT_SKY_ID, ep::IMPORT_ELEMENT_ID})
        EXPECT_TRUE(ep::isSpecialIdentity(id)) << id;
    // 999996 and 1000000 lie just outside the three identities and pin both ends of the range.
    for (qint64 id : {0, 100, 300, 999996, 1000000})
        EXPECT_FALSE(ep::isSpecialIdentity(id)) << id;
    // The loops above would still pass if a constant and the check changed together, so the
    // numbers are fixed here as well.
    EXPECT_EQ(ep::TEXT_ELEMENT_ID, 999997);
    EXPECT_EQ(ep::IMPORT_SKY_ID, 999998);
    EXPECT_EQ(ep::IMPORT_ELEMENT_ID, 999999);
}

} // namespace
