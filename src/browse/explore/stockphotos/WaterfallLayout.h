// The stock-photo grid's layout: one to three columns (by the width: 182
// points give one, 348 two, 514 three; below 182 nothing is laid out), each
// photo as wide as its column and as tall as its proportions ask, always in
// the shortest column next (the leftmost of equal ones), a 16-point top
// inset, and a 44-point paging footer under the tallest column.
//
// Single-column mode spans the whole width with 1-point gaps; with more
// columns the gaps are 16 points and the left and right layout margins are
// kept free. A photo without a width gets a square cell. The whole layout is
// rebuilt in one pass on every preparation; a rectangle query scans the
// stored frames once from each end and answers only what meets the rectangle.
#pragma once

#include "widgets/controls/CollectionViewLayout.h"

#include <QMarginsF>
#include <QSize>

class WaterfallLayoutDelegate {
public:
    virtual ~WaterfallLayoutDelegate() = default;
    // The photo's width and height in pixels; 0 by 0 when there is none at `item`.
    virtual QSize photoSize(int item) = 0;
};

class WaterfallLayout : public CollectionViewLayout {
public:
    static constexpr double topInset = 16;
    static constexpr double footerHeight = 44;
    static constexpr double columnUnit = 166;

    // Not owned; the owner clears it before it goes away.
    explicit WaterfallLayout(WaterfallLayoutDelegate* delegate) : delegate(delegate) {}

    WaterfallLayoutDelegate* delegate = nullptr;
    QMarginsF layoutMargins{16, 0, 16, 0};

    QList<LayoutAttributes> layoutAttributes;
    QList<QRectF> frames;
    std::optional<LayoutAttributes> pagingViewAttributes;
    double contentHeight = 0;

    // floor((width − 16) / 166), at most 3.
    static int columnCount(double width);
    int columnCount() const;
    bool isSingleColumn() const { return columnCount() == 1; }
    double spacing() const { return isSingleColumn() ? 1 : 16; }
    double columnWidth() const;

    void prepare() override;
    QSizeF collectionViewContentSize() const override;
    QList<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath indexPath) const override;
    std::optional<LayoutAttributes> layoutAttributesForFooter() const { return pagingViewAttributes; }
    // True exactly when the width changes.
    bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const;

private:
    double frameWidth() const;
    double contentWidth() const;
};
