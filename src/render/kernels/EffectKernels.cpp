// The effect catalogue's kernel functions, one family at a time.
#include "render/kernels/BlurEffects.h"
#include "render/kernels/DisplacementEffects.h"
#include "render/kernels/FaceEffects.h"
#include "render/kernels/LensKernels.h"
#include "render/kernels/StylizeEffects.h"

void registerEffectKernels(KernelRegistry& registry)
{
    registerBlurEffectKernels(registry);
    registerDisplacementEffectKernels(registry);
    registerFaceEffectKernels(registry);
    registerStylizeEffectKernels(registry);
}
