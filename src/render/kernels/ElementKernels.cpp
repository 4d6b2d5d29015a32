// Adding a filter to the element family: its file pair in this folder plus
// one line here.
#include "render/kernels/ElementKernels.h"

#include "render/kernels/DiscBlurKernel.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/ZoomBlurKernel.h"

void registerElementKernels(KernelRegistry& registry)
{
    registry.add(discBlur::kernelEntry());
    registry.add(zoomBlur::kernelEntry());
}
