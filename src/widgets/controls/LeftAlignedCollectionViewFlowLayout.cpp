/*
 * Lets the flow layout choose the lines, then shifts the cells of the result sideways, so their
 * tops, sizes and line breaks stay as the flow layout made them.
 */
#include "widgets/controls/LeftAlignedCollectionViewFlowLayout.h"

QList<LayoutAttributes> LeftAlignedCollectionViewFlowLayout::layoutAttributesForElementsInRect(const QRectF& rect) const
{
    QList<LayoutAttributes> attributes = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    packLeft(attributes, sectionInset.left(), minimumInteritemSpacing);
    return attributes;
}

void LeftAlignedCollectionViewFlowLayout::packLeft(QList<LayoutAttributes>& attributes, double leftInset,
                                                   double interitemSpacing)
{
    double leftMargin = leftInset;
    double lineTop = -1;
    for (auto& element : attributes) {
        if (element.kind != ElementKind::cell)
            continue;
        // Cells of one line share their top exactly: a different top starts a line.
        if (element.frame.top() != lineTop) {
            lineTop = element.frame.top();
            leftMargin = leftInset;
        }
        element.frame.moveLeft(leftMargin);
        // With an inset of 10 and a spacing of 8, cells 50 and 30 wide start at 10 and 68.
        leftMargin += element.frame.width() + interitemSpacing;
    }
}
