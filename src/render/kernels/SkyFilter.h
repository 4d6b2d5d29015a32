// The sky filter the render core holds with the sky mask; nothing asks it
// for an output. Its kernel ("SkyFilter") must still be in the library,
// since constructing the filter makes it. The kernel shows the mask over
// the picture as a red tint when maskVisible is set and passes the picture
// through otherwise; its arguments are (inputImage, maskImage, maskVisible).
#pragma once

#include "render/kernels/KernelFilter.h"

#include "model/OEImageProperties.h"

struct KernelEntry;
class KernelRegistry;

class SkyFilter : public KernelFilter {
public:
    static constexpr const char* functionName = "SkyFilter";

    explicit SkyFilter(const KernelRegistry& library);

    KernelImage maskImage;
    bool maskVisible = false;
    bool preview = false;
    OEImageProperties ip;

    static KernelEntry kernelEntry();
};
