#include "editor/tools/FilterToolManager.h"

#include "editor/tools/LiveImageProperties.h"
#include "model/OEImageProperties.h"

namespace {

using T = FilterToolType;
using R = SliderValueRange;

// The base-photo field an adjustment tool stores the slider value in
// unchanged, or none.
float* plainField(OEImageProperties& ip, FilterToolType tool)
{
    switch (tool) {
    case T::blur: return &ip.blur;
    case T::brightness: return &ip.brightness;
    case T::contrast: return &ip.contrast;
    case T::saturation: return &ip.saturation;
    case T::color: return &ip.hueShift;
    case T::temperature: return &ip.temperature;
    case T::tint: return &ip.tint;
    case T::clarity: return &ip.clarity;
    case T::exposure: return &ip.exposure;
    case T::filterIntensity: return &ip.filterIntensity;
    case T::filmGrain: return &ip.filmGrain;
    case T::edgeBlur: return &ip.edgeBlur;
    case T::edgeGlare: return &ip.edgeGlare;
    case T::rgbSplit: return &ip.rgbSplit;
    case T::vignette: return &ip.vignette;
    case T::vibrance: return &ip.vibrance;
    case T::negative: return &ip.negative;
    default: return nullptr;
    }
}

// The field a tool stores inverted (2 − v), so that the middle of a 0…2
// slider stores the neutral 1; or none.
float* invertedField(OEImageProperties& ip, FilterToolType tool)
{
    switch (tool) {
    case T::gamma: return &ip.gamma;
    case T::topGradient: return &ip.topGradient;
    default: return nullptr;
    }
}

} // namespace

QList<FilterToolItem> FilterToolManager::adjustmentTools()
{
    return {
        {T::filterIntensity, R::normalized}, {T::exposure, R::normalized0}, {T::gamma, R::normalized2},
        {T::contrast, R::normalized2},       {T::saturation, R::normalized2}, {T::vibrance, R::normalized0},
        {T::color, R::normalized},           {T::temperature, R::normalized0}, {T::tint, R::normalized0},
        {T::filmGrain, R::normalized},       {T::rgbSplit, R::normalized},    {T::edgeGlare, R::normalized},
    };
}

void FilterToolManager::loadTools() { allTools = adjustmentTools(); }

void FilterToolManager::setActiveToolValue(float value)
{
    const auto ip = liveImageProperties();
    if (!ip)
        return;
    if (float* field = plainField(*ip, activeTool))
        *field = value;
    else if (float* inverted = invertedField(*ip, activeTool))
        *inverted = 2.0f - value;
}

float FilterToolManager::activeToolValue() const
{
    const auto ip = liveImageProperties();
    if (!ip)
        return 1.0f;
    if (float* field = plainField(*ip, activeTool))
        return *field;
    if (float* inverted = invertedField(*ip, activeTool))
        return 2.0f - *inverted;
    return 1.0f;
}
