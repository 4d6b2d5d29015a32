#include "editor/tools/SliderRange.h"

#include "widgets/feedback/helpers/PDLSlider.h"

std::optional<SliderBounds> sliderBounds(SliderValueRange range)
{
    switch (range) {
    case SliderValueRange::normalized: return SliderBounds{0.0f, 1.0f};
    case SliderValueRange::normalized2: return SliderBounds{0.0f, 2.0f};
    case SliderValueRange::normalized3: return SliderBounds{0.0f, 3.0f};
    case SliderValueRange::normalized0: return SliderBounds{-1.0f, 1.0f};
    // The percentage kinds keep the slider in unit steps; the properties
    // they edit are fractions.
    case SliderValueRange::zeroToHundred: return SliderBounds{0.0f, 1.0f};
    case SliderValueRange::negHundredToHundred: return SliderBounds{-1.0f, 1.0f};
    case SliderValueRange::tiltShift: return SliderBounds{0.0f, 1.0f};
    case SliderValueRange::adjustStraighten: return SliderBounds{0.0f, 1.0f};
    case SliderValueRange::maskOptions:
    case SliderValueRange::speed:
    case SliderValueRange::normalized22:
    case SliderValueRange::none: return std::nullopt;
    }
    return std::nullopt;
}

void setSliderRange(PDLSlider* slider, SliderValueRange range)
{
    if (!slider)
        return;
    // Every minimum lies below every maximum, so setting both at once is
    // the same as setting the maximum first and then the minimum.
    if (const auto bounds = sliderBounds(range))
        slider->setRange(bounds->minimum, bounds->maximum);
}
