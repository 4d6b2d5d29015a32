/*
 * Builds a fresh LensFilter from the snapshot on each call, so calls share no filter state, and
 * passes the record on exactly as it stands.
 */
#include "render/LensStage.h"

#include "render/kernels/LensFilter.h"

KernelImage lensRenderStage(const KernelImage& current, const RenderSnapshot& snapshot, const KernelRegistry& library)
{
    LensFilter lens(library);
    lens.inputImage = current;
    lens.depthImage = KernelImage::fromImage(snapshot.blurMaskImage);
    lens.hasFocusImage = false;
    lens.draftMode = snapshot.draft;
    lens.ip = snapshot.ip;
    lens.renderQuality = RenderQuality::high;
    lens.maskVisible = snapshot.maskVisible;
    return lens.outputImage();
}
