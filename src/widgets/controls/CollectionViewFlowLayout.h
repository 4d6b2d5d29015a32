// The line-based layout of the collection view: items of fixed size (or the
// size each cell asks for) flow into lines across the scroll direction, a line
// wraps when the next item would cross the section inset, and lines stack
// along the scroll direction. Each section has an optional header and footer
// spanning the whole width (or height, when scrolling horizontally) and its
// own inset around its items.
//
// A line that wrapped is spread so that its first item touches the leading
// inset and its last the trailing one; the last line of a section keeps the
// spacing of the line above it (or the minimum when it is the only line), so a
// grid of equal items stays aligned. Items shorter than their line are centred
// across it.
#pragma once

#include "widgets/controls/CollectionViewLayout.h"

class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    Qt::Orientation scrollDirection() const override { return scrollDirection_; }
    void setScrollDirection(Qt::Orientation direction) { scrollDirection_ = direction; }

    QSizeF itemSize{50, 50};
    // When set, each item is as large as its cell asks (LayoutContext::sizeForItem)
    // and itemSize is only the fallback when the context gives no sizes.
    bool automaticItemSize = false;
    double minimumInteritemSpacing = 10;
    double minimumLineSpacing = 10;
    QMarginsF sectionInset;
    // Only the extent along the scroll direction counts: the height when
    // scrolling vertically, the width when scrolling horizontally.
    QSizeF headerReferenceSize;
    QSizeF footerReferenceSize;

    void prepare() override;
    QSizeF collectionViewContentSize() const override { return contentSize_; }
    QList<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath indexPath) const override;

private:
    Qt::Orientation scrollDirection_ = Qt::Vertical;
    QList<LayoutAttributes> attributes_;
    QSizeF contentSize_;
};
