// See WaterfallLayout.h.
#include "browse/explore/stockphotos/WaterfallLayout.h"

#include <algorithm>
#include <cmath>

// The division is done in floating point and then cut to a whole number: a width of 375 gives 359
// / 166 = 2.16, so two columns.
int WaterfallLayout::columnCount(double width)
{
    // Written as a negated comparison so that NaN also ends here instead of reaching the
    // conversion to int.
    if (!(width >= 16))
        return 0;
    return std::min(3, int(std::floor(width - 16) / columnUnit));
}

double WaterfallLayout::frameWidth() const { return context() ? context()->boundsSize.width() : 0; }

int WaterfallLayout::columnCount() const { return context() ? columnCount(frameWidth()) : 0; }

double WaterfallLayout::contentWidth() const
{
    if (!context())
        return 0;
    if (isSingleColumn())
        return frameWidth();
    return frameWidth() - layoutMargins.left() - layoutMargins.right();
}

double WaterfallLayout::columnWidth() const
{
    const int n = columnCount();
    if (!context() || n <= 1)
        return contentWidth();
    // The gaps between columns come off before the split: 375 points with two columns leave 343
    // inside the margins, and (343 − 16) / 2 = 163.5 for each.
    return (contentWidth() - 16.0 * (n - 1)) / n;
}

void WaterfallLayout::prepare()
{
    // The old results go before the early return, so a layout without a context, a delegate or a
    // column answers as empty rather than with stale frames.
    pagingViewAttributes.reset();
    layoutAttributes.clear();
    frames.clear();
    contentHeight = 0;
    const int n = columnCount();
    if (!context() || !delegate || n < 1)
        return;

    const LayoutContext& ctx = *context();
    const bool single = n == 1;
    const double gap = spacing();
    const double width = columnWidth();
    // Each entry is the y at which its column's next cell starts, so it already includes the gap
    // below the cell before.
    std::vector<double> bottoms(size_t(n), topInset);
    int count = 0;
    for (int s = 0; s < ctx.numberOfSections(); ++s)
        count += ctx.numberOfItems(s);
    layoutAttributes.reserve(count);
    frames.reserve(count);

    for (int j = 0; j < count; ++j) {
        const QSize photo = delegate->photoSize(j);
        const auto shortest = std::min_element(bottoms.begin(), bottoms.end());
        const int column = int(shortest - bottoms.begin());
        const double x = single ? 0 : column * (width + gap) + layoutMargins.left();
        const double y = *shortest;
        // At a column width of 163.5, a 4000 by 3000 photo gets floor(122.6) = 122 points of
        // height.
        const double height = photo.width() > 0 ? std::floor(double(photo.height()) * width / photo.width())
                                                : std::floor(width);
        *shortest = y + height + gap;
        const QRectF frame(x, y, std::floor(width), std::max(0.0, height));
        // Items are counted through across all sections and stored under section 0, with j as the
        // running number.
        layoutAttributes.append({ElementKind::cell, IndexPath{0, j}, frame});
        frames.append(frame);
    }
    // The tallest bottom still includes its trailing gap, so the footer starts one gap below the
    // last cell.
    contentHeight = *std::max_element(bottoms.begin(), bottoms.end());
    if (count > 0) {
        pagingViewAttributes =
            LayoutAttributes{ElementKind::footer, IndexPath{0, count - 1}, QRectF(0, contentHeight, frameWidth(), footerHeight)};
        contentHeight += footerHeight;
    }
    contentHeight += gap;
}

QSizeF WaterfallLayout::collectionViewContentSize() const
{
    if (!context())
        return {};
    return {contentWidth(), contentHeight};
}

QList<LayoutAttributes> WaterfallLayout::layoutAttributesForElementsInRect(const QRectF& rect) const
{
    QList<LayoutAttributes> result;
    qsizetype lower = 0;
    // The two scans find the first and last frames that meet the rectangle, and the run between
    // them is taken without further tests. If none meets it, both ends stop at the list's end and
    // no cell is added.
    while (lower < frames.size() && !frames.at(lower).intersects(rect))
        ++lower;
    qsizetype upper = frames.size();
    while (upper > lower && !frames.at(upper - 1).intersects(rect))
        --upper;
    for (qsizetype i = lower; i < std::min(upper, layoutAttributes.size()); ++i)
        result.append(layoutAttributes.at(i));
    if (pagingViewAttributes && pagingViewAttributes->frame.intersects(rect))
        result.append(*pagingViewAttributes);
    return result;
}

std::optional<LayoutAttributes> WaterfallLayout::layoutAttributesForItemAtIndexPath(IndexPath indexPath) const
{
    // Only the item number is looked at, in keeping with the running numbers that prepare() gives
    // out.
    if (indexPath.item < 0 || indexPath.item >= layoutAttributes.size())
        return std::nullopt;
    return layoutAttributes.at(indexPath.item);
}

bool WaterfallLayout::shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const
{
    if (!context())
        return false;
    const double width = newBounds.width();
    return std::isnan(width) || width != frameWidth();
}
