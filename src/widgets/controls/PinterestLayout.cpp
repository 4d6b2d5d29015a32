/*
 * Lays cells out in equal-width columns and answers the collection view's geometry queries from
 * the result. prepare() fills the cache and the content height in one pass, and the const queries
 * read what it left. A filled cache makes prepare() return at once, so new items or a new width
 * take effect only after clearCache() and another prepare().
 */
#include "widgets/controls/PinterestLayout.h"

#include "platform/ui/DeviceIdiom.h"

#include <algorithm>

PinterestLayout::PinterestLayout()
    : numberOfColumns(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone ? 2 : 4)
{
}

void PinterestLayout::clearCache()
{
    cache.clear();
    contentHeight = 0;
}

void PinterestLayout::prepare()
{
    if (!cache.isEmpty() || !context() || numberOfColumns < 1)
        return;
    // The height is recomputed with the cache, never carried over from an
    // earlier, larger set of items.
    contentHeight = 0;
    const double width = contentWidth();
    if (width == 0)
        return;

    const double columnWidth = width / numberOfColumns;
    QList<double> xOffset, yOffset;
    for (int c = 0; c < numberOfColumns; ++c) {
        xOffset.append(c * columnWidth);
        yOffset.append(0);
    }

    int column = 0;
    const int count = context()->numberOfItems(0);
    for (int item = 0; item < count; ++item) {
        const IndexPath indexPath{0, item};
        const double photoHeight = delegate ? delegate->heightForPhoto(collectionView, indexPath) : 180;
        const double height = cellPadding * 2 + photoHeight;
        // With a width of 400 and 4 columns, item 5 goes to column 1: its slot starts at x 100,
        // right below item 1. A photo height of 180 makes the slot 192 high and the frame 88 by
        // 180.
        const QRectF slot(xOffset[column], yOffset[column], columnWidth, height);
        const QRectF frame = slot.adjusted(cellPadding, cellPadding, -cellPadding, -cellPadding);
        cache.append({ElementKind::cell, indexPath, frame});
        contentHeight = std::max(contentHeight, slot.bottom());
        yOffset[column] += height;
        column = column >= numberOfColumns - 1 ? 0 : column + 1;
    }
}

QSizeF PinterestLayout::collectionViewContentSize() const
{
    return {contentWidth(), contentHeight};
}

QList<LayoutAttributes> PinterestLayout::layoutAttributesForElementsInRect(const QRectF& rect) const
{
    QList<LayoutAttributes> visible;
    for (const auto& attributes : cache) {
        // Frames that merely touch the edge of the rectangle do not count as intersecting.
        if (attributes.frame.intersects(rect))
            visible.append(attributes);
    }
    return visible;
}

std::optional<LayoutAttributes> PinterestLayout::layoutAttributesForItemAtIndexPath(IndexPath indexPath) const
{
    if (cache.isEmpty())
        return LayoutAttributes{ElementKind::cell, indexPath, QRectF()};
    if (indexPath.item >= 0 && indexPath.item < cache.size())
        return cache[indexPath.item];
    return cache.first();
}
