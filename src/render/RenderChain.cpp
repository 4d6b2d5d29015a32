/*
 * Describes a picture as a chain of kernel images, each stage taking the output of the one before
 * as its input. renderChain runs the editor's stages, skipping those whose values are neutral,
 * while thumbnailChain always runs just the table and colour stages. Both work from a snapshot
 * alone and give a null image when a picture they need is absent. Because each stage works on the
 * previous result, changing their order changes the picture.
 */
#include "render/RenderChain.h"

#include "render/kernels/BuiltinFilter.h"
#include "render/kernels/ColorFilter.h"
#include "render/kernels/FaceBalanceKernel.h"
#include "render/kernels/FilmGrainFilter.h"
#include "render/kernels/FiniteProperties.h"
#include "render/kernels/HighlightShadowKernel.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LUTFilter.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/TemperatureAndTintKernel.h"
#include "render/kernels/ToneCurveKernel.h"
#include "render/kernels/UnsharpMaskKernel.h"
#include "render/kernels/VibranceKernel.h"

namespace {

// Runs one named kernel. The arguments are taken by value and moved into the filter, so a caller
// can build them in place.
KernelImage builtin(const char* name, KernelArguments parameters, const KernelRegistry& library)
{
    BuiltinFilter filter(QString::fromLatin1(name), std::move(parameters), library);
    return filter.outputImage();
}

} // namespace

KernelImage lensBlurStage(const KernelImage& current, const RenderSnapshot& s, const KernelRegistry& library)
{
    LensFilter lens(library);
    lens.inputImage = current;
    lens.depthImage = KernelImage::fromImage(s.blurMaskImage);
    lens.hasFocusImage = false;
    lens.draftMode = s.draft;
    // The stage receives the whole snapshot with its raw record, so it must make its own finite
    // copy; the one made in renderChain does not reach it.
    lens.ip = finiteRenderProperties(s.ip);
    lens.renderQuality = RenderQuality::high;
    lens.maskVisible = s.maskVisible;
    return lens.outputImage();
}

KernelImage renderChain(const RenderSnapshot& s, const KernelRegistry& library, const LensStageBuilder& lensStage)
{
    // The gates read the record as it stands; every argument comes from its
    // finite copy.
    const OEImageProperties& gate = s.ip;
    // Example: a NaN vibrance opens its gate, since it differs from 0, but the kernel then
    // receives the field's default instead of NaN.
    const OEImageProperties ip = finiteRenderProperties(s.ip);
    // The top gradient pass needs a mask image; without one the whole render gives nothing.
    if (s.topGradientPass && !s.hasMaskImage)
        return {};
    KernelImage current = KernelImage::fromImage(s.photo);
    if (current.isNull())
        return {};

    // Look-up table.
    if (positive(gate.filterIntensity)) {
        // A stage that is switched on but lacks its picture ends the render, rather than drawing a
        // result without the effect.
        if (s.lutImage.isNull())
            return {};
        LUTFilter lut(library);
        lut.inputImage = current;
        lut.LUTImage = KernelImage::fromImage(s.lutImage);
        lut.filterIntensity = ip.filterIntensity;
        current = lut.outputImage();
        if (current.isNull())
            return {};
    }
    // Lens blur.
    if (positive(gate.blur) && lensStage) {
        if (s.blurMaskImage.isNull())
            return {};
        // The stage is a replaceable function, so its result is checked before the colour stage
        // uses it.
        current = lensStage(current, s, library);
        if (current.isNull())
            return {};
    }
    // Colour, always.
    {
        // Colour has no gate, so the guide image is required for each render, even when the
        // settings are all neutral.
        if (s.guideImage.isNull())
            return {};
        ColorFilter colour(library);
        colour.inputImage = current;
        colour.ip = ip;
        colour.depthImage = KernelImage::fromImage(s.guideImage);
        colour.filmGrain = ip.filmGrain;
        colour.rgbSplitType = s.rgbSplitType;
        // The top gradient pass forces the full value 1 and ignores the record's own setting.
        colour.topGradient = s.topGradientPass ? 1.f : ip.topGradient;
        current = colour.outputImage();
    }
    // Face balance, always.
    current = builtin(faceBalance::functionName,
                      {{QStringLiteral("inputImage"), current},
                       {QStringLiteral("inputOrigI"), ip.facebalance_inputOrigI},
                       {QStringLiteral("inputOrigQ"), ip.facebalance_inputOrigQ},
                       {QStringLiteral("inputStrength"), ip.facebalance_inputStrength},
                       {QStringLiteral("inputWarmth"), ip.facebalance_inputWarmth}},
                      library);
    // Temperature and tint.
    if (differs(gate.temperature, 0.f) || differs(gate.tint, 0.f)) {
        // Temperature 0.5 and tint -0.2 give a neutral of (8000, -20) against the fixed target
        // (6500, 0). With both at 0 the two points coincide, which is why the stage can then be
        // left out.
        current = builtin(temperatureAndTint::functionName,
                          {{QStringLiteral("inputImage"), current},
                           {QStringLiteral("inputNeutral"),
                            KernelVector(6500.f + 3000.f * ip.temperature, 100.f * ip.tint)},
                           {QStringLiteral("inputTargetNeutral"), KernelVector(6500.f, 0.f)}},
                          library);
    }
    // Vibrance.
    if (differs(gate.vibrance, 0.f)) {
        current = builtin(vibrance::functionName,
                          {{QStringLiteral("inputImage"), current}, {QStringLiteral("inputAmount"), ip.vibrance}},
                          library);
    }
    // Tone curve, always.
    current = builtin(toneCurve::functionName,
                      {{QStringLiteral("inputImage"), current},
                       {QStringLiteral("inputPoint0"), KernelVector(0.f, ip.tonecurve_inputPoint0)},
                       {QStringLiteral("inputPoint1"), KernelVector(0.25f, ip.tonecurve_inputPoint1)},
                       {QStringLiteral("inputPoint2"), KernelVector(0.5f, ip.tonecurve_inputPoint2)},
                       {QStringLiteral("inputPoint3"), KernelVector(0.75f, ip.tonecurve_inputPoint3)},
                       {QStringLiteral("inputPoint4"), KernelVector(1.f, ip.tonecurve_inputPoint4)}},
                      library);
    // Highlights and shadows.
    if (differs(gate.highlights, 1.f) || differs(gate.shadows, 0.f)) {
        // The neutral values differ: highlights rest at 1 and shadows at 0. Moving either one runs
        // the stage with both.
        current = builtin(highlightShadow::functionName,
                          {{QStringLiteral("inputImage"), current},
                           {QStringLiteral("inputHighlightAmount"), ip.highlights},
                           {QStringLiteral("inputShadowAmount"), ip.shadows}},
                          library);
    }
    // Film grain.
    if (positive(gate.filmGrain)) {
        FilmGrainFilter grain(library);
        grain.ip = ip;
        grain.inputImage = current;
        current = grain.outputImage();
    }
    // Clarity.
    if (positive(gate.clarity)) {
        // The radius follows the picture's width, so the effect covers the same share of a small
        // and a large picture: 4000 pixels give 2, 1000 give 0.5. A clarity of 0.25 becomes an
        // intensity of 2.
        current = builtin(unsharpMask::functionName,
                          {{QStringLiteral("inputImage"), current},
                           {QStringLiteral("inputRadius"), double(current.extent().width()) * 0.0005},
                           {QStringLiteral("inputIntensity"), ip.clarity * 8.f}},
                          library);
    }
    return current;
}

KernelImage thumbnailChain(const ThumbnailSnapshot& s, const KernelRegistry& library)
{
    // All four pictures are required up front, including the grain texture, although the grain
    // amount is set to 0 below.
    if (s.thumbnail.isNull() || s.lutImage.isNull() || s.guideImage.isNull() || s.grainImage.isNull())
        return {};
    const OEImageProperties ip = finiteRenderProperties(s.ip);
    LUTFilter lut(library);
    lut.inputImage = KernelImage::fromImage(s.thumbnail);
    lut.LUTImage = KernelImage::fromImage(s.lutImage);
    // No gate here: an intensity of 0 still runs the table filter.
    lut.filterIntensity = ip.filterIntensity;
    const KernelImage looked = lut.outputImage();
    if (looked.isNull())
        return {};
    ColorFilter colour(library);
    colour.inputImage = looked;
    colour.ip = ip;
    colour.depthImage = KernelImage::fromImage(s.guideImage);
    colour.grainImage = KernelImage::fromImage(s.grainImage);
    // Overrides the preset's grain amount, which is still present in the record handed over above.
    colour.filmGrain = 0.f;
    colour.rgbSplitType = s.rgbSplitType;
    return colour.outputImage();
}
