#include "editor/tools/ElementToolManager.h"

#include "canvas/element/ElementView.h"
#include "catalogue/OEElementType.h"
#include "editor/EditorHost.h"
#include "editor/MainViewController.h"
#include "editor/tools/LiveImageProperties.h"
#include "model/OEElementProperties.h"
#include "model/OEImageProperties.h"
#include "platform/ui/DeviceIdiom.h"

namespace {

using T = FilterToolType;
using R = SliderValueRange;

// The element field a tool stores the slider value in unchanged, or none.
float* plainElementField(OEElementProperties& ep, FilterToolType tool)
{
    switch (tool) {
    case T::opacity: return &ep.opacity;
    case T::blur: return &ep.blur;
    case T::brightness: return &ep.brightness;
    case T::contrast: return &ep.contrast;
    case T::saturation: return &ep.saturation;
    case T::color: return &ep.hueShift;
    case T::temperature: return &ep.temperature;
    case T::tint: return &ep.tint;
    case T::clarity: return &ep.clarity;
    case T::exposure: return &ep.exposure;
    case T::shadow: return &ep.shadowOpacity;
    case T::shadowBlur: return &ep.shadowBlur;
    case T::reflection: return &ep.reflectionOpacity;
    case T::reflectionBlur: return &ep.reflectionBlur;
    case T::reflectionFade: return &ep.reflectionFade;
    case T::bottomFade: return &ep.bottomFade;
    case T::vibrance: return &ep.vibrance;
    case T::zoomBlur: return &ep.zoomBlur;
    case T::starFade: return &ep.starFade;
    default: return nullptr;
    }
}

// The base-photo field a sky or water tool stores the slider value in
// unchanged, or none. The water's temperature and tint are the photo's own.
float* plainImageField(OEImageProperties& ip, FilterToolType tool)
{
    switch (tool) {
    case T::skyColorIntensity: return &ip.skyColorIntensity;
    case T::horizonFade: return &ip.horizonFade;
    case T::maskEdgeShift: return &ip.maskEdgeShift;
    case T::reflectionHorizon: return &ip.reflectionHorizon;
    case T::reflectionDisplacement: return &ip.reflectionDisplacement;
    case T::reflectionOverlayOpacity: return &ip.reflectionOverlayOpacity;
    case T::reflectionStretch: return &ip.reflectionStretch;
    case T::reflectionShiftY: return &ip.reflectionShiftY;
    case T::reflectionTemperature: return &ip.temperature;
    case T::reflectionTint: return &ip.tint;
    case T::reflectionExposure: return &ip.reflectionExposure;
    case T::reflectionSaturation: return &ip.reflectionSaturation;
    default: return nullptr;
    }
}

// The base-photo field a tool stores inverted (2 − v), so that the middle of
// a 0…2 slider stores the neutral 1; or none.
float* invertedImageField(OEImageProperties& ip, FilterToolType tool)
{
    switch (tool) {
    case T::topGradient: return &ip.topGradient;
    case T::reflectionGamma: return &ip.reflectionGamma;
    default: return nullptr;
    }
}

// The water's blend: the normal blend (0) above the slider's middle, the
// multiplying blend (9) at or below it.
constexpr qint64 kWaterBlendNormal = 0;
constexpr qint64 kWaterBlendMultiply = 9;

ElementView* editorSelectedElement()
{
    MainViewController* editor = EditorHost::shared().mainViewController;
    return editor ? editor->selectedElement() : nullptr;
}

} // namespace

ElementToolManager::ElementToolManager()
    : ep(std::make_shared<OEElementProperties>()), selectedElement(editorSelectedElement)
{
}

ElementToolManager::~ElementToolManager() = default;

QList<FilterToolItem> ElementToolManager::toolsFor(const OEElementType& type, bool phoneIdiom)
{
    if (type.groupID == 2) // lens flares
        return {{T::opacity, R::normalized}, {T::brightness, R::normalized}};

    QList<FilterToolItem> tools;
    // On the larger idioms a sky video has a slider of its own.
    if (type.videoLayer && phoneIdiom)
        tools.append({T::videoSlider, R::normalized});
    tools.append({T::opacity, R::normalized});
    tools.append({T::scaleXY, R::normalized3});
    if (type.skyLayer) {
        tools.append({T::skyColorIntensity, R::normalized});
        tools.append({T::horizonFade, R::normalized});
        if (type.blendMode == 1)
            tools.append({T::topGradient, R::normalized});
        tools.append({T::flipX, R::normalized});
    }
    if (type.hasShadow)
        tools.append({T::shadow, R::normalized});
    if (type.hasReflection) {
        tools.append({T::reflection, R::normalized});
        tools.append({T::reflectionFade, R::normalized});
    }
    tools.append({T::exposure, R::normalized0});
    tools.append({T::gamma, R::normalized2});
    tools.append({T::contrast, R::normalized2});
    tools.append({T::saturation, R::normalized2});
    tools.append({T::color, R::normalized});
    tools.append({T::temperature, R::normalized0});
    tools.append({T::tint, R::normalized0});
    tools.append({T::blur, R::normalized});
    return tools;
}

QList<FilterToolItem> ElementToolManager::waterTools()
{
    return {
        {T::reflectionHorizon, R::normalized},      {T::reflectionDisplacement, R::normalized2},
        {T::reflectionOverlayOpacity, R::normalized}, {T::reflectionBlendMode, R::normalized},
        {T::reflectionStretch, R::normalized},      {T::reflectionShiftY, R::normalized0},
        {T::reflectionExposure, R::normalized2},    {T::reflectionGamma, R::normalized2},
        {T::reflectionSaturation, R::normalized2},  {T::reflectionTemperature, R::normalized0},
        {T::reflectionTint, R::normalized0},
    };
}

void ElementToolManager::loadWaterTools() { allTools = waterTools(); }

void ElementToolManager::loadTools(const OEElementType& type)
{
    allTools = toolsFor(type, platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone);
}

FilterToolItem ElementToolManager::toolIndex(FilterToolType type) const
{
    for (const FilterToolItem& item : allTools)
        if (item.type == type)
            return item;
    if (!allTools.isEmpty())
        return allTools.first();
    return {type, R::normalized};
}

void ElementToolManager::setActiveToolValue(float value, TouchPhase phase)
{
    if (ep) {
        if (float* field = plainElementField(*ep, activeTool)) {
            *field = value;
            return;
        }
        switch (activeTool) {
        case T::gamma: ep->gamma = 2.0f - value; return;
        case T::videoSlider: ep->videoTime = value; return;
        case T::scaleXY: {
            ep->scaleXY = value;
            ElementView* element = selectedElement ? selectedElement() : nullptr;
            // The slider's 0…3 becomes 0…9 times the element's size at the
            // start of the drag.
            if (element && element->showEditingHandlers())
                element->setScale(int(phase), value * value);
            return;
        }
        default: break;
        }
    }
    const auto ip = liveImageProperties();
    if (!ip)
        return;
    if (float* field = plainImageField(*ip, activeTool))
        *field = value;
    else if (float* inverted = invertedImageField(*ip, activeTool))
        *inverted = 2.0f - value;
    else if (activeTool == T::reflectionBlendMode)
        ip->reflectionBlendMode = value > 0.5f ? kWaterBlendNormal : kWaterBlendMultiply;
}

float ElementToolManager::activeToolValue() const
{
    if (ep) {
        if (float* field = plainElementField(*ep, activeTool))
            return *field;
        if (activeTool == T::gamma)
            return 2.0f - ep->gamma;
    }
    const auto ip = liveImageProperties();
    if (!ip)
        return 1.0f;
    if (float* field = plainImageField(*ip, activeTool))
        return *field;
    if (float* inverted = invertedImageField(*ip, activeTool))
        return 2.0f - *inverted;
    if (activeTool == T::reflectionBlendMode)
        return ip->reflectionBlendMode < kWaterBlendMultiply ? 1.0f : 0.0f;
    // videoSlider, scaleXY and the tools without a field here.
    return 1.0f;
}
