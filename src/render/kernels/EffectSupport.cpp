#include "render/kernels/EffectSupport.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/FloatImage.h"

#include <cmath>

namespace effects {

void sample(const FloatImage& in, float x, float y, float out[4])
{
    x = clampf(x, 0.f, float(in.width() - 1));
    y = clampf(y, 0.f, float(in.height() - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, in.width() - 1), y1 = std::min(y0 + 1, in.height() - 1);
    Q_ASSERT(x0 >= 0 && x1 < in.width());
    const float fx = x - float(x0), fy = y - float(y0);
    const float *a = in.row(y0) + 4 * x0, *b = in.row(y0) + 4 * x1;
    const float *c = in.row(y1) + 4 * x0, *d = in.row(y1) + 4 * x1;
    for (int k = 0; k < 4; ++k) {
        const float top = a[k] + (b[k] - a[k]) * fx, bottom = c[k] + (d[k] - c[k]) * fx;
        out[k] = top + (bottom - top) * fy;
    }
}

bool decodeLinearTexels(const QImage& image, int& width, int& height, std::vector<float>& texels)
{
    texels.clear();
    if (image.isNull())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    width = argb.width();
    height = argb.height();
    texels.resize(size_t(width) * size_t(height) * 4);
    const auto& decode = colour::decodeTable();
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        float* t = texels.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            t[4 * x] = decode[size_t(qRed(line[x]))];
            t[4 * x + 1] = decode[size_t(qGreen(line[x]))];
            t[4 * x + 2] = decode[size_t(qBlue(line[x]))];
            t[4 * x + 3] = float(qAlpha(line[x])) / 255.f;
        }
    }
    return true;
}

bool Texture::prepare(const QImage& image)
{
    return decodeLinearTexels(image, width_, height_, texels_);
}

void Texture::sample(float u, float v, bool tile, float out[4]) const
{
    float x = u * float(width_) - 0.5f, y = v * float(height_) - 0.5f;
    if (!std::isfinite(x) || !std::isfinite(y))
        x = y = 0.f;
    int x0, x1, y0, y1;
    float fx, fy;
    if (tile) {
        const float flx = std::floor(x), fly = std::floor(y);
        fx = x - flx;
        fy = y - fly;
        x0 = int(std::fmod(flx, float(width_)));
        y0 = int(std::fmod(fly, float(height_)));
        x0 = (x0 + width_) % width_;
        y0 = (y0 + height_) % height_;
        x1 = (x0 + 1) % width_;
        y1 = (y0 + 1) % height_;
    } else {
        x = clampf(x, 0.f, float(width_ - 1));
        y = clampf(y, 0.f, float(height_ - 1));
        x0 = int(x);
        y0 = int(y);
        fx = x - float(x0);
        fy = y - float(y0);
        x1 = std::min(x0 + 1, width_ - 1);
        y1 = std::min(y0 + 1, height_ - 1);
    }
    const float* a = texels_.data() + (size_t(y0) * width_ + x0) * 4;
    const float* b = texels_.data() + (size_t(y0) * width_ + x1) * 4;
    const float* c = texels_.data() + (size_t(y1) * width_ + x0) * 4;
    const float* d = texels_.data() + (size_t(y1) * width_ + x1) * 4;
    for (int k = 0; k < 4; ++k) {
        const float top = a[k] + (b[k] - a[k]) * fx, bottom = c[k] + (d[k] - c[k]) * fx;
        out[k] = top + (bottom - top) * fy;
    }
}

} // namespace effects
