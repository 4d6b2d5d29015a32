// A multi-dimensional array of numbers as a model hands it back: a data type,
// a shape and strides (in elements) over one block of storage. The
// segmentation model's label map is a two-dimensional int32 array in which 0
// means background.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <optional>

struct LabelMaskBytes {
    QByteArray bytes;  // width × height grey bytes, rows top to bottom
    int width = 0;
    int height = 0;
};

class MultiArray {
public:
    enum DataType : int { float64 = 65600, float32 = 65568, int32 = 131104 };

    MultiArray() = default;
    // A zero-filled array with row-major strides.
    MultiArray(QList<qsizetype> shape, DataType type);
    // An array over `storage` with explicit strides (in elements).
    MultiArray(QList<qsizetype> shape, QList<qsizetype> strides, DataType type, QByteArray storage);

    DataType dataType() const { return type_; }
    const QList<qsizetype>& shape() const { return shape_; }
    const QList<qsizetype>& strides() const { return strides_; }
    qsizetype count() const;
    bool isValid() const { return valid_; }

    // Element at a storage offset (in elements), as a double.
    double valueAt(qsizetype offset) const;
    void setValueAt(qsizetype offset, double value);
    // Element of a two-dimensional (row, column) index using the strides.
    double value2D(qsizetype row, qsizetype column) const;
    void setValue2D(qsizetype row, qsizetype column, double value);

    // The grey mask of a label map: 255 where the label is 0 (background), 0
    // elsewhere. The last two dimensions are height and width; elements are
    // read through the strides, so a non-square or non-contiguous array keeps
    // its real layout. Nothing for fewer than two dimensions or bad strides.
    std::optional<LabelMaskBytes> labelMaskBytes() const;
    // The mask as an 8-bit grey image; `min` and `max` take no part in the
    // result but must fit in 32 bits for an int32 array (a programming error).
    QImage cgImage(double min, double max) const;
    QImage image(double min, double max) const { return cgImage(min, max); }

private:
    QList<qsizetype> shape_;
    QList<qsizetype> strides_;
    DataType type_ = int32;
    QByteArray storage_;
    bool valid_ = false;
};
