// A one-channel 8-bit picture (a guide or texture) read by a kernel, with
// the per-column and per-row sample positions for one output extent worked
// out in the prepare step. Guides are sampled in coordinates normalised to
// their own extent, so a 70-pixel thumbnail and a full render read the same
// places; textures are tiled at their own pixel size.
#pragma once

#include <QImage>

#include <vector>

class SampledPlane {
public:
    enum class Mapping { stretch, tile };

    SampledPlane() = default;
    // `image` reduced to its luminance; false when it is null.
    bool prepare(const QImage& image, int outputWidth, int outputHeight, Mapping mapping);
    bool isNull() const { return plane_.isNull(); }

    // The row of the plane that output row `y` reads.
    const uchar* rowFor(int y) const { return plane_.constScanLine(rows_[size_t(y)]); }
    // The column of that row that output column `x` reads.
    const int* columns() const { return columns_.data(); }

private:
    QImage plane_;
    std::vector<int> columns_;
    std::vector<int> rows_;
};
