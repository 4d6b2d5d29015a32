#include "render/kernels/FloatImage.h"

#include <algorithm>
#include <cstdlib>
#include <new>

void FloatImage::AlignedFree::operator()(float* p) const { std::free(p); }

void FloatImage::resize(int width, int height)
{
    width_ = width;
    height_ = height;
    // Rows padded to 64 bytes (16 floats) so every row starts on a cache line.
    stride_ = (qsizetype(width) * 4 + 15) / 16 * 16;
    const std::size_t needed = std::size_t(stride_) * std::size_t(height);
    if (needed <= capacity_)
        return;
    void* p = std::aligned_alloc(64, std::max<std::size_t>(64, needed * sizeof(float)));
    if (!p)
        throw std::bad_alloc();
    data_.reset(static_cast<float*>(p));
    capacity_ = needed;
}
