// The render core's kernel family. Adding a filter: its file pair in this
// folder plus one line here.
#include "render/kernels/ColorFilter.h"
#include "render/kernels/FaceBalanceKernel.h"
#include "render/kernels/FilmGrainFilter.h"
#include "render/kernels/HighlightShadowKernel.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LUTFilter.h"
#include "render/kernels/SkyFilter.h"
#include "render/kernels/TemperatureAndTintKernel.h"
#include "render/kernels/ToneCurveKernel.h"
#include "render/kernels/UnsharpMaskKernel.h"
#include "render/kernels/VibranceKernel.h"

void registerCoreKernels(KernelRegistry& registry)
{
    registry.add(LUTFilter::kernelEntry());
    registry.add(ColorFilter::kernelEntry());
    registry.add(FilmGrainFilter::kernelEntry());
    registry.add(SkyFilter::kernelEntry());
    registry.add(faceBalance::kernelEntry());
    registry.add(temperatureAndTint::kernelEntry());
    registry.add(vibrance::kernelEntry());
    registry.add(toneCurve::kernelEntry());
    registry.add(highlightShadow::kernelEntry());
    registry.add(unsharpMask::kernelEntry());
}
