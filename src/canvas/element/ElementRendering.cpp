/*
 * Builds and draws the content, reflection and shadow pictures of an element. A render call wraps
 * its source as a kernel image, a recipe function chains filters onto it according to the
 * element's properties, and render() plans the result and draws it. A null source, recipe or plan
 * ends in a null picture. Two things outlive a call: the drawing context and the colour filter
 * handed in by the caller.
 */
#include "canvas/element/ElementRendering.h"

#include "model/OEElementProperties.h"
#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/BuiltinFilter.h"
#include "render/kernels/DiscBlurKernel.h"
#include "render/kernels/ElementColorFilter.h"
#include "render/kernels/ElementReflectionFilter.h"
#include "render/kernels/FiniteProperties.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/MotionBlurKernel.h"
#include "render/kernels/ShadowFilter.h"
#include "render/kernels/TemperatureAndTintKernel.h"
#include "render/kernels/UnsharpMaskKernel.h"
#include "render/kernels/VibranceKernel.h"
#include "render/kernels/ZoomBlurKernel.h"

namespace {

// The filter object ends with this call. What goes on is its output image, which the recipe feeds
// to the next stage as inputImage.
KernelImage builtin(const char* name, KernelArguments parameters, const KernelRegistry& library)
{
    BuiltinFilter filter(QString::fromLatin1(name), std::move(parameters), library);
    return filter.outputImage();
}

} // namespace

namespace ElementRendering {

KernelImage pictureRecipe(const KernelImage& source, const OEElementProperties& ep, ElementColorFilter& colorFilter,
                          const KernelRegistry& library)
{
    if (source.isNull())
        return {};
    // Colour, always (an exact identity at the defaults, which the executor drops).
    colorFilter.inputImage = source;
    // Picture and settings must both be in place before outputImage() is read, or the stage would
    // be built from what the filter held before.
    colorFilter.ep = ep;
    KernelImage current = colorFilter.outputImage();
    if (current.isNull())
        return {};
    // Temperature and tint: the picture is moved to look taken under the
    // target light, the source light staying daylight.
    if (differs(ep.temperature, 0.f) || differs(ep.tint, 0.f)) {
        // A temperature of 0.5 and a tint of 0.2 give the target (8250, 20). A value that is not a
        // number becomes 0, which leaves the target at the neutral (6500, 0).
        const float temperature = finiteOr(ep.temperature, 0.f), tint = finiteOr(ep.tint, 0.f);
        current = builtin(temperatureAndTint::functionName,
                          {{QStringLiteral("inputImage"), current},
                           {QStringLiteral("inputNeutral"), KernelVector(6500.f, 0.f)},
                           {QStringLiteral("inputTargetNeutral"),
                            KernelVector(6500.f + 3500.f * temperature, 100.f * tint)}},
                          library);
    }
    // Zoom blur towards the middle of the bottom edge.
    if (positive(ep.zoomBlur)) {
        // The extent is that of the picture so far. With x 0 and a width of 800 the centre is
        // (400, 0), and a setting of 0.5 gives an amount of 20.
        const QRect e = current.extent();
        current = builtin(zoomBlur::functionName,
                          {{QStringLiteral("inputImage"), current},
                           {QStringLiteral("inputCenter"), KernelVector(float(e.x()) + 0.5f * float(e.width()), 0.f)},
                           {QStringLiteral("inputAmount"), 40.f * finiteOr(ep.zoomBlur, 0.f)}},
                          library);
    }
    // Blur: a sideways motion blur for a sky, a disc blur for anything else.
    if (positive(ep.blur)) {
        // Both kinds of blur share this radius: a setting of 0.25 gives 10.
        const float radius = 40.f * finiteOr(ep.blur, 0.f);
        if (ep.skyLayer)
            current = builtin(motionBlur::functionName,
                              {{QStringLiteral("inputImage"), current},
                               {QStringLiteral("inputRadius"), radius},
                               {QStringLiteral("inputAngle"), 0.f}},
                              library);
        else
            current = builtin(discBlur::functionName,
                              {{QStringLiteral("inputImage"), current}, {QStringLiteral("inputRadius"), radius}},
                              library);
    }
    // Vibrance works in both directions, so the test is for a difference from 0: −0.3 is passed on
    // here, where the blurs and clarity would skip it.
    if (differs(ep.vibrance, 0.f)) {
        current = builtin(vibrance::functionName,
                          {{QStringLiteral("inputImage"), current},
                           {QStringLiteral("inputAmount"), finiteOr(ep.vibrance, 0.f)}},
                          library);
    }
    // Clarity: an unsharp mask whose radius follows the picture's width.
    if (positive(ep.clarity)) {
        // Tying the radius to the width keeps the effect in proportion: a picture 4000 wide gets a
        // radius of 2, one 1000 wide gets 0.5. A clarity of 0.5 gives an intensity of 4.
        current = builtin(unsharpMask::functionName,
                          {{QStringLiteral("inputImage"), current},
                           {QStringLiteral("inputRadius"), double(current.extent().width()) * 0.0005},
                           {QStringLiteral("inputIntensity"), 8.f * finiteOr(ep.clarity, 0.f)}},
                          library);
    }
    return current;
}

KernelImage reflectionRecipe(const KernelImage& content, const OEElementProperties& ep, const KernelRegistry& library)
{
    if (content.isNull())
        return {};
    // A new filter for this call, so no picture or settings carry over from another element.
    ElementReflectionFilter filter(library);
    filter.inputImage = content;
    filter.ep = ep;
    return filter.outputImage();
}

KernelImage shadowRecipe(const KernelImage& content, const OEElementProperties& ep, const KernelRegistry& library)
{
    if (content.isNull())
        return {};
    ShadowFilter filter(library);
    filter.inputImage = content;
    filter.ep = ep;
    return filter.outputImage();
}

QImage render(const KernelImage& recipe)
{
    if (recipe.isNull())
        return {};
    // Planning can fail for a recipe that is not null, hence the second check before drawing.
    const auto plan = preparePlan(recipe);
    if (!plan)
        return {};
    return context().render(*plan);
}

QImage renderPicture(const QImage& originalImage, const OEElementProperties& ep, ElementColorFilter& colorFilter)
{
    if (originalImage.isNull())
        return {};
    return render(pictureRecipe(KernelImage::fromImage(executorSource(originalImage)), ep, colorFilter,
                                KernelRegistry::shared()));
}

QImage renderReflection(const QImage& content, const OEElementProperties& ep)
{
    if (content.isNull())
        return {};
    return render(reflectionRecipe(KernelImage::fromImage(executorSource(content)), ep, KernelRegistry::shared()));
}

QImage renderShadow(const QImage& content, const OEElementProperties& ep)
{
    if (content.isNull())
        return {};
    return render(shadowRecipe(KernelImage::fromImage(executorSource(content)), ep, KernelRegistry::shared()));
}

RenderContext& context()
{
    // C++ makes sure this local static is constructed once, but that does not put later drawing
    // calls in order, hence the rule to stay on the main thread.
    static RenderContext shared;
    return shared;
}

} // namespace ElementRendering
