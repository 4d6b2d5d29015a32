// The pixel-sort, glow, TV, noise, dither and colour-overlay filters of the
// effect catalogue and their kernels, whose arguments are read by name
// (numbers as floats):
//
// | kernel         | arguments after inputImage                              |
// |----------------|---------------------------------------------------------|
// | "pixelSort"    | threshold (luma), descending (1 or 0): bright runs of  |
// |                | each row sorted by luma                                 |
// | "EdgeGlow"     | intensity: the picture's edges (Sobel) glow in their   |
// |                | own colour                                              |
// | "BloomTV"      | intensity: a television look, glow of the bright parts,|
// |                | dark scan lines every other row and a column mask       |
// | "ColorNoise"   | amount, seed: hashed colour noise, 0 to 1 strong        |
// | "DitherDots"   | cell (1 to 8 px): ordered 1-bit dither per channel      |
// | "ColorOverlay" | overlayImage, blendMode, amount: a gradient map of luma |
// |                | through the overlay's middle row (cold left, hot right),|
// |                | blended normal (0), multiply (1), screen (2) or overlay |
// |                | (3)                                                     |
#pragma once

#include "render/kernels/EffectFilter.h"

#include "model/OEImageProperties.h"

class KernelRegistry;

class PixelSort : public EffectFilter {
public:
    explicit PixelSort(const KernelRegistry& library);
    KernelImage depthImage;
    bool draftMode = false;
    OEImageProperties ip;
};

class EdgeGlow : public EffectFilter {
public:
    explicit EdgeGlow(const KernelRegistry& library);
    KernelImage depthImage;
    float useMask = 1.0f;
    bool preview = false;
    OEImageProperties ip;
};

class BloomTV : public EffectFilter {
public:
    explicit BloomTV(const KernelRegistry& library);
    qint64 blendMode = 0;
    OEImageProperties ip;
    float eyeStripe = 0.f;
};

class ColorNoise : public EffectFilter {
public:
    explicit ColorNoise(const KernelRegistry& library);
    qint64 blendMode = 0;
    OEImageProperties ip;
    float eyeStripe = 0.f;
};

class Dither : public EffectFilter {
public:
    explicit Dither(const KernelRegistry& library);
    bool preview = false;
    OEImageProperties ip;
    float eyeStripe = 0.f;
};

class ColorOverlay : public EffectFilter {
public:
    explicit ColorOverlay(const KernelRegistry& library);
    KernelImage overlayImage; // "hotColdColors.png"
    qint64 blendMode = 0;
    bool preview = false;
    OEImageProperties ip;
    float eyeStripe = 0.f;
};

void registerStylizeEffectKernels(KernelRegistry& registry);
