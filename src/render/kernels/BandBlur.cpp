/*
 * Blurs four-channel float rows with a Gaussian, one horizontal band of the picture at a time. The
 * taps are computed once, then blurBand pulls source rows through a callback, blurs each across
 * into scratch memory and sums those rows downwards into the output. A band also reads the rows
 * its taps reach above and below it, so neighbouring bands can be computed separately and still
 * join without a seam.
 */
#include "render/kernels/BandBlur.h"

#include <algorithm>
#include <cmath>

GaussianTaps::GaussianTaps(float sigma, int maximumHalf) : weights_{1.f}
{
    // Written as a negated comparison so that NaN is caught too. The single weight of 1 then
    // stays, and the blur copies its input.
    if (!(sigma > 0.f) || !std::isfinite(sigma))
        return;
    // Reaches about three sigma each way: sigma 2 gives a half width of 6, or 13 taps.
    half_ = std::clamp(int(std::ceil(3.f * sigma - 0.5f)), 0, std::max(0, maximumHalf));
    if (half_ == 0)
        return;
    weights_.assign(size_t(2 * half_ + 1), 0.f);
    double sum = 0;
    for (int i = -half_; i <= half_; ++i) {
        const double w = std::exp(-0.5 * double(i * i) / (double(sigma) * sigma));
        weights_[size_t(i + half_)] = float(w);
        sum += w;
    }
    // Dividing by the sum makes the weights add up to 1, so flat areas keep their brightness even
    // when maximumHalf cuts the curve short.
    for (float& w : weights_)
        w = float(w / sum);
}

void blurBand(const std::function<void(int, float*)>& source, int width, int height, int y0, int y1,
              const GaussianTaps& taps, float* out, qsizetype outStride, std::vector<float>& scratch)
{
    const int h = taps.half();
    // Rows 32 to 47 with a half width of 6 need source rows 26 to 53.
    const int first = std::max(0, y0 - h), last = std::min(height, y1 + h);
    const qsizetype rowFloats = qsizetype(width) * 4;
    // Source rows, then their horizontal blur, side by side in the scratch.
    scratch.resize(size_t(rowFloats) * size_t(last - first) + size_t(rowFloats));
    // One extra row at the end of the scratch holds the unblurred source line, apart from the
    // blurred rows.
    float* line = scratch.data() + qsizetype(last - first) * rowFloats;
    const float* w = taps.weights();
    for (int y = first; y < last; ++y) {
        source(y, line);
        float* dst = scratch.data() + qsizetype(y - first) * rowFloats;
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int i = -h; i <= h; ++i) {
                // Beyond the left and right edges the outermost pixel is repeated.
                const float* s = line + 4 * std::clamp(x + i, 0, width - 1);
                for (int k = 0; k < 4; ++k)
                    acc[k] += w[i + h] * s[k];
            }
            std::copy(acc, acc + 4, dst + 4 * x);
        }
    }
    for (int y = y0; y < y1; ++y) {
        float* dst = out + qsizetype(y - y0) * outStride;
        std::fill(dst, dst + rowFloats, 0.f);
        for (int i = -h; i <= h; ++i) {
            // The clamp takes effect only at the picture's top and bottom, where the edge row is
            // repeated; elsewhere the scratch already covers the full reach.
            const float* s = scratch.data() + qsizetype(std::clamp(y + i, first, last - 1) - first) * rowFloats;
            const float wi = w[i + h];
            for (qsizetype j = 0; j < rowFloats; ++j)
                dst[j] += wi * s[j];
        }
    }
}
