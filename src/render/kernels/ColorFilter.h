// The colour-grading stage of every render and preset thumbnail
// ("ColorFilter"): the tone controls of the image properties and the
// preset's stylistic effects, guided per pixel by a depth or edge image and
// a grain texture.
//
// Values: colours in linear light, any non-negative value (exposure can
// push them above 1); guides and textures are 8-bit and read as [0, 1].
// At the record's defaults (intensity 1, gamma 1, saturation 1, exposure 0,
// brightness 1, contrast 1, every effect 0, background intensity 1, top
// gradient 0) the kernel is an exact identity and is skipped.
//
// What each argument does:
// - exposure (stops, applied within ±10) and brightness (a factor) scale the light; saturation
//   and hue shift (in turns) form one colour matrix with them;
// - gamma and contrast shape a tone curve in sRGB-encoded values (contrast
//   pivots about mid grey); each takes effect from a floor up, since a gamma
//   of 0 turns every pixel white and a contrast of 0 every pixel mid grey;
// - intensity is the strength of that grade (matrix and tone curve): 1 the
//   full grade, 0 the colour as it came in (the look-up table's output),
//   values between mix the two;
// - rgbSplit offsets red and blue sideways by up to 2% of the width: type
//   0 (and any other) opposite directions, type 1 red and green, type 2 and
//   up growing towards the picture's sides;
// - filmGrain adds the tiled grain texture, scanLines darkens every other
//   band of rows, negative mixes towards the inverse, vignette darkens the
//   corners;
// - edgeGlare adds light where the guide is bright, tinted by
//   edgeGlareColor (a hue in turns, 0 white); backgroundIntensity scales the
//   light where the guide is dark (the background);
// - filterIntensity lifts the blacks (a matte fade);
// - topGradient darkens the top half of the picture towards its top edge.
#pragma once

#include "render/kernels/ColourSpace.h"
#include "render/kernels/KernelFilter.h"
#include "render/kernels/SampledPlane.h"

#include "model/OEImageProperties.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

struct KernelEntry;
class KernelRegistry;

class ColorFilter : public KernelFilter {
public:
    static constexpr const char* functionName = "ColorFilter";
    // The exposure is applied within this many stops either way (a gain of
    // 1/1024 to 1024), so any typed value gives a finite gain.
    static constexpr float maxExposureStops = 10.f;
    // The strongest lift gamma gives and the flattest contrast: the ends of
    // their sliders (a gamma of 0, a contrast of 0) would leave one flat
    // colour, so smaller values grade as these and the photo still shows.
    static constexpr float minGamma = 0.2f;
    static constexpr float minContrast = 0.2f;

    explicit ColorFilter(const KernelRegistry& library);

    KernelImage grainImage;
    float filmGrain = 0.f;
    float topGradient = 1.f;
    float edgeGlareColor = 0.f;
    float rgbSplitType = 0.f;
    KernelImage depthImage;
    float filterIntensity = 0.f;
    OEImageProperties ip;

    // The 21 arguments over the input's extent; no image without an input.
    KernelImage outputImage() const;

    static KernelEntry kernelEntry();
};

struct ColorPrepared {
    // Colour matrix (row-major, linear light) and the tone curve.
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool useMatrix = false;
    colour::Curve tone;
    bool useTone = false;
    float intensity = 1.f; // strength of the grade
    // Effects.
    int splitDx = 0;
    int splitType = 0;
    float splitGrowth = 0.f; // for radial splits: pixels per pixel off centre
    float grain = 0.f;
    SampledPlane grainPlane;
    int grainWidth = 0; // pixels in a row of grainPlane
    float scanLines = 0.f;
    int scanPeriod = 2;
    float negative = 0.f;
    float vignette = 0.f;
    std::vector<float> vignetteDx2;
    float invHeight = 0.f;
    float glare = 0.f;
    float glareRGB[3] = {1, 1, 1};
    float background = 1.f;
    SampledPlane guide;
    int guideWidth = 0; // pixels in a row of guide
    bool useGuide = false;
    float matte = 0.f;
    float topDarken = 0.f;
};

// One row of the grade. Uses AVX2 where the processor has it and
// colorRowScalar elsewhere; both give the same values.
void colorRow(const float* __restrict in, float* __restrict out, int width, int y, const ColorPrepared& p);
// The row one pixel at a time in plain float arithmetic: the form for
// processors without AVX2 and the one the vector form is held to.
void colorRowScalar(const float* __restrict in, float* __restrict out, int width, int y, const ColorPrepared& p);
