#include "render/kernels/ShadowFilter.h"

#include "render/kernels/BandBlur.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include <algorithm>
#include <cmath>

ShadowFilter::ShadowFilter(const KernelRegistry& library) : KernelFilter(QString::fromLatin1(functionName), library) {}

KernelImage ShadowFilter::outputImage() const
{
    if (inputImage.isNull())
        return {};
    const QRect extent = inputImage.extent();
    // The warp can read anywhere in the element: the whole input.
    auto roi = [extent](int, const QRect&) { return extent; };
    return KernelImage::applied(
        kernel, extent, roi,
        {{QStringLiteral("inputImage"), inputImage},
         {QStringLiteral("ep.shadowOpacity"), ep.shadowOpacity},
         {QStringLiteral("ep.shadowBlur"), ep.shadowBlur},
         {QStringLiteral("ep.shadowWarp"), KernelVector(float(ep.shadowWarp.x()), float(ep.shadowWarp.y()))}});
}

namespace {

float clampf(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// The shadow lies on the ground the element stands on. Its picture covers
// twice the element's size, centred across it, with the element's bottom
// edge (the ground line) along the middle row: the element itself fills the
// upper middle quarter. The warp is where the shadow of the element's top
// centre falls, in fractions of the element's size from its top left, so the
// default (0.5, 1.2) is a short shadow cast forward onto the ground, and a
// warp above 1 in y falls below the element, one below 1 rises behind it.
// Each height over the ground maps linearly between the foot and that tip.
class ShadowKernel : public PreparedKernel {
public:
    ShadowKernel(float opacity, float blurSigma, float tipX, float tipY, int maximumHalf)
        : opacity_(opacity), tipX_(tipX), tipY_(tipY), taps_(blurSigma, maximumHalf)
    {
    }

    int border() const override { return taps_.half(); }

    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>& scratch) const override
    {
        const int W = in.width(), H = in.height();
        // The element's alpha at a point of the element (pixel units, edges
        // at 0 and W, 0 and H); outside the element, none.
        const auto alphaAt = [&](float x, float y) {
            if (!(x >= 0.f && x <= float(W) && y >= 0.f && y <= float(H)))
                return 0.f;
            x = std::clamp(x - 0.5f, 0.f, float(W - 1));
            y = std::clamp(y - 0.5f, 0.f, float(H - 1));
            const int x0 = int(x), yy0 = int(y);
            const int x1 = std::min(x0 + 1, W - 1), yy1 = std::min(yy0 + 1, H - 1);
            const float tx = x - float(x0), ty = y - float(yy0);
            const auto at = [&](int xi, int yi) { return in.row(yi)[4 * xi + 3]; };
            const float top = at(x0, yy0) + (at(x1, yy0) - at(x0, yy0)) * tx;
            const float bottom = at(x0, yy1) + (at(x1, yy1) - at(x0, yy1)) * tx;
            return top + (bottom - top) * ty;
        };
        // How far the tip lies from the ground line, in element pixels; a
        // shadow of less than a pixel's reach is no shadow.
        const float reach = (tipY_ - 1.f) * float(H);
        const float lean = (tipX_ - 0.5f) * float(W);
        // One output pixel spans two element pixels across and two down,
        // which the ground squeezes from 2H / reach rows of the element: read
        // enough of them that thin parts of the element still cast.
        const int across = 2;
        const int down = std::clamp(int(std::ceil(2.f * float(H) / std::max(std::fabs(reach), 1.f))), 2, 32);
        const auto source = [&](int y, float* row) {
            for (int x = 0; x < 4 * W; ++x)
                row[x] = 0.f;
            if (std::fabs(reach) < 1.f)
                return;
            for (int j = 0; j < down; ++j) {
                // Depth of this sub-row under the ground line, element pixels.
                const float depth = 2.f * (float(y) + (float(j) + 0.5f) / float(down)) - float(H);
                const float t = depth / reach; // 0 at the foot, 1 at the tip
                if (t < 0.f || t > 1.f)
                    continue;
                const float sy = float(H) * (1.f - t);
                const float shift = -lean * t - 0.5f * float(W);
                for (int x = 0; x < W; ++x) {
                    float sum = 0.f;
                    for (int i = 0; i < across; ++i)
                        sum += alphaAt(2.f * (float(x) + (float(i) + 0.5f) / float(across)) + shift, sy);
                    row[4 * x + 3] += sum;
                }
            }
            const float scale = 1.f / float(across * down);
            for (int x = 0; x < W; ++x)
                row[4 * x + 3] *= scale;
        };
        blurBand(source, W, H, y0, y1, taps_, out, outStride, scratch);
        for (int y = y0; y < y1; ++y) {
            float* o = out + qsizetype(y - y0) * outStride;
            for (int x = 0; x < W; ++x)
                o[4 * x + 3] = std::min(1.f, o[4 * x + 3]) * opacity_;
        }
    }

private:
    float opacity_, tipX_, tipY_;
    GaussianTaps taps_;
};

} // namespace

KernelEntry ShadowFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::neighbourhood;
    e.maximumBorder = 64;
    e.prepare = [](const KernelArguments& a, const QRect& extent) -> std::unique_ptr<PreparedKernel> {
        if (a.size() != 4 || extent.isEmpty())
            return nullptr;
        const ArgumentsByName named(a);
        const float opacity = named.number("ep.shadowOpacity"), blur = named.number("ep.shadowBlur");
        const KernelVector warp = named.vector("ep.shadowWarp");
        if (!named.complete())
            return nullptr;
        const float sigma = clampf(blur, 0.f, 4.f) * 0.03f * float(std::max(extent.width(), extent.height()));
        // The tip stays inside the shadow's picture: half the element's
        // size beyond each side, from the top to one height under the foot.
        const float tipX = clampf(warp.v[0], -0.5f, 1.5f);
        const float tipY = clampf(warp.v[1], 0.f, 2.f);
        return std::make_unique<ShadowKernel>(clampf(opacity, 0.f, 1.f), sigma, tipX, tipY, 64);
    };
    return e;
}
