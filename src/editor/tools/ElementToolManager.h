// The tools of the selected element and of the water: which tools the strip
// offers for an element type (and device idiom), and how a value of the
// shared tool slider is stored in, and read back from, the property that the
// active tool edits. Element tools edit the element's properties; the sky
// and water tools edit the live properties of the base photo.
//
// Knows nothing of views except one: writing the scale tool resizes the
// editor's selected element, when it shows its handles.
#pragma once

#include "editor/panels/FilterToolType.h"
#include "editor/tools/TouchPhase.h"

#include <QList>

#include <functional>
#include <memory>

class ElementView;
class OEElementType;
struct OEElementProperties;
struct OEImageProperties;

class ElementToolManager {
public:
    ElementToolManager();
    ~ElementToolManager();

    // The properties element tools write and read. Callers assign the
    // selected element's own record (the same object) before writing.
    std::shared_ptr<OEElementProperties> ep;
    QList<FilterToolItem> allTools;
    FilterToolType activeTool = FilterToolType::opacity;

    // The eleven water tools. Leaves `activeTool` alone.
    void loadWaterTools();
    // The tools for an element of `type` on the current device idiom.
    // Leaves `activeTool` alone.
    void loadTools(const OEElementType& type);

    // The first offered item of `type`; the first offered item when `type`
    // is not offered; a `type` item with the plain unit range when nothing
    // is offered at all.
    FilterToolItem toolIndex(FilterToolType type) const;

    // Stores a slider value in the field of `activeTool`. `phase` is the
    // phase of the slider's touch; only the scale tool uses it.
    void setActiveToolValue(float value, TouchPhase phase);
    // The slider value that shows the field of `activeTool`.
    float activeToolValue() const;

    // The element the scale tool resizes: by default the editor's selected
    // element (none while the editor or a selection is missing).
    std::function<ElementView*()> selectedElement;

    // The list `loadTools` builds, for `type` on the phone idiom or not.
    static QList<FilterToolItem> toolsFor(const OEElementType& type, bool phoneIdiom);
    static QList<FilterToolItem> waterTools();
};
