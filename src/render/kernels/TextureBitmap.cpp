#include "render/kernels/TextureBitmap.h"

#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/KernelImage.h"

QImage textureBitmap(const KernelImage& image)
{
    if (image.isNull())
        return {};
    if (!image.kernel())
        return image.bitmap();
    const auto plan = preparePlan(image);
    return plan ? renderReference(*plan) : QImage();
}
