// The lens-blur stage of the render chain ("LensFilter"): blurs the picture
// by a blur-type mask or a depth image and shapes the blur like a camera
// lens (aperture sides and aspect, rim boost, colour shift, highlights,
// distortion, RGB split). The filter only assembles the kernel's 33
// arguments; the kernel body lives in LensBlurKernel.
#pragma once

#include "render/kernels/KernelFilter.h"

#include "model/OEImageProperties.h"

#include <optional>

struct KernelEntry;
class KernelRegistry;

// How many taps the lens kernel may spend per pixel; handed to it as a number.
enum class RenderQuality : qint64 { draft = 0, preview = 1, medium = 2, high = 3 };

// The quality of an integer value 0 to 3; none for any other value.
std::optional<RenderQuality> renderQualityFromValue(qint64 value);

class LensFilter : public KernelFilter {
public:
    static constexpr const char* functionName = "LensFilter";
    static constexpr int argumentCount = 33;

    // Loads "blankMask.png" as the focus image; a missing resource is fatal.
    explicit LensFilter(const KernelRegistry& library);

    RenderQuality renderQuality = RenderQuality::preview;
    KernelImage depthImage;
    KernelImage focusImage;
    bool hasFocusImage = false;
    bool maskVisible = false;
    bool draftMode = false;
    float edgeBlur = 0.f;
    OEImageProperties ip;
    float faceSplit = 0.f;
    float blurAspect = 0.4f;

    // Sets blurAspect from ip.apertureType, then applies "LensFilter" over
    // the input's extent with the 33 arguments. No image without an input;
    // no image without a depth or focus image either (the chain always sets
    // both, so a missing one means nothing sensible can be drawn).
    KernelImage outputImage();

    static KernelEntry kernelEntry();
};

// The aperture aspect an aperture type stands for: 0 round (1.0), 1 oval
// (0.4), 2 a thin slit (0.05), 3 a wide slit (50.0); any other type uses
// the record's own blurAspect.
float lensBlurAspect(qint64 apertureType, float recordAspect);
// The rim-boost argument of the kernel: 1 + 12 x rimBoost.
inline float lensRimArgument(float rimBoost) { return 1.f + 12.f * rimBoost; }
