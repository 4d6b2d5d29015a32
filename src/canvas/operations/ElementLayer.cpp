/*
 * Turns the canvas's subviews into panel rows: buildLayerRows walks them from last to first,
 * filters them, and has fromElement copy the state of each one kept. The rows do not follow later
 * changes, so they must be built again.
 */
#include "canvas/operations/ElementLayer.h"

#include "canvas/element/ElementView.h"
#include "model/OEElementProperties.h"

ElementLayer ElementLayer::fromElement(const ElementView& element)
{
    ElementLayer row;
    row.ID = element.ID;
    row.icon = element.layerIcon();
    row.zIndex = element.zIndex;
    row.visible = !element.isHidden();
    row.isLocked = element.isLocked;
    row.blendMode = element.ep->blendMode;
    row.skyLayer = element.ep->skyLayer;
    return row;
}

QList<ElementLayer> buildLayerRows(const CanvasView& canvas)
{
    QList<ElementLayer> rows;
    const QList<CanvasView*> subviews = canvas.subviews();
    for (auto it = subviews.crbegin(); it != subviews.crend(); ++it) {
        if ((*it)->tag() != ElementView::elementTag)
            continue;
        const auto* element = qobject_cast<const ElementView*>(*it);
        // The tag alone does not prove the type, so a failed cast is skipped too.
        if (element && !element->isDeleted)
            rows.append(ElementLayer::fromElement(*element));
    }
    return rows;
}
