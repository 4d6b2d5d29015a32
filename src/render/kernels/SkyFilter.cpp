#include "render/kernels/SkyFilter.h"

#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/SampledPlane.h"

SkyFilter::SkyFilter(const KernelRegistry& library) : KernelFilter(QString::fromLatin1(functionName), library) {}

namespace {

struct SkyPrepared {
    SampledPlane mask;
};

void skyRow(const float* __restrict in, float* __restrict out, int width, int y, const SkyPrepared& p)
{
    const uchar* m = p.mask.rowFor(y);
    const int* cols = p.mask.columns();
    for (int x = 0; x < width; ++x) {
        const float t = 0.5f * float(m[cols[x]]) / 255.f;
        const float a = in[4 * x + 3];
        out[4 * x] = in[4 * x] + (a - in[4 * x]) * t;
        out[4 * x + 1] = in[4 * x + 1] * (1.f - t);
        out[4 * x + 2] = in[4 * x + 2] * (1.f - t);
        out[4 * x + 3] = a;
    }
}

} // namespace

KernelEntry SkyFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect& extent) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 3)
            return nullptr;
        const ArgumentsByName a(args);
        const KernelImage mask = a.image("maskImage");
        const bool visible = a.number("maskVisible") != 0.f;
        if (!a.complete())
            return nullptr;
        SkyPrepared p;
        if (visible && !p.mask.prepare(mask.bitmap(), extent.width(), extent.height(), SampledPlane::Mapping::stretch))
            return nullptr;
        return std::make_unique<PreparedRowKernel<SkyPrepared, skyRow>>(std::move(p), !visible);
    };
    return e;
}
