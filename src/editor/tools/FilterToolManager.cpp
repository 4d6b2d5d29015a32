#include "editor/tools/FilterToolManager.h"

#include "editor/panels/AdjustmentSliders.h"
#include "editor/tools/LiveImageProperties.h"
#include "model/ImagePropertyFields.h"
#include "model/OEImageProperties.h"

namespace {

using T = FilterToolType;

} // namespace

QList<FilterToolItem> FilterToolManager::adjustmentTools()
{
    // The strip's order; each tool's range is its slider row's.
    const FilterToolType strip[] = {T::filterIntensity, T::exposure, T::gamma,       T::contrast, T::saturation,
                                    T::vibrance,        T::color,    T::temperature, T::tint,     T::filmGrain,
                                    T::rgbSplit,        T::edgeGlare};
    QList<FilterToolItem> tools;
    for (const FilterToolType tool : strip)
        tools.append({tool, adjustmentSliderForTool(tool)->toolRange});
    return tools;
}

void FilterToolManager::loadTools() { allTools = adjustmentTools(); }

void FilterToolManager::setActiveToolValue(float value)
{
    const auto ip = liveImageProperties();
    if (!ip)
        return;
    if (const AdjustmentSlider* slider = adjustmentSliderForTool(activeTool))
        *slider->fieldRow().floatIn(*ip) = slider->toolMapping().toField(value);
}

float FilterToolManager::activeToolValue() const
{
    const auto ip = liveImageProperties();
    if (!ip)
        return 1.0f;
    if (const AdjustmentSlider* slider = adjustmentSliderForTool(activeTool))
        return slider->toolMapping().fromField(*slider->fieldRow().floatIn(*ip));
    return 1.0f;
}
