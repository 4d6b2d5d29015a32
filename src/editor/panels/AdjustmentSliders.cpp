#include "editor/panels/AdjustmentSliders.h"

#include "editor/tools/SliderRange.h"
#include "model/ImagePropertyFields.h"

#include <QtGlobal>

const ImagePropertyField& AdjustmentSlider::fieldRow() const
{
    const ImagePropertyField* row = imagePropertyField(field);
    Q_ASSERT(row && row->floatIn(OEImageProperties()));
    return *row;
}

float AdjustmentSlider::panelValue(const OEImageProperties& ip) const
{
    const ImagePropertyField& row = fieldRow();
    return row.slider.fromField(*row.floatIn(ip));
}

SliderMapping AdjustmentSlider::toolMapping() const
{
    const SliderMapping mapping = fieldRow().slider;
    const std::optional<SliderBounds> bounds = sliderBounds(toolRange);
    if (!type || !bounds)
        return mapping;
    return mapping.shifted(bounds->minimum - float(range.lower));
}

const QList<AdjustmentSlider>& adjustmentSliders()
{
    using A = AdjustmentType;
    using T = FilterToolType;
    using R = SliderValueRange;
    static const QList<AdjustmentSlider> rows = {
        {A::exposure, T::exposure, "Exposure", {-1, 1}, 0, R::normalized0, "exposure"},
        {A::contrast, T::contrast, "Contrast", {0, 2}, 1, R::normalized2, "contrast"},
        {A::clarity, T::clarity, "Clarity", {0, 1}, 0, R::none, "clarity"},
        {A::highlights, {}, "Highlights", {0, 1}, 1, R::none, "highlights"},
        {A::shadows, {}, "Shadows", {-1, 1}, 0, R::none, "shadows"},
        {A::gamma, T::gamma, "Gamma", {-1, 1}, 0, R::normalized2, "gamma"},
        {A::saturation, T::saturation, "Saturation", {-1, 1}, 0, R::normalized2, "saturation"},
        {A::vibrance, T::vibrance, "Vibrance", {-1, 1}, 0, R::normalized0, "vibrance"},
        {A::temperature, T::temperature, "Temperature", {-1, 1}, 0, R::normalized0, "temperature"},
        {A::tint, T::tint, "Tint", {-1, 1}, 0, R::normalized0, "tint"},
        {A::grain, T::filmGrain, "Grain", {0, 1}, 0, R::normalized, "filmGrain"},
        {A::vignette, T::vignette, "Vignette", {0, 1}, 0, R::none, "vignette"},
        {A::rgb_split, T::rgbSplit, "RGB Split", {0, 1}, 0, R::normalized, "rgbSplit"},
        {A::filter_intensity, T::filterIntensity, "Filter", {0, 1}, 1, R::normalized, "filterIntensity"},
        {A::edgeGlare, T::edgeGlare, "Edge Glare", {0, 1}, 0, R::normalized, "edgeGlare"},
        {A::blur, T::blur, "Blur Amount", {0, 1}, 0, R::none, "blur"},
        {A::edge_blur, T::edgeBlur, "Edge Blur", {0, 1}, 0, R::none, "edgeBlur"},
        {A::distortion, {}, "Distortion", {0, 1}, 0, R::none, "distortion"},
        // Tools without a panel row.
        {{}, T::color, {}, {0, 1}, 0, R::normalized, "hueShift"},
        {{}, T::brightness, {}, {0, 1}, 0, R::none, "brightness"},
        {{}, T::negative, {}, {0, 1}, 0, R::none, "negative"},
        {{}, T::topGradient, {}, {0, 1}, 0, R::none, "topGradient"},
    };
    return rows;
}

const AdjustmentSlider* adjustmentSlider(AdjustmentType type)
{
    for (const AdjustmentSlider& row : adjustmentSliders())
        if (row.type == type)
            return &row;
    return nullptr;
}

const AdjustmentSlider* adjustmentSliderForTool(FilterToolType tool)
{
    for (const AdjustmentSlider& row : adjustmentSliders())
        if (row.tool == tool)
            return &row;
    return nullptr;
}

QList<EditParameter> panelRows(const QList<AdjustmentType>& kinds)
{
    QList<std::tuple<AdjustmentType, QString, ClosedRange, double>> rows;
    for (const AdjustmentType kind : kinds) {
        const AdjustmentSlider* slider = adjustmentSlider(kind);
        Q_ASSERT(slider);
        if (slider)
            rows.append({kind, slider->title, slider->range, slider->neutral});
    }
    return makeEditParameters(rows);
}
