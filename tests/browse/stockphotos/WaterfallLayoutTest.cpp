// The waterfall layout as a pure function of the width and the photos'
// proportions: column counts at the thresholds, the shortest-column rule,
// the footer and content height, rectangle queries and odd photo sizes.
#include "browse/explore/stockphotos/WaterfallLayout.h"

#include <gtest/gtest.h>

namespace {

// A layout delegate backed by a plain list. An index past the end gets the invalid default QSize
// instead of an out-of-range read, so an empty list also works as a delegate.
struct Sizes : WaterfallLayoutDelegate {
    QList<QSize> sizes;
    QSize photoSize(int item) override { return item < sizes.size() ? sizes.at(item) : QSize(); }
};

// Builds a layout that is ready to read: sizes first, then the context with the photo count, then
// prepare(), which needs both. photos is declared before layout because layout is constructed with
// its address.
struct Laid {
    Sizes photos;
    WaterfallLayout layout{&photos};
    Laid(double width, QList<QSize> sizes)
    {
        photos.sizes = std::move(sizes);
        layout.setContext(LayoutContext{QSizeF(width, 800), {}, {int(photos.sizes.size())}, nullptr});
        layout.prepare();
    }
};

// The default 300 by 200 becomes 100 tall in a 150-wide column, which keeps the expected numbers
// whole.
QList<QSize> same(int count, QSize size = {300, 200}) { return QList<QSize>(count, size); }

struct WidthCase {
    double width;
    int columns;
    double columnWidth;
    QList<double> xs;  // of the first items
    double gap;
};

TEST(WaterfallLayout, ColumnsFollowTheWidth)
{
    // Widths come in pairs on either side of a threshold. Two columns need 2 * 150 + 16 between
    // them + 32 at the sides = 348, and three need 514. At 1000 a fourth 150-wide column would
    // fit, but the count stays at 3 and the columns widen to 936 / 3 = 312. A single column drops
    // the side margins and uses a gap of 1.
    const std::vector<WidthCase> cases = {
        {181, 0, 0, {}, 0},
        {182, 1, 182, {0, 0}, 1},
        {347, 1, 347, {0, 0}, 1},
        {348, 2, 150, {16, 182}, 16},
        {514, 3, 150, {16, 182, 348}, 16},
        {1000, 3, (1000 - 32 - 32) / 3.0, {16, 16 + 312 + 16, 16 + 2 * (312 + 16)}, 16},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.width);
        Laid laid(c.width, same(6));
        EXPECT_EQ(WaterfallLayout::columnCount(c.width), c.columns);
        if (c.columns == 0) {
            EXPECT_TRUE(laid.layout.layoutAttributes.isEmpty());
            EXPECT_EQ(laid.layout.contentHeight, 0);
            EXPECT_FALSE(laid.layout.pagingViewAttributes);
            continue;
        }
        EXPECT_DOUBLE_EQ(laid.layout.columnWidth(), c.columnWidth);
        for (int i = 0; i < c.xs.size(); ++i) {
            EXPECT_DOUBLE_EQ(laid.layout.frames.at(i).x(), c.xs.at(i)) << i;
            EXPECT_DOUBLE_EQ(laid.layout.frames.at(i).width(), std::floor(c.columnWidth)) << i;
            // The height follows the unrounded column width and is then floored: at 182 it is 200
            // * 182 / 300 = 121.33, so 121.
            EXPECT_DOUBLE_EQ(laid.layout.frames.at(i).height(), std::floor(200 * c.columnWidth / 300)) << i;
        }
        // The item under the first one starts one gap below it.
        const QRectF first = laid.layout.frames.at(0);
        // With equal photos the first row fills left to right, so the item whose index equals the
        // column count lands under item 0.
        const QRectF below = laid.layout.frames.at(c.columns);
        EXPECT_DOUBLE_EQ(below.x(), first.x());
        EXPECT_DOUBLE_EQ(below.y(), first.bottom() + c.gap);
        EXPECT_DOUBLE_EQ(first.y(), WaterfallLayout::topInset);
    }
}

TEST(WaterfallLayout, ShortestColumnTakesTheNextPhotoLeftmostFirst)
{
    Laid equal(514, same(4));
    QList<double> xs;
    for (const QRectF& f : equal.layout.frames)
        xs.append(f.x());
    EXPECT_EQ(xs, QList<double>({16, 182, 348, 16}));

    // A tall first photo leaves column 0 longest: items 3 and 4 go to 1 and 2.
    Laid uneven(514, {{100, 400}, {300, 200}, {300, 200}, {300, 200}, {300, 200}, {300, 200}});
    EXPECT_EQ(uneven.layout.frames.at(3).x(), 182);
    EXPECT_EQ(uneven.layout.frames.at(4).x(), 348);
    // Item 5 finds columns 1 and 2 level again, and the tie goes to the left one. Column 0 is
    // still the longest, as its 100 by 400 photo is 600 tall at width 150.
    EXPECT_EQ(uneven.layout.frames.at(5).x(), 182);
}

TEST(WaterfallLayout, FooterAndContentHeight)
{
    // Without photos only the top inset of 16 and one closing gap remain: 16 + 16 with several
    // columns, 16 + 1 with a single one.
    EXPECT_EQ(Laid(514, {}).layout.contentHeight, 32);
    EXPECT_EQ(Laid(200, {}).layout.contentHeight, 17);
    EXPECT_FALSE(Laid(514, {}).layout.pagingViewAttributes);

    Laid laid(514, {{300, 600}, {300, 200}, {300, 300}});
    ASSERT_TRUE(laid.layout.pagingViewAttributes);
    const double tallest = 16 + 300 + 16;  // column 0: 150 wide, 300 tall, then the gap
    const LayoutAttributes footer = *laid.layout.pagingViewAttributes;
    EXPECT_EQ(footer.kind, ElementKind::footer);
    // The footer borrows the index of the last photo, here 2 of three.
    EXPECT_EQ(footer.indexPath.item, 2);
    EXPECT_EQ(footer.frame, QRectF(0, tallest, 514, 44));
    EXPECT_EQ(laid.layout.contentHeight, tallest + 44 + 16);
    EXPECT_EQ(laid.layout.collectionViewContentSize(), QSizeF(514 - 32, tallest + 60));
    EXPECT_EQ(Laid(300, same(1)).layout.collectionViewContentSize().width(), 300);  // single column: full width
}

TEST(WaterfallLayout, RectangleQueriesAnswerOnlyWhatTheyMeet)
{
    Laid laid(348, same(40));  // two columns of 100-point photos
    // The first row spans y 16 to 116 and the second starts at 132, so a query down to 120 meets
    // one row.
    const QList<LayoutAttributes> top = laid.layout.layoutAttributesForElementsInRect(QRectF(0, 0, 348, 120));
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top.at(0).indexPath.item, 0);
    EXPECT_EQ(top.at(1).indexPath.item, 1);

    const QRectF footerFrame = laid.layout.pagingViewAttributes->frame;
    // Twenty rows of 116 put the footer at 16 + 2320 = 2336. The query from 2286 to 2386 meets the
    // last row, 2220 to 2320, and the footer, which is listed after the photos.
    const QList<LayoutAttributes> bottom =
        laid.layout.layoutAttributesForElementsInRect(QRectF(0, footerFrame.y() - 50, 348, 100));
    EXPECT_EQ(bottom.last().kind, ElementKind::footer);
    EXPECT_EQ(bottom.at(bottom.size() - 2).indexPath.item, 39);

    EXPECT_TRUE(laid.layout.layoutAttributesForElementsInRect(QRectF(0, 100000, 348, 100)).isEmpty());
    EXPECT_TRUE(laid.layout.layoutAttributesForElementsInRect(QRectF(400, 0, 10, 10)).isEmpty());
    EXPECT_FALSE(laid.layout.layoutAttributesForItemAtIndexPath({0, 40}));
    EXPECT_EQ(laid.layout.layoutAttributesForItemAtIndexPath({0, 5})->frame, laid.layout.frames.at(5));
}

TEST(WaterfallLayout, OddPhotoSizesGiveValidFrames)
{
    // A zero width gives no proportion to scale by, so the frame becomes a square of the column
    // width. A zero height is a valid proportion and gives a flat frame.
    Laid laid(348, {{0, 300}, {0, 0}, {300, 0}});
    EXPECT_EQ(laid.layout.frames.at(0).size(), QSizeF(150, 150));
    EXPECT_EQ(laid.layout.frames.at(1).size(), QSizeF(150, 150));
    EXPECT_EQ(laid.layout.frames.at(2).height(), 0);
    Sizes none;
    WaterfallLayout detached(&none);
    detached.prepare();
    // Preparing without a context leaves the content size at the invalid default QSizeF, not at
    // zero by zero.
    EXPECT_EQ(detached.collectionViewContentSize(), QSizeF());
    WaterfallLayout noDelegate(nullptr);
    noDelegate.setContext(LayoutContext{QSizeF(514, 800), {}, {3}, nullptr});
    noDelegate.prepare();
    EXPECT_TRUE(noDelegate.layoutAttributes.isEmpty());
}

TEST(WaterfallLayout, OnlyAWidthChangeInvalidates)
{
    Laid laid(514, same(3));
    EXPECT_FALSE(laid.layout.shouldInvalidateLayoutForBoundsChange(QRectF(0, 500, 514, 800)));
    EXPECT_FALSE(laid.layout.shouldInvalidateLayoutForBoundsChange(QRectF(0, 0, 514, 300)));
    EXPECT_TRUE(laid.layout.shouldInvalidateLayoutForBoundsChange(QRectF(0, 0, 600, 800)));
    // NaN compares unequal to every width, so it counts as a change.
    EXPECT_TRUE(laid.layout.shouldInvalidateLayoutForBoundsChange(QRectF(0, 0, qQNaN(), 800)));
    Sizes none;
    // A layout that was never given a context has no width to compare with and reports no change.
    EXPECT_FALSE(WaterfallLayout(&none).shouldInvalidateLayoutForBoundsChange(QRectF(0, 0, 600, 800)));
}

} // namespace
