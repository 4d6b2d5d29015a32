// The grade of a canvas element's own image ("ElementColorFilter"), from
// its element properties. Exposure is in stops; brightness is added to the
// sRGB-encoded value, contrast pivots it about 0.5 and gamma raises it to
// 1/gamma; saturation scales the distance from luma in linear light and hue
// shift turns the hue (in turns, 1 a full turn). Bottom fade makes the
// lowest `bottomFade` of the element's height fade linearly to transparent
// at its bottom edge. Star fade keys out dark parts (a star on black keeps
// its light, loses its black); star dust sprinkles hashed sparkles over the
// element's opaque parts. At the defaults every pixel is unchanged.
//
// Values: linear, premultiplied RGBA, any non-negative value.
#pragma once

#include "render/kernels/KernelFilter.h"

#include "model/OEElementProperties.h"

struct KernelEntry;
class KernelRegistry;

class ElementColorFilter : public KernelFilter {
public:
    static constexpr const char* functionName = "ElementColorFilter";

    explicit ElementColorFilter(const KernelRegistry& library);

    OEElementProperties ep;

    // (inputImage, gamma, saturation, exposure, brightness, contrast,
    // hueShift, bottomFade, starFade, starDust) over the input's extent.
    KernelImage outputImage() const;

    static KernelEntry kernelEntry();
};

struct ElementColorPrepared {
    float gamma = 1.f, saturation = 1.f, exposureGain = 1.f, brightness = 0.f, contrast = 1.f;
    float hue[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool turnsHue = false;
    float bottomFade = 0.f, starFade = 0.f, starDust = 0.f;
    int height = 1;
};

void elementColorRow(const float* __restrict in, float* __restrict out, int width, int y,
                     const ElementColorPrepared& p);
