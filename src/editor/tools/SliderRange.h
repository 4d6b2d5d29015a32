// The bounds the tool slider takes for each kind of slider range. The kinds
// without bounds of their own (mask options, speed, normalized22, none) leave
// the slider as it is.
#pragma once

#include "catalogue/SliderValueRange.h"

#include <optional>

class PDLSlider;

struct SliderBounds {
    float minimum;
    float maximum;
    friend bool operator==(const SliderBounds&, const SliderBounds&) = default;
};

// The bounds of `range`, or none when the slider keeps its current range.
std::optional<SliderBounds> sliderBounds(SliderValueRange range);

// Gives `slider` the bounds of `range`; a range without bounds (or no
// slider) changes nothing.
void setSliderRange(PDLSlider* slider, SliderValueRange range);
