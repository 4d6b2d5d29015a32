// See MultiArray.h.
#include "platform/vision/MultiArray.h"

#include <cmath>
#include <cstring>

namespace {

// Stores numbers of one of three types in a byte block and finds them through strides counted in
// elements. The constructors decide validity once; the element accessors check neither that nor
// their indexes, so callers must test `isValid` and stay within the shape. `cgImage` builds on
// `labelMaskBytes`, which reads each label through `value2D`.
int elementSize(MultiArray::DataType type)
{
    switch (type) {
    case MultiArray::float64: return 8;
    case MultiArray::float32: return 4;
    case MultiArray::int32: return 4;
    }
    return 0;
}

} // namespace

// Strides are built from the last dimension backwards: shape {2, 3, 4} gives {12, 4, 1}. An empty
// shape or a zero dimension leaves the array invalid and without storage.
MultiArray::MultiArray(QList<qsizetype> shape, DataType type)
    : shape_(std::move(shape)), type_(type)
{
    strides_.resize(shape_.size());
    qsizetype stride = 1;
    for (qsizetype i = shape_.size() - 1; i >= 0; --i) {
        strides_[i] = stride;
        stride *= shape_[i];
    }
    const qsizetype n = count();
    if (n <= 0 || elementSize(type_) == 0)
        return;
    storage_ = QByteArray(n * elementSize(type_), '\0');
    valid_ = true;
}

MultiArray::MultiArray(QList<qsizetype> shape, QList<qsizetype> strides, DataType type, QByteArray storage)
    : shape_(std::move(shape)), strides_(std::move(strides)), type_(type), storage_(std::move(storage))
{
    if (shape_.size() != strides_.size() || shape_.isEmpty() || elementSize(type_) == 0)
        return;
    // The furthest element reached must lie inside the storage.
    qsizetype last = 0;
    // Shape {2, 3} with strides {4, 1} reaches element 1 × 4 + 2 × 1 = 6, so it needs 7 elements
    // (28 bytes as int32) although it counts only 6. A zero stride is allowed and repeats
    // elements.
    for (qsizetype i = 0; i < shape_.size(); ++i) {
        if (shape_[i] <= 0 || strides_[i] < 0)
            return;
        last += (shape_[i] - 1) * strides_[i];
    }
    valid_ = (last + 1) * elementSize(type_) <= storage_.size();
}

qsizetype MultiArray::count() const
{
    // Without this the empty product would report one element.
    if (shape_.isEmpty())
        return 0;
    qsizetype n = 1;
    for (qsizetype d : shape_)
        n *= d;
    return n;
}

double MultiArray::valueAt(qsizetype offset) const
{
    // memcpy avoids any alignment demand on the byte storage. The offset is not checked against
    // its size.
    const char* p = storage_.constData() + offset * elementSize(type_);
    switch (type_) {
    case float64: { double v; std::memcpy(&v, p, 8); return v; }
    case float32: { float v; std::memcpy(&v, p, 4); return v; }
    case int32: { qint32 v; std::memcpy(&v, p, 4); return v; }
    }
    return 0;
}

void MultiArray::setValueAt(qsizetype offset, double value)
{
    // data() detaches storage shared with a copied array, so the copy keeps its values.
    char* p = storage_.data() + offset * elementSize(type_);
    switch (type_) {
    case float64: std::memcpy(p, &value, 8); break;
    case float32: { const float v = float(value); std::memcpy(p, &v, 4); break; }
    // The cast drops the fraction: 2.9 is stored as 2.
    case int32: { const qint32 v = qint32(value); std::memcpy(p, &v, 4); break; }
    }
}

double MultiArray::value2D(qsizetype row, qsizetype column) const
{
    // Needs at least two dimensions, since n - 2 indexes the strides.
    const qsizetype n = shape_.size();
    return valueAt(row * strides_[n - 2] + column * strides_[n - 1]);
}

void MultiArray::setValue2D(qsizetype row, qsizetype column, double value)
{
    const qsizetype n = shape_.size();
    setValueAt(row * strides_[n - 2] + column * strides_[n - 1], value);
}

std::optional<LabelMaskBytes> MultiArray::labelMaskBytes() const
{
    const qsizetype n = shape_.size();
    if (!valid_ || n < 2)
        return std::nullopt;
    const qsizetype height = shape_[n - 2];
    const qsizetype width = shape_[n - 1];
    // Both sides then fit the int fields of the result.
    if (width > 65535 || height > 65535)
        return std::nullopt;
    LabelMaskBytes out;
    out.width = int(width);
    out.height = int(height);
    out.bytes = QByteArray(width * height, char(255));
    uchar* d = reinterpret_cast<uchar*>(out.bytes.data());
    // Leading dimensions (a batch of one) are read at index 0.
    for (qsizetype y = 0; y < height; ++y)
        for (qsizetype x = 0; x < width; ++x)
            // Floating-point labels count as background when exactly zero.
            d[y * width + x] = value2D(y, x) == 0 ? 255 : 0;
    return out;
}

QImage MultiArray::cgImage(double min, double max) const
{
    if (type_ == int32) {
        // The bounds are open and one beyond the int32 range because a cast truncates:
        // 2147483647.9 still fits.
        const auto fits = [](double v) { return std::isfinite(v) && v > -2147483649.0 && v < 2147483648.0; };
        if (!fits(min) || !fits(max))
            qFatal("MultiArray: min and max must fit in 32-bit integers");
    }
    const auto mask = labelMaskBytes();
    if (!mask)
        return {};
    QImage grey(mask->width, mask->height, QImage::Format_Grayscale8);
    if (grey.isNull())
        return {};
    // Mask rows are packed but image rows are padded to 4 bytes, so a mask 5 wide cannot be copied
    // in one block.
    for (int y = 0; y < mask->height; ++y)
        std::memcpy(grey.scanLine(y), mask->bytes.constData() + qsizetype(y) * mask->width, size_t(mask->width));
    return grey;
}
