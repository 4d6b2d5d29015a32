// What the layers panel asks of the editor. Element views are the children
// of the canvas view (`imageView`) with the element tag; the panel finds an
// element there by its ID and reports every change back through these
// operations. The editor implements it; the panel holds it through a
// non-owning pointer.
#pragma once

#include <QString>

class CanvasView;

class LayersDelegate {
public:
    virtual ~LayersDelegate() = default;

    // The editor's canvas view (its `imageView`), or nullptr while there is none.
    virtual CanvasView* layersCanvasView() const = 0;
    virtual void duplicateElement(const QString& elementID) = 0;
    // Exchanges the places of the two element views in the canvas's child
    // order and records the new order for undo.
    virtual void moveLayer(const QString& movedID, const QString& otherID) = 0;
    // Deselects the selected element and hides its element tools.
    virtual void deselectElements() = 0;
    // Hides the element handles and panels and shows the scene toolbar.
    virtual void showSceneToolbar(bool animated, bool markSceneIcon) = 0;
    // Shows the editor's choice for importing a new layer.
    virtual void showImportLayerMenu() = 0;
    // An element's look changed: its blend mode, or it was shown or hidden
    // (its view shows it already and its state is recorded); what else shows
    // the canvas follows.
    virtual void layerLookChanged(const QString& elementID) { (void)elementID; }
};
