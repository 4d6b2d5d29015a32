#include "editor/tools/ElementToolManager.h"

#include "canvas/element/ElementView.h"
#include "catalogue/OEElementType.h"
#include "editor/EditorHost.h"
#include "editor/MainViewController.h"
#include "editor/tools/LiveImageProperties.h"
#include "model/ImagePropertyFields.h"
#include "model/OEElementProperties.h"
#include "model/OEImageProperties.h"
#include "platform/ui/DeviceIdiom.h"

#include <utility>

namespace {

using T = FilterToolType;
using R = SliderValueRange;

// An element tool's field and how the slider maps onto it.
struct ElementSlider {
    FilterToolType tool;
    float OEElementProperties::*field;
    SliderMapping mapping = {};
};

// The element fields the tools edit. Gamma is stored inverted (2 − v), so
// that the middle of its 0…2 slider stores the neutral 1.
const ElementSlider* elementSlider(FilterToolType tool)
{
    using E = OEElementProperties;
    static const ElementSlider rows[] = {
        {T::opacity, &E::opacity},
        {T::blur, &E::blur},
        {T::brightness, &E::brightness},
        {T::contrast, &E::contrast},
        {T::saturation, &E::saturation},
        {T::color, &E::hueShift},
        {T::temperature, &E::temperature},
        {T::tint, &E::tint},
        {T::clarity, &E::clarity},
        {T::exposure, &E::exposure},
        {T::gamma, &E::gamma, {2.f, -1.f}},
        {T::shadow, &E::shadowOpacity},
        {T::shadowBlur, &E::shadowBlur},
        {T::reflection, &E::reflectionOpacity},
        {T::reflectionBlur, &E::reflectionBlur},
        {T::reflectionFade, &E::reflectionFade},
        {T::bottomFade, &E::bottomFade},
        {T::vibrance, &E::vibrance},
        {T::zoomBlur, &E::zoomBlur},
        {T::starFade, &E::starFade},
    };
    for (const ElementSlider& row : rows)
        if (row.tool == tool)
            return &row;
    return nullptr;
}

// The base-photo field a sky or water tool edits, or null; the slider maps
// onto it as the field's row says (the top gradient and the water's gamma
// inverted). The water's temperature and tint are the photo's own.
const ImagePropertyField* imageFieldOf(FilterToolType tool)
{
    static const std::pair<FilterToolType, const char*> rows[] = {
        {T::skyColorIntensity, "skyColorIntensity"},
        {T::horizonFade, "horizonFade"},
        {T::maskEdgeShift, "maskEdgeShift"},
        {T::topGradient, "topGradient"},
        {T::reflectionHorizon, "reflectionHorizon"},
        {T::reflectionDisplacement, "reflectionDisplacement"},
        {T::reflectionOverlayOpacity, "reflectionOverlayOpacity"},
        {T::reflectionStretch, "reflectionStretch"},
        {T::reflectionShiftY, "reflectionShiftY"},
        {T::reflectionTemperature, "temperature"},
        {T::reflectionTint, "tint"},
        {T::reflectionExposure, "reflectionExposure"},
        {T::reflectionGamma, "reflectionGamma"},
        {T::reflectionSaturation, "reflectionSaturation"},
    };
    for (const auto& [rowTool, key] : rows)
        if (rowTool == tool)
            return imagePropertyField(QLatin1String(key));
    return nullptr;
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
        if (const ElementSlider* slider = elementSlider(activeTool)) {
            (*ep).*slider->field = slider->mapping.toField(value);
            return;
        }
        switch (activeTool) {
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
    if (const ImagePropertyField* field = imageFieldOf(activeTool))
        *field->floatIn(*ip) = field->slider.toField(value);
    else if (activeTool == T::reflectionBlendMode)
        ip->reflectionBlendMode = value > 0.5f ? kWaterBlendNormal : kWaterBlendMultiply;
}

float ElementToolManager::activeToolValue() const
{
    if (ep)
        if (const ElementSlider* slider = elementSlider(activeTool))
            return slider->mapping.fromField((*ep).*slider->field);
    const auto ip = liveImageProperties();
    if (!ip)
        return 1.0f;
    if (const ImagePropertyField* field = imageFieldOf(activeTool))
        return field->slider.fromField(*field->floatIn(*ip));
    if (activeTool == T::reflectionBlendMode)
        return ip->reflectionBlendMode < kWaterBlendMultiply ? 1.0f : 0.0f;
    // videoSlider, scaleXY and the tools without a field here.
    return 1.0f;
}
