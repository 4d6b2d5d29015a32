// What the editor's commands need of an element on the canvas: its element
// type, saved state and properties, its editing handles, and capturing or
// restoring its state. Element views are direct children of the canvas image
// view and carry the tag 999; the canvas's element view derives from this.
#pragma once

#include "model/ElementState.h"
#include "model/OEElementProperties.h"

#include <QWidget>

#include <optional>

class CanvasElementView : public QWidget {
    Q_OBJECT
public:
    static constexpr int tag = 999;

    explicit CanvasElementView(QWidget* parent = nullptr) : QWidget(parent) {}

    // The element type's identifier.
    qint64 elementID = 0;
    std::optional<ElementState> elementState;
    OEElementProperties ep;
    bool showEditingHandlers = true;

    virtual void updateEditingHandlers() { update(); }
    // Stores the view's placement and properties in its state and hands the
    // state to the shared element store.
    virtual void captureElementState() = 0;
    virtual void restoreElementStateAnimated(const ElementState& state) = 0;
};
