// The image of a canvas element's shadow view ("ShadowFilter"): the
// element's shape (its alpha) cast on the ground behind it, black at
// shadowOpacity, blurred by shadowBlur x 3% of the element's long side
// (standard deviation). shadowWarp bends the shape about the element's
// bottom edge: y scales its height (1 unchanged, 1.2 reaches 1.2 times as
// high) and x leans it (0.5 upright; 0 or 1 leans one height to the left
// or right over the full height). The output keeps the element's extent;
// what the warp moves outside it is cut off.
//
// Values: linear, premultiplied RGBA; the output colour is black.
#pragma once

#include "render/kernels/KernelFilter.h"

#include "model/OEElementProperties.h"

struct KernelEntry;
class KernelRegistry;

class ShadowFilter : public KernelFilter {
public:
    static constexpr const char* functionName = "ShadowFilter";

    explicit ShadowFilter(const KernelRegistry& library);

    OEElementProperties ep;

    // (inputImage, shadowOpacity, shadowBlur, shadowWarp as (x, y)) over
    // the input's extent.
    KernelImage outputImage() const;

    static KernelEntry kernelEntry();
};
