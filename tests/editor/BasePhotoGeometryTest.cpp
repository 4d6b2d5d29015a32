// The canvas arithmetic of a new base photograph and of the water pass:
// where an aspect-fit picture lies, the canvas size a photograph gets, the
// snapshot scales and which element views stay out of the water.
#include "editor/EditorCanvasGeometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace editor_canvas;

namespace {

// Table-driven checks of the free functions in editor_canvas, which work on plain sizes,
// rectangles and numbers, so no editor, widget or clock is set up here. The first tests follow a
// photograph: where it lies in a view, what canvas size it gets, and at what scale that canvas is
// captured. The later ones cover the water pass: when it runs, the size of its picture, and which
// elements it leaves out. The tests share no state and can run in any order; in the table tests a
// failure prints its row's name or input.
TEST(BasePhotoGeometry, ContentClippingRect)
{
    struct Row {
        const char* name;
        QRectF bounds;
        QSizeF image;
        bool aspectFit;
        QRectF expected;
    };
    const Row rows[] = {
        {"wide view, square picture", {0, 0, 200, 100}, {100, 100}, true, {50, 0, 100, 100}},
        {"same, scale to fill", {0, 0, 200, 100}, {100, 100}, false, {0, 0, 200, 100}},
        {"tall view, wide picture", {0, 0, 100, 300}, {400, 200}, true, {0, 125, 100, 50}},
        {"picture larger than the view", {0, 0, 533, 400}, {4000, 3000}, true, {0, 0.125, 533, 399.75}},
        {"no picture", {0, 0, 200, 100}, {0, 0}, true, {0, 0, 200, 100}},
        {"empty picture width", {0, 0, 200, 100}, {0, 50}, true, {0, 0, 200, 100}},
        {"bounds with an origin keep it only when not fitted", {10, 20, 200, 100}, {}, true, {10, 20, 200, 100}},
    };
    for (const Row& row : rows) {
        // The smaller of the two side ratios decides the fit. For 4000 x 3000 in 533 x 400 the
        // width ratio 0.13325 wins over 0.13333, so the height is 399.75 and half of the missing
        // 0.25 becomes y = 0.125. The tolerance has to stay well below that.
        const QRectF r = contentClippingRect(row.bounds, row.image, row.aspectFit);
        EXPECT_NEAR(r.x(), row.expected.x(), 1e-4) << row.name;
        EXPECT_NEAR(r.y(), row.expected.y(), 1e-4) << row.name;
        EXPECT_NEAR(r.width(), row.expected.width(), 1e-4) << row.name;
        EXPECT_NEAR(r.height(), row.expected.height(), 1e-4) << row.name;
    }
}

TEST(BasePhotoGeometry, FittedBounds)
{
    struct Row {
        const char* name;
        QSizeF bounds, image, expected;
    };
    // The canvas keeps 400 points on one side and rounds the other to whole points: 400 * 4 / 3 =
    // 533.33 gives 533, and 400 * 16 / 9 = 711.1 gives 711.
    const Row rows[] = {
        {"4:3 photograph on the first 400 x 400 canvas", {400, 400}, {4000, 3000}, {533, 400}},
        {"3:4 photograph", {400, 400}, {3000, 4000}, {400, 533}},
        {"square photograph", {400, 400}, {1000, 1000}, {400, 400}},
        {"panorama", {400, 400}, {8000, 2000}, {1600, 400}},
        {"8000 x 6000 (a reduced 12000 x 9000)", {400, 400}, {8000, 6000}, {533, 400}},
        {"crop of a wide canvas to a square", {533, 400}, {900, 900}, {400, 400}},
        {"crop of a wide canvas to 16:9", {533, 400}, {1600, 900}, {711, 400}},
        // The numbers compared are equal here although the shapes are not:
        // the picture still gets its own shape.
        {"crop of a 4:3 canvas to exactly 3:4", {400, 300}, {300, 400}, {225, 300}},
        {"the same shape stays", {400, 300}, {800, 600}, {400, 300}},
        {"no picture", {400, 400}, {0, 0}, {400, 400}},
    };
    for (const Row& row : rows) {
        const QSizeF fitted = fittedBounds(row.bounds, row.image);
        // QSizeF compares with only a tiny relative tolerance, so an unrounded 533.33 would fail
        // against 533.
        EXPECT_EQ(fitted, row.expected) << row.name;
    }
}

TEST(BasePhotoGeometry, SnapshotScales)
{
    struct Row {
        const char* name;
        QSizeF image, bounds;
        bool tablet;
        double full, thumbnail;
    };
    // Because 533 is rounded, the two sides give different scales: 4000 / 533 is about 7.5047 but
    // 3000 / 400 is 7.5. The rows therefore show which side was used. An empty picture gives 0 for
    // both scales.
    const Row rows[] = {
        {"wide picture: widths", {4000, 3000}, {533, 400}, false, 4000.0 / 533, 0.2 * 4000.0 / 533},
        {"tablet doubles the thumbnail", {4000, 3000}, {533, 400}, true, 4000.0 / 533, 0.4 * 4000.0 / 533},
        {"tall picture: heights", {3000, 4000}, {400, 533}, false, 4000.0 / 533, 0.2 * 4000.0 / 533},
        {"square picture: heights", {1000, 1000}, {400, 400}, false, 2.5, 0.5},
        {"no picture", {0, 0}, {400, 400}, true, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(fullResolutionScale(row.image, row.bounds), row.full, 1e-9) << row.name;
        EXPECT_NEAR(thumbnailScale(row.image, row.bounds, row.tablet), row.thumbnail, 1e-9) << row.name;
    }
}

TEST(BasePhotoGeometry, WaterLineThreshold)
{
    struct Row {
        float horizon;
        bool runs;
    };
    // The limit itself is excluded: 0.1 does not run and 0.10001 does. NaN must not run either,
    // which a test written as "not at or below the limit" would get wrong.
    const Row rows[] = {{0.f, false},   {0.05f, false}, {0.1f, false}, {0.10001f, true}, {0.11f, true},
                        {0.5f, true},   {1.f, true},    {-1.f, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const Row& row : rows)
        EXPECT_EQ(waterPassRuns(row.horizon), row.runs) << row.horizon;
}

TEST(BasePhotoGeometry, WaterPassCapture)
{
    // The capture is scaled to 1024 across, so 1024 / 512 = 2, and the flag doubles that.
    EXPECT_DOUBLE_EQ(compositeCaptureScale(512, false), 2.0);
    EXPECT_DOUBLE_EQ(compositeCaptureScale(512, true), 4.0);
    // A width of 0 must give 0, not a division by zero.
    EXPECT_DOUBLE_EQ(compositeCaptureScale(0, true), 0.0);
    EXPECT_EQ(compositeSize(QSizeF(4000, 3000)), QSize(1024, 768));
    // The width is fixed at 1024 even for a tall picture; the height follows as 1024 * 4 / 3 =
    // 1365.33, cut to 1365.
    EXPECT_EQ(compositeSize(QSizeF(3000, 4000)), QSize(1024, 1365));
    EXPECT_EQ(compositeSize(QSizeF()), QSize());
    // The horizon counts up from the bottom edge while y counts down: (1 - 0.25) * 400 = 300.
    EXPECT_DOUBLE_EQ(waterLineY(0.25f, 400), 300);
}

TEST(BasePhotoGeometry, WhichElementsStayOutOfTheWater)
{
    // Water line at y = 300 of the canvas; element views with an inset of 11.
    const double line = 300, inset = 11;
    struct Row {
        const char* name;
        qint64 mode;
        QRectF frame;
        bool out;
    };
    // Each arithmetic note below belongs to the row above it. In mode 2 an element is left out
    // only if its top is above the line and its bottom, less the inset and a tenth of its height,
    // is still beyond it.
    const Row rows[] = {
        {"mode 0 above the water", 0, {0, 0, 100, 100}, true},
        {"mode 0 below the water", 0, {0, 320, 100, 100}, true},
        {"mode 1 straddling", 1, {0, 250, 100, 100}, false},
        {"mode 2 wholly above", 2, {0, 100, 100, 100}, false},
        {"mode 2 crossing by more than a tenth", 2, {0, 250, 100, 100}, true},
        // bottom 350 - 11 - 10 = 329 > 300: out.
        {"mode 2 crossing within inset and a tenth", 2, {0, 190, 100, 100}, false},
        // bottom 290 - 21 = 269 < 300: in.
        {"mode 2 exactly at the limit", 2, {0, 221, 100, 100}, false},
        // bottom 321 - 21 = 300, not greater: in.
        {"mode 2 wholly below (top under the line)", 2, {0, 310, 100, 100}, false},
        {"unknown mode", 5, {0, 250, 100, 100}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(leftOutOfWater(row.mode, row.frame, inset, line), row.out) << row.name;
}

} // namespace
