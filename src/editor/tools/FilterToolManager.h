// The whole-image adjustment tools: the twelve tools of the adjustment strip
// and how a value of the shared tool slider is stored in, and read back from,
// the live properties of the base photo. Each tool's range, field and
// mapping are those of its slider row (AdjustmentSliders).
#pragma once

#include "editor/panels/FilterToolType.h"

#include <QList>

class FilterToolManager {
public:
    QList<FilterToolItem> allTools;
    FilterToolType activeTool = FilterToolType::exposure;

    // The twelve adjustment tools. Leaves `activeTool` alone.
    void loadTools();

    // Stores a slider value in the base photo's field of `activeTool`;
    // nothing while no base photo is installed.
    void setActiveToolValue(float value);
    // The slider value that shows that field; 1 while no base photo is
    // installed or the tool has no field here.
    float activeToolValue() const;

    static QList<FilterToolItem> adjustmentTools();
};
