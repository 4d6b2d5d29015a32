// The displacement, stripe and glitch filters of the effect catalogue and
// their kernels, whose arguments are read by name (numbers as floats,
// positions normalised to the picture):
//
// | kernel              | arguments after inputImage                        |
// |---------------------|---------------------------------------------------|
// | "Displacement"      | displacementImage, intensity, offsetX: each pixel |
// |                     | moves sideways by (map luma - 0.5) x intensity x  |
// |                     | width; the map is stretched over the picture and  |
// |                     | slid by offsetX (tiled)                           |
// | "DisplacementBlur"  | displacementImage, intensity: a sideways smear as |
// |                     | long as that move                                 |
// | "DisplacementSplit" | displacementImage, intensity, offsetX: red moves  |
// |                     | one way, blue the other, green stays              |
// | "DisplacementLines" | displacementImage, intensity, direction: moves    |
// |                     | along x, or along y for direction 1 or 3          |
// | "MeshFilter"        | meshMode, meshWhite, meshInvert: a 24-pixel grid  |
// |                     | (mode 0 square, 1 diagonal, other both) in white  |
// |                     | or black, over the picture or its negative        |
// | "Glitch1"           | amount, seed: bands of rows shifted sideways with |
// |                     | split channels, from a hash of the band and seed  |
#pragma once

#include "render/kernels/EffectFilter.h"

#include "model/OEImageProperties.h"

#include <memory>

struct KernelEntry;
class KernelRegistry;

class Displacement : public EffectFilter {
public:
    explicit Displacement(const KernelRegistry& library);
    std::shared_ptr<const KernelEntry> kernelBlur; // "DisplacementBlur"
    KernelImage depthImage;
    float useMask = 0.f;
    bool directional = false;
    bool flipX = false;
    KernelImage displacementImage; // "offsetStripes.jpg"
    float displaceAmount = 1.0f;
    bool blurMode = false;
    OEImageProperties ip;
    float eyeStripe = 0.f;
    float intensity = 0.1f;
    float offsetX = 0.f;
};

class DisplacementSplit : public EffectFilter {
public:
    explicit DisplacementSplit(const KernelRegistry& library);
    KernelImage depthImage;
    float useMask = 0.f;
    bool directional = false;
    KernelImage eyeMask; // "blankMask.png"
    bool flipX = false;
    KernelImage displacementImage; // "offsetStripes.jpg"
    float displaceAmount = 1.0f;
    bool blurMode = false;
    OEImageProperties ip;
    float eyeStripe = 0.f;
    float intensity = 0.1f;
    float offsetX = 0.f;
};

class DisplacementLines : public EffectFilter {
public:
    explicit DisplacementLines(const KernelRegistry& library);
    KernelImage depthImage;
    KernelImage eyeMask; // "blankMask.png"
    float direction = 2.f;
    bool flipX = false;
    KernelImage displacementImage; // horizontal lines, or vertical for direction 1 or 3
    bool blurMode = false;
    OEImageProperties ip;
    float eyeStripe = 0.f;
    float intensity = 1.0f;
    float offsetX = 0.f;
};

class MeshFilter : public EffectFilter {
public:
    explicit MeshFilter(const KernelRegistry& library);
    qint64 meshMode = 0;
    qint64 meshWhite = 0;
    qint64 meshInvert = 0;
    OEImageProperties ip;
};

class Glitch1 : public EffectFilter {
public:
    explicit Glitch1(const KernelRegistry& library);
    OEImageProperties ip;
};

void registerDisplacementEffectKernels(KernelRegistry& registry);
