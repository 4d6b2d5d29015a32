// A one-channel guide picture (a mask, depth map or texture luminance) as
// floats in [0, 1], sampled bilinearly at coordinates normalised to its
// own size (0 to 1 across), clamped at the edges. Kernels build one in
// their prepare step and only read it while rows run.
#pragma once

#include <QImage>

#include <memory>
#include <vector>

class GuidePlane {
public:
    GuidePlane() = default;
    // `image` reduced to its luminance; false (and an empty plane) when
    // null. The values of the last few images are shared between planes.
    bool prepare(const QImage& image);
    bool isNull() const { return data_ == nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Bilinear sample at (u, v) in [0, 1] x [0, 1] (edges clamped).
    float sample(float u, float v) const
    {
        float x = u * float(width_) - 0.5f, y = v * float(height_) - 0.5f;
        x = x < 0.f ? 0.f : (x > float(width_ - 1) ? float(width_ - 1) : x);
        y = y < 0.f ? 0.f : (y > float(height_ - 1) ? float(height_ - 1) : y);
        // NaN coordinates fall through both comparisons; send them to 0.
        if (!(x >= 0.f))
            x = 0.f;
        if (!(y >= 0.f))
            y = 0.f;
        const int x0 = int(x), y0 = int(y);
        const int x1 = x0 + 1 < width_ ? x0 + 1 : x0, y1 = y0 + 1 < height_ ? y0 + 1 : y0;
        Q_ASSERT(x0 >= 0 && x1 < width_ && y0 >= 0 && y1 < height_);
        const float fx = x - float(x0), fy = y - float(y0);
        const float* r0 = data_ + size_t(y0) * size_t(width_);
        const float* r1 = data_ + size_t(y1) * size_t(width_);
        const float top = r0[x0] + (r0[x1] - r0[x0]) * fx;
        const float bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
        return top + (bottom - top) * fy;
    }

private:
    std::shared_ptr<const std::vector<float>> values_;
    const float* data_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
