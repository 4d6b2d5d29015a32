#include "editor/panels/FilterToolType.h"

#include "platform/ui/LocalizedString.h"

#include <QHash>

namespace {

struct ToolRow {
    const char* rawValue;
    const char* title;
    const char* iconName;
};

// One row per case, in declaration order.
constexpr ToolRow kTools[FilterToolType::caseCount] = {
    {"opacity", "Opacity", "icon-opacity"},
    {"blur", "Blur", "icon-tilt-linear"},
    {"brightness", "Brightness", "icon-brightness"},
    {"contrast", "Contrast", "icon-contrast"},
    {"saturation", "Saturation", "icon-saturation"},
    {"color", "Hue", "icon-color"},
    {"temperature", "TEMP", "icon-temperature"},
    {"tint", "TINT", "icon-tint"},
    {"clarity", "Clarity", "icon-clarity"},
    {"exposure", "Exposure", "icon-exposure"},
    {"gamma", "Gamma", "icon-gamma"},
    {"skyColorIntensity", "SKY COLOR", "icon-skyColor"},
    {"horizonFade", "HORIZON", "icon-horizonFade"},
    {"maskEdgeShift", "MASK EDGE", "icon-maskEdgeShift"},
    {"videoSlider", "SKY", "icon-videoSlider"},
    {"topGradient", "DARK SKY", "icon-topGradient"},
    {"reflectionHorizon", "HORIZON", "icon-water"},
    {"reflectionDisplacement", "WAVES", "icon-waves"},
    {"reflectionBlendMode", "BLEND", "icon-waterBlendMode"},
    {"reflectionOverlayOpacity", "OVERLAY", "icon-waterOverlay"},
    {"reflectionStretch", "Stretch", "icon-stretchY"},
    {"reflectionShiftY", "ShiftY", "icon-maskEdgeShift"},
    {"reflectionTemperature", "TEMP", "icon-temperature"},
    {"reflectionTint", "TINT", "icon-tint"},
    {"reflectionExposure", "Exposure", "icon-exposure"},
    {"reflectionGamma", "Gamma", "icon-gamma"},
    {"reflectionSaturation", "Saturation", "icon-saturation"},
    {"shadow", "SHADOW", "icon-shadow"},
    {"shadowBlur", "SH BLUR", "icon-shadowBlur"},
    {"reflection", "REFLECTION", "icon-reflection"},
    {"reflectionBlur", "R BLUR", "icon-reflectionBlur"},
    {"reflectionFade", "R FADE", "icon-reflectionFade"},
    {"bottomFade", "HAZE", "icon-bottomFade"},
    {"filterIntensity", "FILTER", "icon-filterIntensity"},
    {"filmGrain", "GRAIN", "icon-filmGrain"},
    {"edgeBlur", "Edge Blur", "icon-tilt-linear"},
    {"edgeGlare", "Glare", "icon-edgeGlare"},
    {"rgbSplit", "RGB Split", "icon-rgbsplit"},
    {"vignette", "Vignette", "icon-vignette"},
    {"vibrance", "Vibrance", "icon-vibrance"},
    {"negative", "Negative", "icon-negative2"},
    {"zoomBlur", "Zoom", "icon-zoomBlur"},
    {"scaleXY", "Scale", "icon-scaleXY"},
    {"flipX", "Flip X", "icon-flipX"},
    {"starFade", "Stars", "icon-starFade"},
    {"reset", "RESET", "icon-elementReset"},
};

const ToolRow& rowOf(FilterToolType type) { return kTools[int(type.value())]; }

} // namespace

std::optional<FilterToolType> FilterToolType::fromRawValue(const QString& rawValue)
{
    for (int i = 0; i < caseCount; ++i) {
        if (rawValue == QLatin1String(kTools[i].rawValue))
            return FilterToolType(Case(i));
    }
    return std::nullopt;
}

QList<FilterToolType> FilterToolType::allCases()
{
    QList<FilterToolType> all;
    all.reserve(caseCount);
    for (int i = 0; i < caseCount; ++i)
        all.append(FilterToolType(Case(i)));
    return all;
}

QString FilterToolType::rawValue() const { return QString::fromLatin1(rowOf(*this).rawValue); }

QString FilterToolType::title() const
{
    return platform::ui::localizedString(QString::fromLatin1(rowOf(*this).title));
}

QString FilterToolType::iconName() const { return QString::fromLatin1(rowOf(*this).iconName); }

size_t qHash(FilterToolType type, size_t seed) { return qHash(type.rawValue(), seed); }
