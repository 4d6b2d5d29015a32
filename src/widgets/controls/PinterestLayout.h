// A column layout for cells of varying height: the items of section 0 fill
// equal-width columns strictly in turn (item k goes to column k mod the
// column count), each as tall as its delegate's photo height plus the cell
// padding above and below. The attributes are computed once into `cache`;
// an owner that changes its items calls clearCache() and has the collection
// view lay out again. Clearing the cache also resets `contentHeight`, so a
// reload with fewer items does not keep the old, larger content height.
#pragma once

#include "widgets/controls/CollectionViewLayout.h"

class CollectionView;

class PinterestLayoutDelegate {
public:
    virtual ~PinterestLayoutDelegate() = default;
    // The photo height of an item, without the cell's padding.
    virtual double heightForPhoto(CollectionView* collectionView, IndexPath indexPath) = 0;
};

class PinterestLayout : public CollectionViewLayout {
public:
    // The column count follows the device idiom in force now: 2 on the phone,
    // 4 elsewhere; it is not read again later.
    PinterestLayout();

    PinterestLayoutDelegate* delegate = nullptr;
    // The collection view passed to the delegate; may stay empty.
    CollectionView* collectionView = nullptr;
    int numberOfColumns = 4;
    static constexpr double cellPadding = 6;
    QList<LayoutAttributes> cache;
    double contentHeight = 0;

    void clearCache();

    void prepare() override;
    QSizeF collectionViewContentSize() const override;
    QList<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath indexPath) const override;
};
