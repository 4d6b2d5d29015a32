// The face, eye and mouth filters of the effect catalogue and their kernels,
// whose arguments are read by name (numbers as floats, positions normalised
// to the picture, (0, 0) for "no such point"):
//
// | kernel         | arguments after inputImage                              |
// |----------------|---------------------------------------------------------|
// | "EyeBulge"     | left, right (the eyes), radius (of the height), amount: |
// |                | the picture swells around each eye                      |
// | "EyeShift"     | eyeShiftMask, line (the eyes' y), amount: a stripe      |
// |                | about the eye line slides sideways by amount x width,   |
// |                | its edges torn along the mask's alpha                   |
// | "EyeTexture"   | eyeImageL, eyeImageR, left, right, scale,               |
// |                | alpha, hue (turns): the eye images screened over the    |
// |                | eyes, 12% of the height across at scale 1               |
// | "EyeClamp"     | left, right, zigzagMode: in the eye band,               |
// |                | columns outside the eyes repeat the eyes' outer columns |
// |                | (mode 1 alternates the direction every 8 rows)          |
// | "EyePixelSort" | eyeMask, left, right, type: bright                      |
// |                | runs of each row in the eye band sorted by luma (type 1 |
// |                | descending)                                             |
// | "EyeBarf"      | barfTexture, left, right, amount, time: the             |
// |                | texture pours down from each eye                        |
// | "MouthBarf"    | barfTexture, mouth, amount, time: the same from the     |
// |                | mouth                                                   |
//
// FaceMelt uses the lens kernel ("LensFilter") with its face-melt mask.
#pragma once

#include "render/kernels/EffectFilter.h"

#include "model/OEImageProperties.h"

class KernelRegistry;

class FaceMelt : public EffectFilter {
public:
    explicit FaceMelt(const KernelRegistry& library);
    KernelImage depthImage; // "faceMeltMask.png"
    KernelImage focusImage;
    bool hasFocusImage = false;
    bool maskVisible = false;
    bool draftMode = false;
    OEImageProperties ip;
    float edgeGlareColor = 0.f;
    float faceSplit = 0.f;
};

class EyePixelSort : public EffectFilter {
public:
    explicit EyePixelSort(const KernelRegistry& library);
    KernelImage depthImage;
    KernelImage eyeMask; // "blankMask.png"
    float pixelSortType = 0.f;
    qint64 blendMode = 0;
    OEImageProperties ip;
};

class EyeBulge : public EffectFilter {
public:
    explicit EyeBulge(const KernelRegistry& library);
    KernelImage depthImage;
    OEImageProperties ip;
};

class MouthBarf : public EffectFilter {
public:
    explicit MouthBarf(const KernelRegistry& library);
    KernelImage depthImage;
    KernelImage barfTexture; // "rainbowGlitch.png"
    OEImageProperties ip;
};

class EyeShift : public EffectFilter {
public:
    explicit EyeShift(const KernelRegistry& library);
    KernelImage eyeShiftMask; // "tornPaper1.png"
    bool preview = false;
    OEImageProperties ip;
    float eyeStripe = 0.f;
};

class EyeClamp : public EffectFilter {
public:
    explicit EyeClamp(const KernelRegistry& library);
    KernelImage depthImage;
    qint64 zigzagMode = 0;
    OEImageProperties ip;
};

class EyeTexture : public EffectFilter {
public:
    explicit EyeTexture(const KernelRegistry& library);
    KernelImage depthImage;
    float hue = 0.f;
    KernelImage eyeImageL; // "glowPurple.png"
    KernelImage eyeImageR; // "glowPurple.png", loaded separately
    float useEyeMask = 0.f;
    KernelImage eyeMask; // "blankMask.png"
    qint64 blendMode = 0;
    OEImageProperties ip;
    float eyeScale = 1.0f;
    float eyeAlpha = 1.0f;
};

class EyeBarf : public EffectFilter {
public:
    explicit EyeBarf(const KernelRegistry& library);
    KernelImage depthImage;
    KernelImage barfTexture; // "rainbowGlitch.png"
    OEImageProperties ip;
};

void registerFaceEffectKernels(KernelRegistry& registry);
