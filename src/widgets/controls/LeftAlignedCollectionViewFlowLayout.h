// A flow layout whose lines are packed from the left: each line starts at the
// section's left inset and its cells follow one another at the minimum
// inter-item spacing. Headers and footers keep the flow layout's places.
#pragma once

#include "widgets/controls/CollectionViewFlowLayout.h"

class LeftAlignedCollectionViewFlowLayout : public CollectionViewFlowLayout {
public:
    QList<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;

    // Re-places the cells of `attributes` in place, in their order. A line is
    // the run of cells sharing exactly the same top edge.
    static void packLeft(QList<LayoutAttributes>& attributes, double leftInset, double interitemSpacing);
};
