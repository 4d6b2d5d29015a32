#include "render/kernels/SampledPlane.h"

#include <algorithm>

namespace {

void fillPositions(std::vector<int>& out, int outputSize, int planeSize, SampledPlane::Mapping mapping)
{
    out.resize(size_t(std::max(outputSize, 0)));
    for (int i = 0; i < outputSize; ++i) {
        if (mapping == SampledPlane::Mapping::tile)
            out[size_t(i)] = i % planeSize;
        else
            out[size_t(i)] = std::clamp(int((double(i) + 0.5) * planeSize / outputSize), 0, planeSize - 1);
    }
}

} // namespace

bool SampledPlane::prepare(const QImage& image, int outputWidth, int outputHeight, Mapping mapping)
{
    if (image.isNull()) {
        plane_ = QImage();
        return false;
    }
    plane_ = image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
    fillPositions(columns_, outputWidth, plane_.width(), mapping);
    fillPositions(rows_, outputHeight, plane_.height(), mapping);
    return true;
}
