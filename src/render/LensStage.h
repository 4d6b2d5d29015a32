// The lens-blur stage of the editor's render (a LensStageBuilder): a new
// lens filter over the current picture with the blur type's mask as its
// depth image, no focus image, the render's draft flag, the live record,
// high quality and the core's mask-visible flag.
#pragma once

#include "render/RenderChain.h"

KernelImage lensRenderStage(const KernelImage& current, const RenderSnapshot& snapshot,
                            const KernelRegistry& library);
