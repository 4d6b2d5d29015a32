// The image of a canvas element's reflection view
// ("ElementReflectionFilter"): the element mirrored top to bottom (its
// bottom edge meets the reflection's top edge), rippled sideways by
// hashed row noise that grows away from the element (reflectionNoise, up
// to 2% of the width), blurred (reflectionBlur x 2% of the height as the
// standard deviation) and faded: alpha x reflectionOpacity x
// (1 - v)^(1 + 4 x reflectionFade), v running from 0 at the top to 1 at
// the bottom. The output keeps the element's extent.
//
// Values: linear, premultiplied RGBA.
#pragma once

#include "render/kernels/KernelFilter.h"

#include "model/OEElementProperties.h"

struct KernelEntry;
class KernelRegistry;

class ElementReflectionFilter : public KernelFilter {
public:
    static constexpr const char* functionName = "ElementReflectionFilter";

    explicit ElementReflectionFilter(const KernelRegistry& library);

    OEElementProperties ep;

    // (inputImage, reflectionOpacity, reflectionBlur, reflectionNoise,
    // reflectionFade) over the input's extent.
    KernelImage outputImage() const;

    static KernelEntry kernelEntry();
};
