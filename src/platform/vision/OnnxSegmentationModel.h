// A semantic segmentation network in ONNX form run through OpenCV's dnn
// module. The network takes a 3-channel picture (resized to `inputSide`
// square, RGB scaled to 0…1 and normalised with the usual ImageNet mean and
// deviation) and answers either class scores (1 × classes × H × W, the label
// is the best class) or labels (1 × H × W).
#pragma once
#include "platform/vision/SegmentationModel.h"

#include <QMutex>

class OnnxSegmentationModel final : public SegmentationModel {
public:
    ~OnnxSegmentationModel() override;
    // Nothing when the file cannot be read as a network.
    static std::unique_ptr<OnnxSegmentationModel> fromFile(const QString& path, int inputSide = 513);

    std::optional<MultiArray> predict(const QImage& image) override;

private:
    OnnxSegmentationModel();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QMutex mutex_;
};
