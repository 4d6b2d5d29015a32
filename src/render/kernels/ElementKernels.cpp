// Adding a filter to the element family: its file pair in this folder plus
// one line here.
#include "render/kernels/ElementKernels.h"

#include "render/kernels/DiscBlurKernel.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/MotionBlurKernel.h"
#include "render/kernels/ZoomBlurKernel.h"

#include <cmath>

void registerElementKernels(KernelRegistry& registry)
{
    registry.add(discBlur::kernelEntry());
    registry.add(motionBlur::kernelEntry());
    registry.add(zoomBlur::kernelEntry());
}

void sampleTransparentOutside(const FloatImage& in, float x, float y, float out[4])
{
    const float fx = x - 0.5f, fy = y - 0.5f;
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const int x0 = int(x0f), y0 = int(y0f);
    const float ax = fx - x0f, ay = fy - y0f;
    const float wx[2] = {1.f - ax, ax}, wy[2] = {1.f - ay, ay};
    for (int k = 0; k < 4; ++k)
        out[k] = 0.f;
    for (int j = 0; j < 2; ++j) {
        const int yy = y0 + j;
        if (yy < 0 || yy >= in.height() || wy[j] == 0.f)
            continue;
        const float* row = in.row(yy);
        for (int i = 0; i < 2; ++i) {
            const int xx = x0 + i;
            if (xx < 0 || xx >= in.width() || wx[i] == 0.f)
                continue;
            const float w = wx[i] * wy[j];
            for (int k = 0; k < 4; ++k)
                out[k] += w * row[4 * xx + k];
        }
    }
}
