#include "render/kernels/LensKernels.h"

#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LensFilter.h"

void registerLensKernels(KernelRegistry& registry)
{
    registry.add(LensFilter::kernelEntry());
}
