// The blur filters of the effect catalogue and their kernels. The filters
// hold their fields and images; their kernels take these arguments, read by
// name (numbers as floats, positions normalised to the picture, angles in
// radians):
//
// | kernel           | arguments after inputImage                        |
// |------------------|---------------------------------------------------|
// | "RadialBlur"     | inputRadius (px at the corners), centre (x, y)     |
// | "SpinBlur"       | inputRadius (arc px at the corners), centre (x, y) |
// | "MotionBlur"     | inputRadius (px), inputAngle                       |
// | "PrismBlur"      | inputRadius (px), inputAngle: red, green and blue  |
// |                  | smeared over successive thirds of the stroke       |
// | "EdgeBlurFilter" | blurIntensity: a round blur of up to 3% of the     |
// |                  | long side, growing with the square of the distance |
// |                  | from the centre                                    |
//
// Radii are clamped to 256 pixels.
#pragma once

#include "render/kernels/EffectFilter.h"

#include "model/OEImageProperties.h"

#include <QRectF>

class KernelRegistry;

class RadialBlur : public EffectFilter {
public:
    explicit RadialBlur(const KernelRegistry& library);
    KernelImage depthImage;
    OEImageProperties ip;
    double inputRadius = 100;
    double inputAngle = 0;
};

class EdgeBlurFilter : public EffectFilter {
public:
    explicit EdgeBlurFilter(const KernelRegistry& library);
    KernelImage depthImage;
    float blurIntensity = 0.f;
    KernelImage focusImage; // "blankMask.png"
    bool hasFocusImage = false;
    bool draftMode = false;
    OEImageProperties ip;
    float edgeGlareColor = 0.f;
    float faceSplit = 0.f;
};

class PrismBlur : public EffectFilter {
public:
    explicit PrismBlur(const KernelRegistry& library);
    KernelImage depthImage;
    float useMask = 1.0f;
    bool preview = false;
    OEImageProperties ip;
    double inputAngle = 0;
    QRectF face = QRectF(0.5, 0.5, 0.2, 0.2);
};

class SpinBlur : public EffectFilter {
public:
    explicit SpinBlur(const KernelRegistry& library);
    KernelImage depthImage;
    OEImageProperties ip;
    double inputRadius = 100;
    double inputAngle = 0;
};

class MotionBlur : public EffectFilter {
public:
    explicit MotionBlur(const KernelRegistry& library);
    KernelImage depthImage;
    bool preview = false;
    OEImageProperties ip;
    double inputRadius = 100;
    double inputAngle = 0;
};

void registerBlurEffectKernels(KernelRegistry& registry);
