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

class ShadowKernel : public PreparedKernel {
public:
    ShadowKernel(float opacity, float blurSigma, float lean, float height, int maximumHalf)
        : opacity_(opacity), lean_(lean), height_(height), taps_(blurSigma, maximumHalf)
    {
    }

    int border() const override { return taps_.half(); }

    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>& scratch) const override
    {
        const int W = in.width(), H = in.height();
        // The element's alpha read through the warp; outside the element, none.
        const auto alphaAt = [&](float x, float y) {
            // Pixels cover [x - 0.5, x + 0.5]: inside the element, read it
            // (edges clamped); outside, there is no element.
            if (!(x >= -0.5f && x <= float(W) - 0.5f && y >= -0.5f && y <= float(H) - 0.5f))
                return 0.f;
            x = std::clamp(x, 0.f, float(W - 1));
            y = std::clamp(y, 0.f, float(H - 1));
            const int x0 = int(x), yy0 = int(y);
            const int x1 = std::min(x0 + 1, W - 1), yy1 = std::min(yy0 + 1, H - 1);
            const float tx = x - float(x0), ty = y - float(yy0);
            const auto at = [&](int xi, int yi) { return in.row(yi)[4 * xi + 3]; };
            const float top = at(x0, yy0) + (at(x1, yy0) - at(x0, yy0)) * tx;
            const float bottom = at(x0, yy1) + (at(x1, yy1) - at(x0, yy1)) * tx;
            return top + (bottom - top) * ty;
        };
        const auto source = [&](int y, float* row) {
            const float above = float(H) - (float(y) + 0.5f); // height over the bottom edge
            const float sy = float(H) - above / height_ - 0.5f;
            const float shift = lean_ * above;
            for (int x = 0; x < W; ++x) {
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0.f;
                row[4 * x + 3] = alphaAt(float(x) + shift, sy);
            }
        };
        blurBand(source, W, H, y0, y1, taps_, out, outStride, scratch);
        for (int y = y0; y < y1; ++y) {
            float* o = out + qsizetype(y - y0) * outStride;
            for (int x = 0; x < W; ++x)
                o[4 * x + 3] = std::min(1.f, o[4 * x + 3]) * opacity_;
        }
    }

private:
    float opacity_, lean_, height_;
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
        const KernelVector warp = a[3].vector();
        const float sigma =
            clampf(a[2].number(), 0.f, 4.f) * 0.03f * float(std::max(extent.width(), extent.height()));
        const float lean = (clampf(warp.v[0], -4.f, 5.f) - 0.5f) * 2.f;
        const float height = clampf(warp.v[1], 0.05f, 20.f);
        return std::make_unique<ShadowKernel>(clampf(a[1].number(), 0.f, 1.f), sigma, lean, height, 64);
    };
    return e;
}
