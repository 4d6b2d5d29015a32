// The mask drawing view and the composition behind it: which touches draw,
// the delegate's reports, the smoothed and straight strokes with what they
// repaint, the line history, the pencil's width and double tap, and strokes
// folded into a mask (erase and restore coverage, hard and soft edges),
// checked against the blend formulas written out here.
#include "canvas/mask/Brush.h"
#include "canvas/mask/MaskComposition.h"
#include "canvas/mask/PDLDrawView.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numbers>

namespace {

using Type = PDLTouch::Type;

// Takes the points first and defaults to a direct touch, whereas PDLTouch itself is filled in the
// order type, position, previous position.
PDLTouch touch(QPointF at, QPointF previous, Type type = Type::direct)
{
    return PDLTouch{type, at, previous};
}

// Notes the reports in the order they arrive. `answer` is what the view is told when it asks
// whether a stroke may begin, so a test can refuse strokes without disabling the view.
struct RecordingDelegate : PDLDrawViewDelegate {
    bool answer = true;
    QStringList calls;
    bool pdlDrawWithShouldBeginDrawingIn(PDLDrawView*, const PDLTouch&) override
    {
        calls << "should";
        return answer;
    }
    void pdlDrawWithDidBeginDrawingIn(PDLDrawView*, const PDLTouch&) override { calls << "begin"; }
    void pdlDrawWithIsDrawingIn(PDLDrawView*, const PDLTouch&) override { calls << "drawing"; }
    void pdlDrawWithDidFinishDrawingIn(PDLDrawView*, const PDLTouch&) override { calls << "finish"; }
    void pdlDrawWithDidCancelDrawingIn(PDLDrawView*, const PDLTouch&) override { calls << "cancel"; }
};

// A stroke from `from` to `to` in steps of one point.
void stroke(PDLDrawView& view, QPointF from, QPointF to, Type type = Type::direct)
{
    view.touchesBegan(touch(from, from, type));
    // The length is rounded up, so (10, 10) to (40, 30), about 36.06 points, takes 37 moves of
    // slightly under a point. The last one lands on `to`, and a stroke of no length makes no move
    // and no division.
    const int steps = int(std::ceil(std::hypot(to.x() - from.x(), to.y() - from.y())));
    QPointF previous = from;
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = from + (to - from) * (double(i) / steps);
        // Each move carries the position before it, since the view builds its smoothed segments
        // from successive points.
        view.touchesMoved(touch(at, previous, type));
        previous = at;
    }
    view.touchesEnded(touch(to, previous, type));
}

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// ---- touches and reports ------------------------------------------------------------------

struct TouchCase {
    const char* name;
    bool enabled;
    QList<PDLDrawView::TouchType> allowed;
    Type type;
    // Kept apart from `finishReported`, because a touch of a refused type adds no line and yet has
    // its lift reported.
    bool draws;
    bool finishReported;
};

TEST(PDLDrawViewTest, OnlyAcceptedTouchesDrawButEveryLiftWhileEnabledFinishes)
{
    using T = PDLDrawView::TouchType;
    // Allowing `finger` admits both direct and indirect touches. An indirect pointer is admitted
    // by neither `finger` nor `pencil`, even with both allowed.
    const TouchCase cases[] = {
        {"finger, direct", true, {T::finger, T::pencil}, Type::direct, true, true},
        {"finger, indirect", true, {T::finger}, Type::indirect, true, true},
        {"pencil", true, {T::finger, T::pencil}, Type::pencil, true, true},
        {"pencil refused", true, {T::finger}, Type::pencil, false, true},
        {"finger refused", true, {T::pencil}, Type::direct, false, true},
        {"indirect pointer", true, {T::finger, T::pencil}, Type::indirectPointer, false, true},
        {"disabled view", false, {T::finger, T::pencil}, Type::direct, false, false},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        PDLDrawView view(QRectF(0, 0, 100, 100));
        RecordingDelegate delegate;
        view.delegate = &delegate;
        view.setIsEnabled(c.enabled);
        view.allowedTouchTypes = c.allowed;
        stroke(view, QPointF(10, 10), QPointF(40, 30), c.type);
        EXPECT_EQ(view.lines.size(), c.draws ? 1 : 0);
        EXPECT_EQ(delegate.calls.contains("begin"), c.draws);
        // On a list endsWith compares the last entry and is false when the list is empty, so the
        // disabled view passes with no reports at all.
        EXPECT_EQ(delegate.calls.endsWith("finish"), c.finishReported);
        if (c.draws) {
            EXPECT_FALSE(view.lines.first().path.isEmpty());
        }
    }
}

TEST(PDLDrawViewTest, ARefusedStrokeGetsNoBeginAndExtendsNothingButFinishes)
{
    PDLDrawView view(QRectF(0, 0, 100, 100));
    RecordingDelegate delegate;
    view.delegate = &delegate;
    view.setIsEnabled(true);
    delegate.answer = false;
    stroke(view, QPointF(10, 10), QPointF(50, 10));
    // The drag makes 40 moves, but the question is asked once, when the touch begins, and the
    // answer holds for the whole stroke.
    EXPECT_EQ(delegate.calls.count("should"), 1);
    EXPECT_FALSE(delegate.calls.contains("begin"));
    EXPECT_TRUE(view.lines.isEmpty());
    EXPECT_EQ(delegate.calls.last(), "finish");

    // An older line still in the list is what a refused drag extends.
    delegate.answer = true;
    stroke(view, QPointF(10, 60), QPointF(20, 60));
    // Taken as a value before the next drag, because that drag changes the path. Its bottom is at
    // 60 here, and a drag along y 90 brings it close to 90, well beyond the margin of 20.
    const QRectF before = view.lines.last().path.controlPointRect();
    delegate.answer = false;
    stroke(view, QPointF(10, 90), QPointF(80, 90));
    ASSERT_EQ(view.lines.size(), 1);
    EXPECT_GT(view.lines.last().path.controlPointRect().bottom(), before.bottom() + 20);
}

TEST(PDLDrawViewTest, ACancelledTouchIsReportedAsAFinish)
{
    PDLDrawView view(QRectF(0, 0, 100, 100));
    RecordingDelegate delegate;
    view.delegate = &delegate;
    view.setIsEnabled(true);
    view.touchesBegan(touch(QPointF(5, 5), QPointF(5, 5)));
    view.touchesMoved(touch(QPointF(15, 5), QPointF(5, 5)));
    view.touchesCancelled(touch(QPointF(15, 5), QPointF(15, 5)));
    // The list is compared whole, so an added cancel report would fail as surely as a missing
    // finish. The line stays in the view, and dropping it is left to the delegate.
    EXPECT_EQ(delegate.calls, QStringList({"should", "begin", "drawing", "finish"}));
    EXPECT_EQ(view.lines.size(), 1);
}

TEST(PDLDrawViewTest, FreehandMovesRepaintOnlyTheGrownSegmentBox)
{
    PDLDrawView view(QRectF(0, 0, 1000, 1000));
    view.setIsEnabled(true);
    // The width fixes the repaint margin checked below: 14 on each side is twice 7.
    view.brush().width = 7;
    view.touchesBegan(touch(QPointF(100, 100), QPointF(100, 100)));
    view.touchesMoved(touch(QPointF(104, 103), QPointF(100, 100)));
    view.touchesMoved(touch(QPointF(110, 104), QPointF(104, 103)));
    // The segment runs from the middle of the two earlier points to the
    // middle of the last two, bent towards the point between.
    const QRectF segment = QRectF(QPointF(102, 101.5), QPointF(107, 103.5));
    // The middles of (100, 100), (104, 103) and (110, 104) are (102, 101.5) and (107, 103.5), a
    // box of 5 × 2. Grown by 14 on each side it is 33 × 30, or 990 square points, far below the
    // 20000 allowed by the next check.
    EXPECT_EQ(view.lastInvalidatedRect(), segment.adjusted(-14, -14, 14, 14));
    EXPECT_LT(view.lastInvalidatedRect().width() * view.lastInvalidatedRect().height(), 0.02 * 1000 * 1000);
    // Consecutive segments make one joined path.
    ASSERT_EQ(view.lines.size(), 1);
    int moves = 0;
    const QPainterPath& path = view.lines.first().path;
    // Counts how often the path lifts to a new start. A segment that began its own subpath would
    // add a second move, and the stroke would no longer be one continuous outline.
    for (int i = 0; i < path.elementCount(); ++i)
        moves += path.elementAt(i).isMoveTo();
    EXPECT_EQ(moves, 1);
    // The path stops at the last middle, not at the touch at (110, 104), because the remaining
    // half waits for the next point.
    EXPECT_EQ(path.currentPosition(), QPointF(107, 103.5));
}

TEST(PDLDrawViewTest, StraightModeKeepsOneSegmentFromTheFirstPoint)
{
    PDLDrawView view(QRectF(0, 0, 100, 100));
    view.setIsEnabled(true);
    view.shouldDrawStraight = true;
    stroke(view, QPointF(10, 10), QPointF(60, 40));
    ASSERT_EQ(view.lines.size(), 1);
    ASSERT_EQ(view.drawingHistory.size(), 1);
    const QPainterPath& path = view.lines.first().path;
    // The drag makes 59 moves, yet the path holds just a start and one line. Each move has to
    // replace the segment, as appending would leave many more elements.
    ASSERT_EQ(path.elementCount(), 2);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(10, 10));
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(60, 40));
}

TEST(PDLDrawViewTest, UndoRedoAndClearWalkTheHistory)
{
    PDLDrawView view(QRectF(0, 0, 100, 100));
    view.setIsEnabled(true);
    stroke(view, QPointF(10, 10), QPointF(20, 10));
    stroke(view, QPointF(10, 50), QPointF(20, 50));
    // A copy of the second line's box, since undoing removes that line and redoing must bring back
    // the same shape.
    const QRectF second = view.lines.last().path.controlPointRect();
    EXPECT_FALSE(view.canRedoLine());
    view.undoLine();
    EXPECT_EQ(view.lines.size(), 1);
    EXPECT_TRUE(view.canRedoLine());
    view.redoLine();
    ASSERT_EQ(view.lines.size(), 2);
    EXPECT_EQ(view.lines.last().path.controlPointRect(), second);
    // Clearing empties the shown lines but not the history, so there is nothing to undo while redo
    // still works.
    view.clearLines();
    EXPECT_FALSE(view.canUndoLine());
    // Redo brings the history entry that follows the lines still present. With one line left that
    // was the second, and with none it is the first.
    view.redoLine();
    ASSERT_EQ(view.lines.size(), 1);
    EXPECT_EQ(view.lines.first().path.controlPointRect(), view.drawingHistory.first().path.controlPointRect());
    view.undoLine();
    view.undoLine(); // nothing left: nothing happens
    EXPECT_TRUE(view.lines.isEmpty());
}

TEST(PDLDrawViewTest, PencilDoubleTapSwitchesEraserAndPreviousBrush)
{
    PDLDrawView view(QRectF(0, 0, 100, 100));
    // Setting a brush turns the one in use into the previous brush, so the view now remembers its
    // initial brush of width 3 behind the red one of width 12.
    view.setBrush(Brush(Qt::red, 12));
    view.pencilInteractionDidTap(PencilPreferredTapAction::switchEraser);
    EXPECT_EQ(view.brush().blendMode, BlendModeDraw::clear);
    // A second tap on the eraser setting returns to normal drawing. Both taps leave the previous
    // brush alone, which is why the next switch still finds width 3.
    view.pencilInteractionDidTap(PencilPreferredTapAction::switchEraser);
    EXPECT_EQ(view.brush().blendMode, BlendModeDraw::normal);

    view.pencilInteractionDidTap(PencilPreferredTapAction::switchPrevious);
    EXPECT_EQ(view.brush().width, 3) << "the brush the view was made with";
    // The switch is an exchange: the red brush just put aside becomes the previous one, so a
    // further switch would bring it back.
    EXPECT_EQ(view.previousBrush().color, QColor(Qt::red));
    view.pencilInteractionDidTap(PencilPreferredTapAction::ignore);
    EXPECT_EQ(view.brush().width, 3);
}

TEST(BrushTest, PencilWidthGrowsWithTiltAndOtherTouchesUseTheOriginalWidth)
{
    Brush brush = Brush::presetEraser();
    PDLTouch pencil = touch({}, {}, Type::pencil);
    pencil.altitudeAngle = std::numbers::pi / 4;
    brush.applyPencilWidth(pencil);
    // At a tilt of π/4 the first term is 3 × 0 = 0, leaving 5 / 0.785, about 6.37. A smaller angle
    // would give a wider stroke.
    EXPECT_NEAR(brush.width, 3 * (1 - 5.0 / 5) + 5 / (std::numbers::pi / 4), 1e-12);
    brush.applyPencilWidth(touch({}, {}, Type::direct));
    // The width returns to 3 and not to something based on 6.37, so pencil touches do not build up
    // on one another.
    EXPECT_EQ(brush.width, 3);

    EXPECT_EQ(blendModeDrawRawValue(BlendModeDraw::clear), "clear");
    EXPECT_EQ(blendModeDrawFromRawValue("normal"), BlendModeDraw::normal);
    // An unknown name gives an empty result and not a default mode, so the caller has to decide
    // what to do with it.
    EXPECT_FALSE(blendModeDrawFromRawValue("multiply").has_value());
    EXPECT_DOUBLE_EQ(Brush::presetHighlighter().opacity, 0.3);
}

// ---- composition ------------------------------------------------------------------------------

struct CoverageCase {
    const char* name;
    int oldAlpha;
    int strokeAlpha;
    bool erase;
};

// One body over erase and restore, the old mask and the stroke's alpha:
// erase gives the union a + b − ab, restore a × (1 − b).
TEST(MaskCompositionTest, EraseUnitesAndRestoreRemovesCoverage)
{
    // With old alpha 100 and stroke alpha 128, erasing gives 100 + 128 − 100 × 128 / 255, about
    // 177.8. Restoring 255 with 128 leaves 255 × (1 − 128 / 255) = 127. The zero rows show that an
    // empty stroke changes nothing.
    const CoverageCase cases[] = {
        {"erase on empty", 0, 255, true},       {"erase on full", 255, 255, true},
        {"erase, half stroke", 100, 128, true}, {"restore on full", 255, 255, false},
        {"restore, half stroke", 255, 128, false}, {"restore on empty", 0, 255, false},
        {"no stroke, erase", 200, 0, true},     {"no stroke, restore", 200, 0, false},
    };
    for (const CoverageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage old = filled(QSize(8, 4), QColor(0, 0, 0, c.oldAlpha));
        QImage strokes = filled(QSize(8, 4), Qt::transparent);
        // The stroke covers the left half only.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                strokes.setPixel(x, y, qRgba(c.strokeAlpha, 0, 0, c.strokeAlpha));
        const QImage mask = mask_composition::combine(old, strokes, c.erase);
        ASSERT_EQ(mask.size(), QSize(8, 4));
        const double a = c.oldAlpha / 255.0, b = c.strokeAlpha / 255.0;
        const double painted = c.erase ? a + b - a * b : a * (1 - b);
        // Column 1 is in the painted half and column 6 in the other. The tolerance of one level
        // allows for rounding to 8 bits.
        EXPECT_NEAR(alphaAt(mask, 1, 1), painted * 255, 1.0);
        EXPECT_NEAR(alphaAt(mask, 6, 2), c.oldAlpha, 1.0) << "untouched where nothing was painted";
    }
}

TEST(MaskCompositionTest, ASmallerOldMaskSitsAtTheOriginAndTheResultCoversTheStrokes)
{
    const QImage old = filled(QSize(4, 4), QColor(0, 0, 0, 255));
    // Empty strokes, so whatever coverage the result has comes from the old mask, while its size
    // comes from the strokes.
    const QImage strokes = filled(QSize(10, 6), Qt::transparent);
    const QImage mask = mask_composition::combine(old, strokes, true);
    ASSERT_EQ(mask.size(), QSize(10, 6));
    // Pixel (3, 3) is the last one inside the old 4 × 4 mask and (4, 3) the first outside.
    // Stretching the old mask to 10 × 6 would fill the latter as well.
    EXPECT_EQ(alphaAt(mask, 3, 3), 255);
    EXPECT_EQ(alphaAt(mask, 4, 3), 0);
    EXPECT_EQ(alphaAt(mask, 2, 5), 0);
}

TEST(MaskCompositionTest, RadiusZeroKeepsHardEdgesAndLargerRadiiFeatherByAboutTheRadius)
{
    // Tall enough that the top and bottom edges do not reach the middle row.
    QImage strokes = filled(QSize(60, 60), Qt::transparent);
    {
        // The inner block ends the painter before the picture is read, so the drawing is complete
        // and nothing holds the image any longer.
        QPainter p(&strokes);
        p.fillRect(QRect(0, 0, 30, 60), Qt::black);
    }
    const QImage hard = mask_composition::blurStrokes(strokes, 0);
    EXPECT_EQ(alphaAt(hard, 29, 30), 255);
    EXPECT_EQ(alphaAt(hard, 30, 30), 0);

    // At radius 4 the blur reaches 12 pixels. Column 45 is farther than that from the edge between
    // 29 and 30 and stays empty, and column 16 sees nothing but painted pixels and stays full.
    const QImage soft = mask_composition::blurStrokes(strokes, 4);
    EXPECT_GT(alphaAt(soft, 32, 30), 20);
    EXPECT_LT(alphaAt(soft, 27, 30), 235);
    EXPECT_EQ(alphaAt(soft, 45, 30), 0) << "beyond about three radii nothing reaches";
    EXPECT_EQ(alphaAt(soft, 16, 30), 255);
    // The edge stays where it was: half coverage on the boundary.
    EXPECT_NEAR(alphaAt(soft, 29, 30) + alphaAt(soft, 30, 30), 255, 6);
}

// Only the area around what was painted is blurred; the result must be the
// blur of the whole picture, pixel for pixel: strokes in the middle, at an
// edge, in a corner, scattered, and none at all.
TEST(MaskCompositionTest, BlurringAroundTheStrokesEqualsBlurringTheWholePicture)
{
    struct Case {
        const char* name;
        QList<QRect> painted;
        float radius;
    };
    const Case cases[] = {
        {"middle", {QRect(70, 50, 30, 8)}, 3.f},
        {"left edge", {QRect(0, 40, 12, 40)}, 2.5f},
        {"corner", {QRect(150, 110, 10, 10)}, 4.f},
        {"scattered", {QRect(10, 10, 4, 4), QRect(140, 100, 6, 3), QRect(80, 2, 2, 30)}, 1.5f},
        {"nothing", {}, 3.f},
    };
    // A fixed seed, so the same pixels are painted in each run and a failure can be repeated.
    QRandomGenerator random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage strokes = filled(QSize(160, 120), Qt::transparent);
        for (const QRect& r : c.painted)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    // The range is 1 to 255, never 0, so the whole rectangle counts as painted.
                    // Red and green stay at or below alpha, as premultiplied pixels require.
                    const int a = 1 + int(random.bounded(255));
                    strokes.setPixel(x, y, qRgba(a, a / 2, 0, a));
                }
        QImage expected = strokes.copy();
        // The matrix wraps the image's own memory, row stride included, so the blur below writes
        // its result straight into `expected`. The deep copy above keeps `strokes` unblurred.
        cv::Mat pixels(expected.height(), expected.width(), CV_8UC4, expected.bits(), size_t(expected.bytesPerLine()));
        // The kernel extends three radii each way, rounded up and at least 1: radius 2.5 gives 8
        // and a 17 × 17 kernel, and radius 1.5 gives 5 and 11 × 11.
        const int half = std::max(1, int(std::ceil(3.0 * double(c.radius))));
        // The constant border counts everything outside the picture as transparent. A mirrored
        // border would raise the values near the left edge and the corner, where two of the cases
        // paint.
        cv::GaussianBlur(pixels, pixels, cv::Size(2 * half + 1, 2 * half + 1), double(c.radius), double(c.radius),
                         cv::BORDER_CONSTANT);
        const QImage blurred = mask_composition::blurStrokes(strokes, c.radius);
        ASSERT_EQ(blurred.size(), expected.size());
        // An exact comparison: one level of difference in one pixel fails, so cutting the blurred
        // area slightly too small would show.
        EXPECT_TRUE(blurred == expected);
    }
}

TEST(MaskCompositionTest, ComposingScalesTheViewOntoTheMaskAndRestoresTheViewAlpha)
{
    PDLDrawView view(QRectF(0, 0, 100, 100));
    view.setIsEnabled(true);
    view.brush().width = 10;
    stroke(view, QPointF(10, 50), QPointF(90, 50));
    // Checked before composing as well, so the same check afterwards proves that composing puts
    // the value back.
    EXPECT_DOUBLE_EQ(view.alpha(), view.defaultAlpha);
    const QImage empty = filled(QSize(50, 50), Qt::transparent);
    // The view is 100 points wide and the mask 50 pixels, so the stroke of width 10 at y 50
    // becomes one of width 5 around row 25, running from x 5 to 45.
    const QImage mask = view.composeMaskFromStrokes(empty, true, 0, 50, 50);
    EXPECT_DOUBLE_EQ(view.alpha(), view.defaultAlpha);
    ASSERT_EQ(mask.size(), QSize(50, 50));
    EXPECT_EQ(alphaAt(mask, 25, 25), 255) << "the stroke's middle, at half scale";
    EXPECT_EQ(alphaAt(mask, 25, 35), 0);
    EXPECT_EQ(alphaAt(mask, 1, 25), 0) << "before the stroke's start";

    // Restoring with the same stroke empties what it covered.
    const QImage restored = view.composeMaskFromStrokes(mask, false, 0, 50, 50);
    // Composing leaves the view's lines in place, so the same stroke serves for both calls. Full
    // coverage times (1 − 1) is 0.
    EXPECT_EQ(alphaAt(restored, 25, 25), 0);

    // A clear brush erases earlier strokes of the view before composing.
    view.lines.clear();
    stroke(view, QPointF(10, 50), QPointF(90, 50));
    // The change applies to the next stroke. The line already drawn keeps the brush it was made
    // with, otherwise nothing would be left at x 10 below.
    view.brush().blendMode = BlendModeDraw::clear;
    view.brush().width = 30;
    stroke(view, QPointF(50, 20), QPointF(50, 80));
    const QImage cut = view.composeMaskFromStrokes(empty, true, 0, 50, 50);
    // The clearing stroke is 30 wide at x 50, which covers about 17.5 to 32.5 in the mask. Column
    // 25 is cut out and column 10 keeps its full coverage.
    EXPECT_EQ(alphaAt(cut, 25, 25), 0);
    EXPECT_EQ(alphaAt(cut, 10, 25), 255);
}

TEST(MaskCompositionTest, SubtractingStrokesNeverLeavesColourAboveAlpha)
{
    const QImage old = filled(QSize(4, 4), QColor(255, 255, 255, 255));
    // Black at alpha 200 has no colour to take away. Subtracting channel by channel would lower
    // alpha to 55 but leave red at 255, which a premultiplied pixel must not hold.
    const QImage strokes = filled(QSize(4, 4), QColor(0, 0, 0, 200));
    const QImage mask = mask_composition::subtract(old, strokes);
    ASSERT_EQ(mask.format(), QImage::Format_ARGB32_Premultiplied);
    // Reads the stored word itself, because the rule that colour stays at or below alpha concerns
    // the premultiplied values as they lie in memory.
    const QRgb raw = reinterpret_cast<const QRgb*>(mask.constScanLine(1))[1];
    EXPECT_EQ(qAlpha(raw), 55);
    EXPECT_LE(qRed(raw), 55);
}

} // namespace
