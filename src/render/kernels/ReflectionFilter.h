// The water reflection of the editor ("ReflectionFilter"): below the water
// line the picture above it is mirrored, rippled through a tiled normal
// map, graded (exposure, gamma, saturation) and mixed with a tiled water
// surface texture; above the line the output is transparent, so the layer
// sits over the photograph.
//
// Geometry: the water line lies `reflectionHorizon` of the height above the
// bottom edge (0 no water, 1 all water). Ripples grow towards the viewer
// (the bottom edge), their size follows the picture's width, and
// `reflectionFrame` (0 to 1, one loop) slides both textures. Displacement x
// wave boost sets the ripple amplitude; `reflectionStretch` lengthens the
// mirror image (0 none) and `reflectionShiftY` moves it by a fraction of
// the height. The surface texture covers opacity x (0.25 + 0.5 t) of the
// reflection, t running from 0 at the water line to 1 at the bottom, in
// blend mode 0 normal, 1 multiply, 2 screen, 3 overlay, 4 soft light (any
// other: normal). Exposure is a factor (1 none), gamma an exponent 1/gamma
// of linear light. Render mode 1 also draws the water line; mode 2 samples
// without interpolation. `reflectionID` names the reflection and is not
// read by the kernel.
//
// Values: linear, premultiplied RGBA; textures are 8-bit sRGB.
#pragma once

#include "render/kernels/KernelFilter.h"

#include "model/OEImageProperties.h"

struct KernelEntry;
class KernelRegistry;

// The texture a document names for the water (reflectionNormal,
// reflectionOverlay): looked up only when the name is a plain resource name;
// a path, an empty or an unknown name gives a null image, which the filter
// then replaces by its fallback texture.
KernelImage reflectionTexture(const QString& name);

enum class ReflectionRenderMode : qint64 { final = 0, horizon = 1, draft = 2 };

class ReflectionFilter : public KernelFilter {
public:
    static constexpr const char* functionName = "ReflectionFilter";
    static constexpr int argumentCount = 16;

    explicit ReflectionFilter(const KernelRegistry& library);

    KernelImage normalImage;
    KernelImage overlayImage;
    ReflectionRenderMode renderMode = ReflectionRenderMode::final;
    OEImageProperties ip;

    // No image without an input. Missing textures are first taken from
    // "smoothNormal3.png" and "oceanSurface5.png" (and kept); a texture
    // that is still missing gives no image. When ip.temperature or ip.tint
    // differs from 0 the overlay goes through "CITemperatureAndTint" with
    // target neutral (6500 + 3500 x temperature, 100 x tint) first, those
    // two read from the render core's base photograph; with no base
    // photograph then, no image.
    KernelImage outputImage();

    static KernelEntry kernelEntry();

private:
    const KernelRegistry& library_; // for the tint pre-pass
};
