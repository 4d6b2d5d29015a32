// Layer compositing: the filter names and the blend-number table, and each
// blend number drawn over a small fixture, checked against the blend formula
// in a viewport grab and in a snapshot of the scene alike.
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/CompositingFilterStrings.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Pins the mapping from blend numbers to filter names and then checks what those filters draw. The
// expected colours come from a separate floating-point version of the blend formulas, and they are
// compared with pixels read from a small view tree, both through the viewport and through
// snapshots. The later tests change a live layer, to show that it repaints after a change in a
// subview and that its graphics effect comes and goes with the filter name.
TEST(CanvasCompositing, FilterNamesInDeclarationOrder)
{
    const QStringList expected = {
        "normalBlendMode", "darkenBlendMode", "multiplyBlendMode", "colorBurnBlendMode",
        "lightenBlendMode", "screenBlendMode", "colorDodgeBlendMode", "overlayBlendMode",
        "softLightBlendMode", "hardLightBlendMode", "differenceBlendMode", "exclusionBlendMode",
        "hueBlendMode", "saturationBlendMode", "colorBlendMode", "luminosityBlendMode",
    };
    QStringList names;
    for (CompositingFilterStrings filter : compositing::allFilters()) {
        names.append(compositing::rawValue(filter));
        EXPECT_EQ(compositing::fromRawValue(compositing::rawValue(filter)), filter);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(compositing::fromRawValue("ScreenBlendMode"), std::nullopt);
    EXPECT_EQ(compositing::fromRawValue(""), std::nullopt);
}

// Only 1, 3, 4, 6, 7 and 10 select a filter of their own. The gaps between them, and numbers
// outside the range such as -1 and 1000, fall back to normal and do not fail.
TEST(CanvasCompositing, BlendNumbersSelectFilters)
{
    const struct {
        int number;
        const char* name;
    } rows[] = {
        {0, "normalBlendMode"},       {1, "screenBlendMode"},     {2, "normalBlendMode"},
        {3, "multiplyBlendMode"},     {4, "colorBurnBlendMode"},  {5, "normalBlendMode"},
        {6, "colorDodgeBlendMode"},   {7, "overlayBlendMode"},    {8, "normalBlendMode"},
        {9, "normalBlendMode"},       {10, "differenceBlendMode"}, {11, "normalBlendMode"},
        {-1, "normalBlendMode"},      {1000, "normalBlendMode"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(compositing::filterNameForBlendMode(row.number), row.name) << row.number;
}

// The separable blend functions on unit values (backdrop b, source s).
double blend(int number, double b, double s)
{
    // The cases are the numbers that have their own filter in the table above; the default returns
    // the source, which is what normal blending shows.
    switch (number) {
    case 1:
        return b + s - b * s;
    case 3:
        return b * s;
    case 4:
        // The order of the guards matters. A full backdrop stays full even under a black source,
        // and the test for s <= 0 then keeps the division away from zero. With b = 120/255 and s =
        // 180/255 the quotient is 135/180 = 0.75, so the result is 0.25, or 64 of 255.
        return b >= 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
    case 6:
        // The mirror case of the burn: a black backdrop stays black even under a full source, and
        // s >= 1 is caught before 1 - s becomes the divisor.
        return b <= 0 ? 0 : s >= 1 ? 1 : std::min(1.0, b / (1 - s));
    case 7:
        // The backdrop picks the branch, not the source. Backdrop 200 over 60 takes the second
        // branch and gives 171; backdrop 120 under 180 takes the first and gives 169.
        return b <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b);
    case 10:
        return std::abs(b - s);
    default:
        return s;
    }
}

// An opaque backdrop and a source of alpha `as`: premultiplied result.
QColor expectedColor(int number, const QColor& backdrop, const QColor& source, double as)
{
    // The blended value counts by the source's alpha and the plain backdrop by the rest. Because
    // the backdrop is opaque, the result needs no division by its own alpha. Multiply at half
    // alpha on red: 200 * 60 / 255 is about 47.1, and halfway between that and 200 lies 124 after
    // rounding.
    auto channel = [&](double b, double s) {
        const double value = b * (1 - as) + as * blend(number, b, s);
        return int(std::lround(value * 255));
    };
    return QColor(channel(backdrop.redF(), source.redF()), channel(backdrop.greenF(), source.greenF()),
                  channel(backdrop.blueF(), source.blueF()));
}

// The pixel under a point of the image (its device pixel ratio applied).
QRgb at(const QImage& image, double x, double y)
{
    // Callers pass logical coordinates. On a screen with ratio 2 the point (20, 10) is read at
    // pixel (40, 20).
    const double ratio = image.devicePixelRatio();
    return image.pixel(int(x * ratio), int(y * ratio));
}

void expectColorNear(QRgb actual, const QColor& expected, int tolerance)
{
    EXPECT_NEAR(qRed(actual), expected.red(), tolerance);
    EXPECT_NEAR(qGreen(actual), expected.green(), tolerance);
    EXPECT_NEAR(qBlue(actual), expected.blue(), tolerance);
    // Alpha has no tolerance: blending over an opaque backdrop must leave the pixel fully opaque.
    EXPECT_EQ(qAlpha(actual), 255);
}

TEST(CanvasCompositing, EachBlendNumberMatchesTheFormulaOnScreenAndInSnapshots)
{
    const QColor backdrop(200, 120, 40);
    const QColor source(60, 180, 220);
    // The layer's own pixels: an opaque square, and one at half alpha (its
    // content view's alpha, as an element's opacity is set).
    struct Fixture {
        const char* name;
        double contentAlpha;
    } fixtures[] = {{"opaque", 1.0}, {"half alpha", 0.5}};

    for (const Fixture& fixture : fixtures) {
        for (int number = 0; number <= 11; ++number) {
            SCOPED_TRACE(std::string(fixture.name) + " blend " + std::to_string(number));
            // A new host for each combination keeps effects and cached drawing of one blend number
            // out of the next.
            CanvasHost host;
            host.setBackgroundBrush(Qt::black);
            host.resize(40, 20);
            host.show();
            auto* canvas = new CanvasView(QRectF(0, 0, 40, 20));
            canvas->setBackgroundColor(backdrop);
            host.rootView()->addSubview(canvas);
            // The layer covers x from 10 to 30, so x = 20 samples the blend and x = 3 the bare
            // backdrop.
            auto* layer = new CanvasView(QRectF(10, 0, 20, 20));
            // The filter sits on the layer while colour and alpha sit on its child, so the layer's
            // content has to be blended with the canvas as a whole.
            layer->setCompositingFilter(compositing::filterNameForBlendMode(number));
            canvas->addSubview(layer);
            auto* content = new CanvasView(layer->bounds());
            content->setBackgroundColor(source);
            content->setAlpha(fixture.contentAlpha);
            layer->addSubview(content);

            const QColor expected = expectedColor(number, backdrop, source, fixture.contentAlpha);
            const QImage grab = host.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // The two snapshots differ only in scale: 1.0 gives 40 x 20 pixels and 3.0 gives 120 x
            // 60, whatever the ratio of the screen.
            const QImage snap = canvas->snapshotImage(1.0, canvas->bounds()).convertToFormat(QImage::Format_ARGB32);
            const QImage full = canvas->snapshotImage(3.0, canvas->bounds()).convertToFormat(QImage::Format_ARGB32);
            // The grab follows the screen's pixel ratio, so its logical size is compared, not its
            // pixel count.
            ASSERT_EQ(grab.deviceIndependentSize(), QSizeF(40, 20));
            ASSERT_EQ(snap.size(), QSize(40, 20));
            ASSERT_EQ(full.size(), QSize(120, 60));
            // The tolerance of 2 absorbs rounding in 8-bit drawing against the floating-point
            // formula. The untouched backdrop goes through no blending and must match exactly.
            expectColorNear(at(grab, 20, 10), expected, 2);
            expectColorNear(at(grab, 3, 10), backdrop, 0);
            // The snapshot blends exactly as the screen does.
            EXPECT_EQ(snap.pixel(20, 10), at(grab, 20, 10));
            EXPECT_EQ(snap.pixel(3, 10), at(grab, 3, 10));
            // Logical (20, 10) times the scale of 3 is pixel (60, 30).
            EXPECT_EQ(full.pixel(60, 30), at(grab, 20, 10));
            EXPECT_EQ(layer->compositingFilter(), compositing::filterNameForBlendMode(number));
        }
    }
}

TEST(CanvasCompositing, ABlendedLayerRedrawsWhenItsSubviewsChange)
{
    CanvasHost host;
    host.resize(20, 20);
    host.show();
    auto* canvas = new CanvasView(QRectF(0, 0, 20, 20));
    canvas->setBackgroundColor(QColor(100, 100, 100));
    host.rootView()->addSubview(canvas);
    auto* layer = new CanvasView(canvas->bounds());
    layer->setCompositingFilter("screenBlendMode");
    canvas->addSubview(layer);
    auto* content = new CanvasView(layer->bounds());
    content->setBackgroundColor(QColor(100, 0, 0));
    layer->addSubview(content);

    // Each call grabs the viewport anew, so a reading shows the state after the latest change. The
    // layer fills the whole host, so pixel (10, 10) lies inside it at higher pixel ratios too.
    auto centre = [&] { return host.viewport()->grab().toImage().pixel(10, 10); };
    // screen(100, 100) = 100 + 100 - 100 · 100 / 255 ≈ 161
    EXPECT_NEAR(qRed(centre()), 161, 1);
    EXPECT_NEAR(qGreen(centre()), 100, 1);
    // Only the child changes here; the layer that carries the filter is not touched, yet its
    // blended picture has to follow. Red and green swap their expected values.
    content->setBackgroundColor(QColor(0, 100, 0));
    EXPECT_NEAR(qRed(centre()), 100, 1);
    EXPECT_NEAR(qGreen(centre()), 161, 1);
    // The content stays as it is and just the filter changes: red becomes 100 * 0 = 0 and green
    // 100 * 100 / 255, about 39.
    layer->setCompositingFilter("multiplyBlendMode");
    EXPECT_NEAR(qRed(centre()), 0, 1);
    EXPECT_NEAR(qGreen(centre()), 39, 1);
    layer->setCompositingFilter("normalBlendMode");
    // With the normal filter the opaque content simply covers the canvas, so the colour is
    // compared exactly.
    EXPECT_EQ(centre(), qRgb(0, 100, 0));
}

TEST(CanvasCompositing, OnlyFiltersWithACompositionModeGetAnEffect)
{
    CanvasView view;
    EXPECT_EQ(view.compositingFilter(), "normalBlendMode");
    EXPECT_EQ(view.graphicsEffect(), nullptr);
    view.setCompositingFilter("screenBlendMode");
    ASSERT_NE(view.graphicsEffect(), nullptr);
    view.setCompositingFilter("multiplyBlendMode");
    EXPECT_NE(view.graphicsEffect(), nullptr);
    // The first name has to remove the effect left by multiply; the other two must not install
    // one. A listed filter without an effect and an unknown name are treated alike, and the view
    // still reports the name it was given.
    for (const char* normal : {"normalBlendMode", "hueBlendMode", "noSuchFilter"}) {
        view.setCompositingFilter(normal);
        EXPECT_EQ(view.graphicsEffect(), nullptr) << normal;
        EXPECT_EQ(view.compositingFilter(), normal);
    }
}

} // namespace
