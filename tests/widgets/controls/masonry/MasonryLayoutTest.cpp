// The masonry line model and placement, without widgets: line counts and
// sizes, the worked example in both modes, spans, wrapping and framing.
#include "widgets/controls/masonry/MasonryLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Builds a layout with the same spacing both ways. The height of 500 plays no part in the expected
// results: line count and size come from the width, and the content may end above or below it.
MasonryLayout vertical(double width, double spacing, MasonryLines lines)
{
    MasonryLayout layout;
    layout.axis = MasonryAxis::vertical;
    layout.size = QSizeF(width, 500);
    layout.horizontalSpacing = spacing;
    layout.verticalSpacing = spacing;
    layout.lines = lines;
    return layout;
}

// count and size are the expected results. An infinite size is a marker for "no finite line size"
// and is not compared as a value.
struct LineRow {
    const char* name;
    double width, spacing;
    MasonryLines lines;
    qint64 count;
    double size;
};

TEST(MasonryLayoutTest, LineCountAndSize)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Line size is the width left after the gaps, shared out: fixed 2 at 300 gives (300 - 10) / 2
    // = 145. Adaptive min 150 at 390 stops at two lines of 191, since three would be about 124.7.
    // Adaptive max 100 needs four of 91.5, as three would still be too wide. Where gaps exceed the
    // width, as in (20 - 30) / 2, the size is held at 0.
    const LineRow rows[] = {
        {"fixed 0 is one line", 300, 10, MasonryLines::fixed(0), 1, 300},
        {"negative fixed is one line", 300, 10, MasonryLines::fixed(-4), 1, 300},
        {"fixed 1000 capped at one-point lines", 100, 0, MasonryLines::fixed(1000), 100, 1},
        {"cap of 3 leaves no room", 11, 8, MasonryLines::fixed(3), 3, 0},
        {"adaptive min 150", 390, 8, MasonryLines::adaptiveMin(150), 2, 191},
        {"adaptive max 100", 390, 8, MasonryLines::adaptiveMax(100), 4, 91.5},
        {"adaptive min 0 without spacing", 390, 0, MasonryLines::adaptiveMin(0), 1, 390},
        {"negative constraint counts as 0", 390, 0, MasonryLines::adaptiveMin(-20), 1, 390},
        {"integer is a fixed count", 300, 10, MasonryLines(2), 2, 145},
        {"spacing eats the width", 20, 30, MasonryLines::fixed(2), 2, 0},
        {"unbounded width", inf, 8, MasonryLines::fixed(3), 1, inf},
    };
    for (const LineRow& row : rows) {
        SCOPED_TRACE(row.name);
        const MasonryLayout layout = vertical(row.width, row.spacing, row.lines);
        EXPECT_EQ(layout.lineCount(), row.count);
        // The unbounded row expects 0, so infinity must not reach the arithmetic that places
        // items.
        if (std::isinf(row.size))
            EXPECT_EQ(layout.lineSize(), 0.0); // no finite size: treated as none
        else
            EXPECT_DOUBLE_EQ(layout.lineSize(), row.size);
        EXPECT_GE(layout.lineSize(), 0.0);
    }
}

TEST(MasonryLayoutTest, WorkedExampleInBothModes)
{
    const MasonryLayout layout = vertical(300, 10, MasonryLines::fixed(2));
    ASSERT_EQ(layout.lineCount(), 2);
    ASSERT_DOUBLE_EQ(layout.lineSize(), 145);
    const QList<QSizeF> items{{145, 100}, {145, 50}, {145, 80}, {145, 40}};
    const auto origins = [&](MasonryPlacementMode mode) {
        QList<QPointF> points;
        for (const QRectF& frame : layout.place(mode, items).frames)
            points.append(frame.topLeft());
        return points;
    };
    // Fill takes the column that ends first. After 100 and 50 the third item goes to column 1 at
    // 50 + 10 = 60 and ends at 140; column 0 ends at 100, so the fourth goes there at 110.
    EXPECT_EQ(origins(MasonryPlacementMode::fill),
              (QList<QPointF>{{0, 0}, {155, 0}, {155, 60}, {0, 110}}));
    // Order ignores the lengths and takes columns in turn: the third item goes back to column 0 at
    // 110, and the fourth to column 1 at 60.
    EXPECT_EQ(origins(MasonryPlacementMode::order),
              (QList<QPointF>{{0, 0}, {155, 0}, {0, 110}, {155, 60}}));
    // The content ends at the lowest item's bottom edge, with no trailing gap.
    EXPECT_EQ(layout.place(MasonryPlacementMode::fill, items).contentSize, QSizeF(300, 150));
}

TEST(MasonryLayoutTest, HorizontalIsTheVerticalWithAxesExchanged)
{
    MasonryLayout layout;
    layout.axis = MasonryAxis::horizontal;
    // The lines now divide the height of 300 into two rows of 145. Items and expected points are
    // those of the vertical example with x and y swapped, so a difference between the tests means
    // that the axes are not handled alike.
    layout.size = QSizeF(500, 300);
    layout.horizontalSpacing = 10;
    layout.verticalSpacing = 10;
    layout.lines = MasonryLines::fixed(2);
    const QList<QSizeF> items{{100, 145}, {50, 145}, {80, 145}, {40, 145}};
    QList<QPointF> points;
    for (const QRectF& frame : layout.place(MasonryPlacementMode::fill, items).frames)
        points.append(frame.topLeft());
    EXPECT_EQ(points, (QList<QPointF>{{0, 0}, {0, 155}, {60, 155}, {110, 0}}));
}

// Turns each frame's left edge back into a column number by dividing by one column plus its gap;
// at L = 100 and spacing 10, x = 220 is column 2. It fits vertical layouts only, and line size
// plus spacing must not be 0. Rounding absorbs small floating-point errors.
QList<qint64> columnsOf(const MasonryLayout& layout, MasonryPlacementMode mode, const QList<QSizeF>& items)
{
    QList<qint64> columns;
    for (const QRectF& frame : layout.place(mode, items).frames)
        columns.append(std::llround(frame.left() / (layout.lineSize() + layout.horizontalSpacing)));
    return columns;
}

TEST(MasonryLayoutTest, ModesPickLinesAsSaid)
{
    const MasonryLayout two = vertical(210, 10, MasonryLines::fixed(2)); // L = 100
    const QSizeF equal(100, 50);
    // The third item finds both columns ending at 50, and the tie goes to the lower one.
    EXPECT_EQ(columnsOf(two, MasonryPlacementMode::fill, {equal, equal, equal}), (QList<qint64>{0, 1, 0}));

    const MasonryLayout three = vertical(320, 10, MasonryLines::fixed(3)); // L = 100
    // Column 1 is already 300 long, yet the fifth item still goes there, because order mode looks
    // at the turn and not at the lengths.
    EXPECT_EQ(columnsOf(three, MasonryPlacementMode::order,
                        {{100, 10}, {100, 300}, {100, 20}, {100, 10}, {100, 10}}),
              (QList<qint64>{0, 1, 2, 0, 1}));

    // A span-2 item (210 wide) due at column 2 in order mode wraps to column 0.
    EXPECT_EQ(columnsOf(three, MasonryPlacementMode::order, {{100, 10}, {100, 10}, {210, 10}}),
              (QList<qint64>{0, 1, 0}));
}

TEST(MasonryLayoutTest, FillSpansOnlyStartWhereTheyFit)
{
    const MasonryLayout three = vertical(320, 10, MasonryLines::fixed(3));
    // Column 2 is empty, yet a span-2 item may not start there: it would run
    // past the last column. Of starts 0 and 1, the one reaching less far wins.
    const QList<QRectF> frames =
        three.place(MasonryPlacementMode::fill, {{100, 200}, {100, 100}, {210, 10}}).frames;
    // Start 0 would have to clear the column ending at 200, start 1 only the one ending at 100.
    // Start 1 wins: x is one column plus gap, 110, and y is 100 + 10.
    EXPECT_EQ(frames[2].topLeft(), QPointF(110, 110));
    // Equal columns: the tie goes to the lowest start.
    const QList<QRectF> tied =
        three.place(MasonryPlacementMode::fill, {{100, 50}, {100, 50}, {100, 50}, {210, 10}}).frames;
    EXPECT_EQ(tied[3].topLeft(), QPointF(0, 60));
    // A span beyond the line count takes line 0 and covers every line.
    const QList<QRectF> wide = three.place(MasonryPlacementMode::fill, {{100, 40}, {500, 10}}).frames;
    // The first item ends at 40 in column 0, and the wide one has to clear the longest of the
    // lines it covers: 40 + 10 = 50, though columns 1 and 2 are empty.
    EXPECT_EQ(wide[1].topLeft(), QPointF(0, 50));
}

TEST(MasonryLayoutTest, DegenerateItemsCountAsOneLine)
{
    // A zero-width item measures to span 0, and a line size of 0 with no
    // spacing makes the quotient undefined: both stack as one line.
    MasonryLayout zero = vertical(0, 0, MasonryLines::fixed(2));
    // 0 / 0 gives NaN in floating point, which would spread into every later position in the line;
    // the finite checks below catch that.
    const MasonryPlacement placement = zero.place(MasonryPlacementMode::fill, {{0, 10}, {0, 20}, {0, 5}});
    ASSERT_EQ(placement.frames.size(), 3);
    for (const QRectF& frame : placement.frames) {
        EXPECT_TRUE(std::isfinite(frame.top()));
        EXPECT_GE(frame.top(), 0);
    }
    const MasonryLayout two = vertical(210, 10, MasonryLines::fixed(2));
    const QList<QRectF> frames = two.place(MasonryPlacementMode::order, {{0, 30}, {0, 30}, {0, 30}}).frames;
    // A zero-width item still uses up its turn: the first two take columns 0 and 1, and the third
    // lands under the first at 30 + 10 = 40.
    EXPECT_EQ(frames[2].topLeft(), QPointF(0, 40));
}

TEST(MasonryLayoutTest, EmptyLayoutIsTheOnePointMarker)
{
    const MasonryLayout layout = vertical(300, 10, MasonryLines::fixed(3));
    // No items gives 1 by 1, not an empty size. The container takes its minimum length from this,
    // as EmptyMasonryIsOnePointLong checks.
    EXPECT_EQ(layout.place(MasonryPlacementMode::fill, {}).contentSize, QSizeF(1, 1));
}

TEST(MasonryLayoutTest, SpanExtentFramesAcrossTheLines)
{
    MasonryDynamicViewBuilder builder;
    builder.lineCount = 3;
    builder.lineSize = 100;
    builder.horizontalSpacing = 10;
    struct Row {
        const char* name;
        std::optional<MasonryLines> span;
        double extent;
    };
    // An extent is its lines plus the gaps between them: two lines are 2 * 100 + 10 = 210, three
    // are 320. A limit of 250 lies between these; the min form takes the smaller extent and the
    // max form the larger, so the result can lie below the min or above the max.
    const Row rows[] = {
        {"no span is one line", std::nullopt, 100},
        {"fixed 2", MasonryLines::fixed(2), 210},
        {"fixed 5 in 3 lines", MasonryLines::fixed(5), 320},
        {"fixed 0 is one line", MasonryLines::fixed(0), 100},
        {"adaptive min 250 is 2 lines", MasonryLines::adaptiveMin(250), 210},
        {"adaptive max 250 is 3 lines", MasonryLines::adaptiveMax(250), 320},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The span is copied into the callback, which the builder keeps beyond this statement.
        builder.lineSpan = [span = row.span](qsizetype) { return span; };
        EXPECT_DOUBLE_EQ(builder.spanExtent(0), row.extent);
    }
    // The callback of the last row is still set, but without a line size the extent is 0 and the
    // gaps don't count either.
    builder.lineSize = 0;
    EXPECT_EQ(builder.spanExtent(0), 0.0);
}

TEST(MasonryLayoutTest, PlacementStateResetsPerMode)
{
    MasonryPlacementState state;
    state.reset(4, MasonryPlacementMode::order);
    // Parentheses matter: this is four zeros, whereas braces would make a list of the two values 4
    // and 0.
    EXPECT_EQ(state.lineEnds, QList<double>(4, 0.0));
    EXPECT_EQ(state.currentLine, -1);
    state.reset(2, MasonryPlacementMode::fill);
    EXPECT_EQ(state.lineEnds.size(), 2);
    EXPECT_EQ(state.currentLine, 0);
    EXPECT_EQ(state.currentSpan, 1);
    EXPECT_EQ(clamped(5, 0, 3), 3);
    EXPECT_EQ(clamped(-1, 0, 3), 0);
}

} // namespace
