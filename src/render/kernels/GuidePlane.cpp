#include "render/kernels/GuidePlane.h"

bool GuidePlane::prepare(const QImage& image)
{
    values_.clear();
    width_ = height_ = 0;
    if (image.isNull())
        return false;
    const QImage grey = image.format() == QImage::Format_Grayscale8 ? image
                                                                     : image.convertToFormat(QImage::Format_Grayscale8);
    width_ = grey.width();
    height_ = grey.height();
    values_.resize(size_t(width_) * size_t(height_));
    for (int y = 0; y < height_; ++y) {
        const uchar* line = grey.constScanLine(y);
        float* out = values_.data() + size_t(y) * size_t(width_);
        for (int x = 0; x < width_; ++x)
            out[x] = float(line[x]) / 255.f;
    }
    return true;
}
