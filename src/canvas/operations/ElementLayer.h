// One row of the layers panel: a snapshot of what the row shows of an
// element (its icon, visibility, lock, blend mode, whether it is a sky) and
// the element's ID, by which the panel's actions find the element again.
// Rows are equal when their IDs are, whatever else differs.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

class CanvasView;
class ElementView;

class ElementLayer {
public:
    QString ID;
    QImage icon;
    qint64 zIndex = 0;
    bool visible = true;
    bool isLocked = false;
    qint64 blendMode = 0;
    bool skyLayer = false;

    // The row of one element view, taken now.
    static ElementLayer fromElement(const ElementView& element);

    bool operator==(const ElementLayer& other) const { return ID == other.ID; }
};

// The rows of the canvas's element views (the children with the element tag
// that are not closed), frontmost first, in the canvas's drawing order.
QList<ElementLayer> buildLayerRows(const CanvasView& canvas);
