/*
 * Breaks each section's items into lines, spreads the full lines across the available width and
 * keeps the finished frames in a list. All geometry is computed in prepare(), which needs a
 * context first and must run again after a property or the context changes; the two queries only
 * scan the stored frames. A running position, along, carries the placement through header, insets,
 * lines and footer, and its final value is the content's length.
 */
#include "widgets/controls/CollectionViewFlowLayout.h"

#include <algorithm>

namespace {

// The layout is computed as if scrolling vertically; a horizontal layout
// swaps the axes on the way in and on the way out.
QSizeF swapped(QSizeF size, bool swap) { return swap ? size.transposed() : size; }

QRectF swapped(const QRectF& rect, bool swap)
{
    return swap ? QRectF(rect.y(), rect.x(), rect.height(), rect.width()) : rect;
}

QMarginsF swapped(const QMarginsF& m, bool swap)
{
    // Arguments go left, top, right, bottom, so left trades with top and right with bottom.
    // Swapping twice restores the original.
    return swap ? QMarginsF(m.top(), m.left(), m.bottom(), m.right()) : m;
}

} // namespace

void CollectionViewFlowLayout::prepare()
{
    // Emptied before the context is checked, so a layout without one reports no elements and no
    // size.
    attributes_.clear();
    contentSize_ = {};
    const auto& ctx = context();
    if (!ctx)
        return;

    const bool swap = scrollDirection_ == Qt::Horizontal;
    const double crossExtent = std::max(0.0, swap ? contentHeightAvailable() : contentWidth());
    const QMarginsF inset = swapped(sectionInset, swap);
    const double headerLength = swap ? headerReferenceSize.width() : headerReferenceSize.height();
    const double footerLength = swap ? footerReferenceSize.width() : footerReferenceSize.height();
    const double available = std::max(0.0, crossExtent - inset.left() - inset.right());

    auto sizeOf = [&](IndexPath ip) {
        QSizeF size = itemSize;
        if (automaticItemSize && ctx->sizeForItem)
            size = ctx->sizeForItem(ip);
        return swapped(size, swap);
    };
    auto append = [&](ElementKind kind, IndexPath ip, const QRectF& frame) {
        attributes_.append({kind, ip, swapped(frame, swap)});
    };

    double along = 0;
    for (int section = 0; section < ctx->numberOfSections(); ++section) {
        // A length of zero yields no element at all, so no view is asked for. The header spans the
        // full cross extent; the section inset applies only to the items after it.
        if (headerLength > 0) {
            append(ElementKind::header, {section, 0}, QRectF(0, along, crossExtent, headerLength));
            along += headerLength;
        }
        along += inset.top();

        const int count = ctx->numberOfItems(section);
        QList<QSizeF> sizes;
        sizes.reserve(count);
        for (int item = 0; item < count; ++item)
            sizes.append(sizeOf({section, item}));

        double previousGap = minimumInteritemSpacing;
        bool firstLine = true;
        int start = 0;
        while (start < count) {
            // Fill the line while the next item still fits at the minimum spacing.
            int end = start + 1;
            // The first item is taken without a test. An item wider than the line thus gets one to
            // itself, and the loop moves on each time.
            double used = sizes[start].width();
            while (end < count && used + minimumInteritemSpacing + sizes[end].width() <= available) {
                used += minimumInteritemSpacing + sizes[end].width();
                ++end;
            }
            const int n = end - start;
            double widths = 0, lineHeight = 0;
            for (int i = start; i < end; ++i) {
                widths += sizes[i].width();
                lineHeight = std::max(lineHeight, sizes[i].height());
            }
            double gap = minimumInteritemSpacing;
            if (n > 1) {
                const double spread = (available - widths) / (n - 1);
                // With 300 available, items 90 wide and a minimum of 10, three fit (290) and the
                // gap becomes (300 - 270) / 2 = 15. Two items left for the last line could spread
                // to 120 but take the previous 15, so the columns line up. If they were the
                // section's only line, they would take the minimum of 10.
                gap = end < count ? spread : std::min(spread, firstLine ? minimumInteritemSpacing : previousGap);
                gap = std::max(gap, minimumInteritemSpacing);
            }
            if (!firstLine)
                along += minimumLineSpacing;
            double x = inset.left();
            for (int i = start; i < end; ++i) {
                const double y = along + (lineHeight - sizes[i].height()) / 2;
                append(ElementKind::cell, {section, i}, QRectF(QPointF(x, y), sizes[i]));
                x += sizes[i].width() + gap;
            }
            along += lineHeight;
            // A line of one item has no gap of its own, so the last real one is kept for the
            // closing line.
            if (n > 1)
                previousGap = gap;
            firstLine = false;
            start = end;
        }

        along += inset.bottom();
        if (footerLength > 0) {
            append(ElementKind::footer, {section, 0}, QRectF(0, along, crossExtent, footerLength));
            along += footerLength;
        }
    }
    contentSize_ = swapped(QSizeF(crossExtent, along), swap);
}

QList<LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(const QRectF& rect) const
{
    QList<LayoutAttributes> found;
    for (const auto& attributes : attributes_) {
        if (attributes.frame.intersects(rect))
            found.append(attributes);
    }
    return found;
}

std::optional<LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(IndexPath indexPath) const
{
    for (const auto& attributes : attributes_) {
        // The kind has to be compared too, as a section's header and footer share the index path
        // of its first item.
        if (attributes.kind == ElementKind::cell && attributes.indexPath == indexPath)
            return attributes;
    }
    return std::nullopt;
}
