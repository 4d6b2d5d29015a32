/*
 * Adds the entries of five filters to the registry the caller passes in; each entry is built by
 * the filter's own static kernelEntry, so nothing is registered until this runs.
 */
#include "render/kernels/LensKernels.h"

#include "render/kernels/KernelRegistry.h"
#include "render/kernels/ElementColorFilter.h"
#include "render/kernels/ElementReflectionFilter.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/ReflectionFilter.h"
#include "render/kernels/ShadowFilter.h"

void registerLensKernels(KernelRegistry& registry)
{
    registry.add(LensFilter::kernelEntry());
    registry.add(ReflectionFilter::kernelEntry());
    registry.add(ElementColorFilter::kernelEntry());
    registry.add(ElementReflectionFilter::kernelEntry());
    registry.add(ShadowFilter::kernelEntry());
}
