// The handle and gesture arithmetic of an element view, case by case.
#include "canvas/element/ElementGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace element_geometry;

TEST(ElementGeometry, handlesSitOnTheCornersOfThePicture)
{
    // A 100 by 50 picture inside the 11-point margin.
    const QRectF content(11, 11, 100, 50);
    struct Row {
        ElementHandler handler;
        QPointF centre;
    };
    // The picture spans x 11 to 111 and y 11 to 61. The center handler therefore sits at the
    // middle of the bottom edge, (61, 61), and not at the picture's own centre, (61, 36).
    const Row rows[] = {
        {ElementHandler::close, {111, 11}},  {ElementHandler::rotate, {111, 61}}, {ElementHandler::flip, {11, 11}},
        {ElementHandler::shadow, {11, 61}}, {ElementHandler::center, {61, 61}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(handleCentre(defaultPosition(row.handler), content), row.centre) << int(row.handler);
}

TEST(ElementGeometry, handleCounterScaleIsBounded)
{
    // The scale is 1 / zoom held between 0.8 and 2, so handles keep a usable size: zoom 4 gives
    // 0.25, raised to 0.8, and zoom 0.25 gives 4, cut to 2. Zoom 0 ends at the upper bound and NaN
    // at the lower one.
    const std::pair<double, double> rows[] = {
        {4, 0.8}, {0.25, 2.0}, {1, 1}, {0.8, 1.25}, {0, 2.0}, {std::numeric_limits<double>::quiet_NaN(), 0.8},
    };
    for (const auto& [zoom, scale] : rows)
        EXPECT_DOUBLE_EQ(handleViewScale(zoom), scale) << zoom;
}

TEST(ElementGeometry, resizeFactorKeepsTheShorterSideAtTheMinimum)
{
    struct Row {
        const char* name;
        double scale;
        double minimum;
        QSizeF initial;
        // An empty factor means the resize is refused.
        std::optional<double> factor;
    };
    // The lower limit is the minimum divided by the shorter side: 33 / 100 = 0.33 and 33 / 200 =
    // 0.165. A minimum of 0 lifts that limit, yet a factor of exactly 0 is still refused.
    const Row rows[] = {
        {"pinch below the minimum", 0.01, 33, {200, 100}, 0.33},
        {"rotate drag to 10 of 100 points", 0.1, 33, {300, 200}, 0.165},
        {"half size allowed", 0.5, 33, {300, 200}, 0.5},
        {"lens flare without minimum", 0.01, 0, {122, 122}, 0.01},
        {"no upper bound", 40, 33, {300, 200}, 40},
        {"empty initial bounds", 2, 33, {0, 100}, std::nullopt},
        {"negative initial bounds", 2, 33, {-5, 100}, std::nullopt},
        {"zero factor", 0, 0, {100, 100}, std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, {100, 100}, std::nullopt},
        {"infinite", std::numeric_limits<double>::infinity(), 33, {100, 100}, std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<double> factor = resizeFactor(row.scale, row.minimum, row.initial);
        // Stops the test on a mismatch, so both optionals hold a value when they are read below.
        ASSERT_EQ(factor.has_value(), row.factor.has_value()) << row.name;
        if (factor) {
            EXPECT_NEAR(*factor, *row.factor, 1e-12) << row.name;
        }
    }
}

TEST(ElementGeometry, shadowDragMovesTheWarpByFractionsOfTheSize)
{
    const QPointF warp(0.5, 1.2);
    const QSizeF size(300, 200);
    EXPECT_EQ(shadowWarpAfterDrag(warp, {30, 0}, size, false), QPointF(0.6, 1.2));
    // The last argument mirrors only the horizontal part: 30 / 300 = 0.1 is subtracted instead of
    // added, while the vertical 20 / 200 = 0.1 is added either way.
    EXPECT_EQ(shadowWarpAfterDrag(warp, {30, 0}, size, true), QPointF(0.4, 1.2));
    EXPECT_EQ(shadowWarpAfterDrag(warp, {0, 20}, size, true), QPointF(0.5, 1.3));
    // A degenerate element keeps the warp rather than dividing by zero.
    EXPECT_EQ(shadowWarpAfterDrag(warp, {30, 20}, QSizeF(0, 200), false), warp);
}

TEST(ElementGeometry, transformAngleReadsTheRotation)
{
    const double angle = 0.7;
    // The arguments are the cosine and sine entries of a rotation, and the result is in radians.
    EXPECT_NEAR(transformAngle(std::cos(angle), std::sin(angle)), angle, 1e-12);
    EXPECT_NEAR(transformAngle(1, 0), 0, 1e-12);
}
