// The collection view's layouts computed from plain values: the flow layout
// in both scroll directions with sections, insets, headers and footers; the
// left packing of the tag cloud; the column layout of the gallery.
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/controls/LeftAlignedCollectionViewFlowLayout.h"
#include "widgets/controls/PinterestLayout.h"

#include "platform/ui/DeviceIdiom.h"

#include <gtest/gtest.h>

namespace {

// With no sizes argument sizeForItem stays an empty function, so such layouts have to take their
// sizes from itemSize. contentInset keeps its default; the zero-width case further down sets it on
// the returned value.
LayoutContext contextOf(QSizeF bounds, QList<int> counts, std::function<QSizeF(IndexPath)> sizes = {})
{
    LayoutContext context;
    context.boundsSize = bounds;
    context.itemCounts = std::move(counts);
    context.sizeForItem = std::move(sizes);
    return context;
}

// Keeps the order of the input and drops headers and footers, so the result can be shorter than
// the attribute list.
QList<double> cellLefts(const QList<LayoutAttributes>& attributes)
{
    QList<double> lefts;
    for (const auto& element : attributes) {
        if (element.kind == ElementKind::cell)
            lefts.append(element.frame.left());
    }
    return lefts;
}

// Swapping both the origin and the size mirrors a frame across the diagonal: (40, 11, 20, 10)
// becomes (11, 40, 10, 20). One vertical table can thus serve both scroll directions.
QRectF transposed(const QRectF& r) { return QRectF(r.y(), r.x(), r.height(), r.width()); }

// Two sections (5 items and 1) of 20×10 items in a 100-wide area: three items
// fit a line of 90 points, so the wrapped line is spread (gap 15) and the last
// line keeps that gap; headers span the width, insets surround the items.
CollectionViewFlowLayout sectionedFlow(Qt::Orientation direction)
{
    CollectionViewFlowLayout layout;
    const bool vertical = direction == Qt::Vertical;
    layout.setScrollDirection(direction);
    // The item is turned along with the direction, so its extent across the scroll axis is 20
    // either way and the same three items share a line: 3 × 20 + 2 × 10 = 80 fits in 90, a fourth
    // would need 110.
    layout.itemSize = vertical ? QSizeF(20, 10) : QSizeF(10, 20);
    layout.minimumInteritemSpacing = 10;
    layout.minimumLineSpacing = 5;
    // left, top, right, bottom as seen along the scroll direction
    layout.sectionInset = vertical ? QMarginsF(5, 3, 5, 4) : QMarginsF(3, 5, 4, 5);
    // The extent across the scroll axis is left at 0 because the flow layout stretches a header
    // over the full 100 points there.
    layout.headerReferenceSize = vertical ? QSizeF(0, 8) : QSizeF(8, 0);
    layout.setContext(contextOf(vertical ? QSizeF(100, 200) : QSizeF(200, 100), {5, 1}));
    // Frames are computed here, so the properties and the context have to be in place first.
    layout.prepare();
    return layout;
}

} // namespace

TEST(CollectionViewFlowLayout, SectionsInsetsAndHeadersInBothDirections)
{
    // Down the scroll axis: header 0 to 8, top inset 3 gives 11, the second line is at 11 + 10 + 5
    // = 26 and ends at 36, bottom inset 4 puts the next header at 40. Its item is at 48 + 3 = 51,
    // and 61 + 4 closes the content at 65.
    const QList<LayoutAttributes> vertical{
        {ElementKind::header, {0, 0}, QRectF(0, 0, 100, 8)},
        {ElementKind::cell, {0, 0}, QRectF(5, 11, 20, 10)},
        {ElementKind::cell, {0, 1}, QRectF(40, 11, 20, 10)},
        {ElementKind::cell, {0, 2}, QRectF(75, 11, 20, 10)},
        {ElementKind::cell, {0, 3}, QRectF(5, 26, 20, 10)},
        {ElementKind::cell, {0, 4}, QRectF(40, 26, 20, 10)},
        {ElementKind::header, {1, 0}, QRectF(0, 40, 100, 8)},
        {ElementKind::cell, {1, 0}, QRectF(5, 51, 20, 10)},
    };
    struct Row {
        const char* name;
        Qt::Orientation direction;
        QSizeF contentSize;
    };
    for (const Row& row : {Row{"vertical", Qt::Vertical, QSizeF(100, 65)},
                           Row{"horizontal", Qt::Horizontal, QSizeF(65, 100)}}) {
        SCOPED_TRACE(row.name);
        const auto layout = sectionedFlow(row.direction);
        QList<LayoutAttributes> expected = vertical;
        if (row.direction == Qt::Horizontal) {
            for (auto& element : expected)
                element.frame = transposed(element.frame);
        }
        // The list comparison is also a check of order: section by section, header ahead of its
        // cells.
        EXPECT_EQ(layout.layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 1000)), expected);
        EXPECT_EQ(layout.collectionViewContentSize(), row.contentSize);
        // A missing value ends the test here, since the next line dereferences the optional.
        ASSERT_TRUE(layout.layoutAttributesForItemAtIndexPath({0, 4}).has_value());
        // Index 5 rather than 4, because the header of section 0 takes the first slot of the
        // table.
        EXPECT_EQ(layout.layoutAttributesForItemAtIndexPath({0, 4})->frame, expected[5].frame);
        // Section 1 holds one item, so item 1 is just past its end and must give no value.
        EXPECT_FALSE(layout.layoutAttributesForItemAtIndexPath({1, 1}).has_value());
    }
}

TEST(CollectionViewFlowLayout, RectQueryFooterEmptySectionAndNoContext)
{
    CollectionViewFlowLayout layout;
    layout.itemSize = QSizeF(100, 30);
    layout.minimumLineSpacing = 0;
    layout.footerReferenceSize = QSizeF(0, 12);
    // The second section is empty on purpose: it contributes no cells but still gets its footer.
    layout.setContext(contextOf(QSizeF(100, 100), {4, 0}));
    layout.prepare();
    // Items stack one per line at y = 0, 30, 60, 90; the footers follow.
    const auto middle = layout.layoutAttributesForElementsInRect(QRectF(0, 35, 100, 30));
    // The rectangle covers y 35 to 65, which cuts the items at 30 to 60 and 60 to 90 and misses
    // the ones at 0 and 90.
    ASSERT_EQ(middle.size(), 2);
    EXPECT_EQ(middle[0].indexPath, (IndexPath{0, 1}));
    EXPECT_EQ(middle[1].indexPath, (IndexPath{0, 2}));
    // The last item ends exactly at 120, where this rectangle starts. Touching edges do not count
    // as crossing, so the footers alone are returned.
    const auto tail = layout.layoutAttributesForElementsInRect(QRectF(0, 120, 100, 100));
    ASSERT_EQ(tail.size(), 2);
    EXPECT_EQ(tail[0], (LayoutAttributes{ElementKind::footer, {0, 0}, QRectF(0, 120, 100, 12)}));
    EXPECT_EQ(tail[1], (LayoutAttributes{ElementKind::footer, {1, 0}, QRectF(0, 132, 100, 12)}));
    // Four items of 30 and two footers of 12 make 144.
    EXPECT_EQ(layout.collectionViewContentSize(), QSizeF(100, 144));

    // Preparing without a context has to drop the frames of the previous pass, not keep them.
    layout.setContext(std::nullopt);
    layout.prepare();
    EXPECT_TRUE(layout.layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 1000)).isEmpty());
    // A default QSizeF is the invalid size (-1, -1), not (0, 0). The column layout answers (0, 0)
    // in the same situation.
    EXPECT_EQ(layout.collectionViewContentSize(), QSizeF());
}

TEST(LeftAlignedCollectionViewFlowLayout, PacksEachLineFromTheLeftInset)
{
    auto cell = [](double x, double y, double w, int item) {
        return LayoutAttributes{ElementKind::cell, {0, item}, QRectF(x, y, w, 30)};
    };
    const LayoutAttributes header{ElementKind::header, {0, 0}, QRectF(0, 0, 300, 20)};
    struct Row {
        const char* name;
        QList<LayoutAttributes> input;
        QList<double> lefts;
    };
    // With inset 10 and spacing 4 the first row runs 10, 10 + 50 + 4 = 64, 64 + 80 + 4 = 148. A
    // change of y starts over at 10, whatever x the cell came with.
    const Row rows[] = {
        {"one line", {cell(10, 30, 50, 0), cell(100, 30, 80, 1), cell(200, 30, 60, 2)}, {10, 64, 148}},
        {"wrapped lines start at the inset",
         {cell(10, 30, 50, 0), cell(150, 30, 80, 1), cell(95, 70, 60, 2), cell(180, 110, 40, 3)},
         {10, 64, 10, 10}},
        {"a header passes through", {header, cell(40, 30, 50, 0), cell(120, 30, 80, 1)}, {10, 64}},
        {"nothing", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // packLeft edits the list in place, so it works on a copy and row.input stays available
        // for comparison.
        QList<LayoutAttributes> attributes = row.input;
        LeftAlignedCollectionViewFlowLayout::packLeft(attributes, 10, 4);
        EXPECT_EQ(cellLefts(attributes), row.lefts);
        for (qsizetype i = 0; i < attributes.size(); ++i) {
            // Packing may move a cell sideways and nothing else: its top and size have to survive.
            EXPECT_EQ(attributes[i].frame.top(), row.input[i].frame.top());
            EXPECT_EQ(attributes[i].frame.size(), row.input[i].frame.size());
            if (attributes[i].kind != ElementKind::cell) {
                EXPECT_EQ(attributes[i], row.input[i]);
            }
        }
    }
}

// The same chips go through both layouts, so any difference in x comes from the packing alone.
TEST(LeftAlignedCollectionViewFlowLayout, UndoesTheSpreadOfAWrappedLine)
{
    // Chips of 50, 80, 60 and 70 in 220 points (200 inside the insets): the
    // first three fill a line that the flow layout spreads to x = 10, 65, 150.
    const QList<double> widths{50, 80, 60, 70};
    // Takes the base class by reference so that one set-up serves both layouts. The size function
    // refers to widths, which is declared first and therefore outlives them.
    auto configure = [&](CollectionViewFlowLayout& layout) {
        layout.automaticItemSize = true;
        layout.minimumInteritemSpacing = 4;
        layout.minimumLineSpacing = 10;
        layout.sectionInset = QMarginsF(10, 10, 10, 10);
        layout.setContext(contextOf(QSizeF(220, 500), {4}, [&](IndexPath ip) { return QSizeF(widths[ip.item], 30); }));
        layout.prepare();
    };
    CollectionViewFlowLayout flow;
    configure(flow);
    // 50 + 80 + 60 is 190, and the 10 points left over in 200 make two gaps of 5. The chip of 70
    // no longer fits and opens the second line at the inset.
    EXPECT_EQ(cellLefts(flow.layoutAttributesForElementsInRect(QRectF(0, 0, 220, 500))),
              (QList<double>{10, 65, 150, 10}));

    LeftAlignedCollectionViewFlowLayout left;
    configure(left);
    const auto attributes = left.layoutAttributesForElementsInRect(QRectF(0, 0, 220, 500));
    // Here the gaps are the minimum of 4, and the spare points stay at the right end of the line.
    EXPECT_EQ(cellLefts(attributes), (QList<double>{10, 64, 148, 10}));
    ASSERT_EQ(attributes.size(), 4);
    // Top inset 10, line height 30 and line spacing 10 give 50.
    EXPECT_EQ(attributes[3].frame.top(), 50);
    EXPECT_TRUE(left.layoutAttributesForElementsInRect(QRectF(0, 1000, 220, 10)).isEmpty());
}

namespace {

// Hands out photo heights from a list that a test can replace between two preparations. An index
// past the end yields 0 through QList::value instead of failing.
class Heights : public PinterestLayoutDelegate {
public:
    explicit Heights(QList<double> heights) : heights(std::move(heights)) {}
    double heightForPhoto(CollectionView*, IndexPath indexPath) override { return heights.value(indexPath.item); }
    QList<double> heights;
};

} // namespace

TEST(PinterestLayout, FillsColumnsInTurn)
{
    // Set before the layout is built because the default column count depends on the idiom: 2
    // here, 4 on a pad.
    platform::ui::ScopedIdiomOverride phone(platform::ui::DeviceIdiom::phone);
    PinterestLayout layout;
    EXPECT_EQ(layout.numberOfColumns, 2);
    Heights heights({100, 50, 70, 20});
    layout.delegate = &heights;
    layout.setContext(contextOf(QSizeF(300, 400), {4}));
    layout.prepare();

    // Columns are 150 wide with 6 of padding on both sides, hence 138. Item 2 goes to column 0 at
    // 112 + 6 = 118 although column 1 is shorter (62): columns are taken in turn, not by height.
    const QList<QRectF> frames{QRectF(6, 6, 138, 100), QRectF(156, 6, 138, 50), QRectF(6, 118, 138, 70),
                               QRectF(156, 68, 138, 20)};
    const auto all = layout.layoutAttributesForElementsInRect(QRectF(0, 0, 300, 400));
    ASSERT_EQ(all.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(all[i].frame, frames[i]) << i;
        EXPECT_EQ(all[i].indexPath, (IndexPath{0, i}));
    }
    // The taller column decides: 112 + 82 = 194 against 62 + 32 = 94.
    EXPECT_EQ(layout.contentHeight, 194);
    EXPECT_EQ(layout.collectionViewContentSize(), QSizeF(300, 194));
    // Only the cells crossing the rectangle, in cache order.
    const auto lower = layout.layoutAttributesForElementsInRect(QRectF(0, 110, 300, 10));
    ASSERT_EQ(lower.size(), 1);
    EXPECT_EQ(lower[0].indexPath.item, 2);
    // Item numbers at or past the end give the first item's attributes.
    EXPECT_EQ(layout.layoutAttributesForItemAtIndexPath({0, 3})->frame, frames[3]);
    EXPECT_EQ(layout.layoutAttributesForItemAtIndexPath({0, 4})->frame, frames[0]);
    EXPECT_EQ(layout.layoutAttributesForItemAtIndexPath({0, 9})->frame, frames[0]);
    // A second preparation keeps the cache as it is.
    heights.heights = {1, 1, 1, 1};
    // A recomputation with heights of 1 would give 2 × 13 = 26, so the 194 below shows that the
    // filled cache was left alone.
    layout.prepare();
    EXPECT_EQ(layout.cache.size(), 4);
    EXPECT_EQ(layout.contentHeight, 194);
}

TEST(PinterestLayout, DefaultsAndDegenerateWidths)
{
    {
        platform::ui::ScopedIdiomOverride pad(platform::ui::DeviceIdiom::pad);
        PinterestLayout layout;
        EXPECT_EQ(layout.numberOfColumns, 4);
        // No delegate: every slot is 180 + 2 × 6 high.
        layout.setContext(contextOf(QSizeF(400, 100), {6}));
        layout.prepare();
        ASSERT_EQ(layout.cache.size(), 6);
        EXPECT_EQ(layout.cache[0].frame, QRectF(6, 6, 88, 180));
        // Item 4 is back in column 0, below one slot of 192: 192 + 6 = 198.
        EXPECT_EQ(layout.cache[4].frame, QRectF(6, 198, 88, 180));
        EXPECT_EQ(layout.contentHeight, 384);
    }
    PinterestLayout noView;
    // Without a context or a cache there is no first item to fall back on, so the requested path
    // comes back with an empty frame.
    EXPECT_EQ(noView.layoutAttributesForItemAtIndexPath({0, 2}),
              (LayoutAttributes{ElementKind::cell, {0, 2}, QRectF()}));
    noView.prepare();
    EXPECT_TRUE(noView.cache.isEmpty());
    EXPECT_EQ(noView.collectionViewContentSize(), QSizeF(0, 0));

    PinterestLayout zeroWidth;
    LayoutContext context = contextOf(QSizeF(20, 300), {3});
    // Side insets of 10 + 10 use up the whole width of 20, leaving nothing to divide into columns.
    context.contentInset = QMarginsF(10, 0, 10, 0);
    zeroWidth.setContext(context);
    zeroWidth.prepare();
    EXPECT_TRUE(zeroWidth.layoutAttributesForElementsInRect(QRectF(-100, -100, 1000, 1000)).isEmpty());
    EXPECT_EQ(zeroWidth.contentHeight, 0);
}

TEST(PinterestLayout, ReloadWithFewerItemsShrinksTheContent)
{
    platform::ui::ScopedIdiomOverride phone(platform::ui::DeviceIdiom::phone);
    Heights heights({100, 50, 70, 20});
    struct Row {
        const char* name;
        // False empties the public cache directly, which leaves contentHeight at its old value
        // until the next preparation.
        bool throughClearCache;
    };
    for (const Row& row : {Row{"clearCache", true}, Row{"cache emptied by the owner", false}}) {
        SCOPED_TRACE(row.name);
        PinterestLayout layout;
        layout.delegate = &heights;
        layout.setContext(contextOf(QSizeF(300, 400), {4}));
        layout.prepare();
        ASSERT_EQ(layout.contentHeight, 194);

        // The new context alone would not be enough: a filled cache is kept by prepare, so it has
        // to be emptied as well.
        layout.setContext(contextOf(QSizeF(300, 400), {2}));
        if (row.throughClearCache)
            layout.clearCache();
        else
            layout.cache.clear();
        layout.prepare();
        EXPECT_EQ(layout.cache.size(), 2);
        // Photos of 100 and 50 leave columns of 112 and 62. A height carried over from the first
        // pass would still read 194.
        EXPECT_EQ(layout.contentHeight, 112);
        EXPECT_EQ(layout.collectionViewContentSize(), QSizeF(300, 112));
    }
}
