// A float32 RGBA picture (premultiplied, linear light) with 64-byte aligned
// rows: the working buffer of the render executor. Growing reallocates;
// shrinking keeps the allocation, so a buffer is reused between renders.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>

class FloatImage {
public:
    FloatImage() = default;
    FloatImage(int width, int height) { resize(width, height); }

    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // Distance between rows, in floats.
    qsizetype stride() const { return stride_; }
    // Row `y`, which must be one of the picture's rows: kernels read and
    // write through the pointer without further checks.
    float* row(int y)
    {
        Q_ASSERT(y >= 0 && y < height_);
        return data_.get() + qsizetype(y) * stride_;
    }
    const float* row(int y) const
    {
        Q_ASSERT(y >= 0 && y < height_);
        return data_.get() + qsizetype(y) * stride_;
    }
    // Bytes held, for memory accounting.
    std::size_t capacityBytes() const { return capacity_ * sizeof(float); }

private:
    struct AlignedFree {
        void operator()(float* p) const;
    };
    std::unique_ptr<float[], AlignedFree> data_;
    std::size_t capacity_ = 0;
    int width_ = 0;
    int height_ = 0;
    qsizetype stride_ = 0;
};
