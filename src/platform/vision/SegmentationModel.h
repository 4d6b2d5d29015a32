// The segmentation model interface: a photo in, a two-dimensional int32
// label map out (height × width, 0 = background, any other value a
// recognised class). `DeepLabV3` picks the model in force: an ONNX network
// when one is configured (the "segmentation_model" setting names its file,
// or the resource "DeepLabV3.onnx" is present), else the classical segmenter
// that needs no weights.
#pragma once
#include "platform/vision/MultiArray.h"

#include <QString>
#include <memory>
#include <optional>

class QImage;

class SegmentationModel {
public:
    virtual ~SegmentationModel() = default;
    // The label map for `image`, or nothing on failure. May be called from
    // a background thread; implementations serialise themselves.
    virtual std::optional<MultiArray> predict(const QImage& image) = 0;
};

namespace DeepLabV3 {

// The model in force, or nothing when a configured network cannot be loaded.
std::unique_ptr<SegmentationModel> load();
// The label the classical segmenter gives its subject (a person).
inline constexpr int personLabel = 15;

} // namespace DeepLabV3
