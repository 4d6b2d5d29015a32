// The classical person segmenter: OpenCV's GrabCut on a reduced copy of the
// photo, seeded by the largest face the cascade finds (the figure is assumed
// to extend from around the face down to the bottom of the picture) or, with
// no face, by the central part of the picture.
#pragma once
#include "platform/vision/SegmentationModel.h"

#include <QMutex>
#include <QRect>

class CascadeFaceDetector;

class GrabCutSegmentationModel final : public SegmentationModel {
public:
    GrabCutSegmentationModel();
    ~GrabCutSegmentationModel() override;

    std::optional<MultiArray> predict(const QImage& image) override;

    // The rectangle GrabCut starts from in a picture of `size` with the given
    // face (an empty rectangle for none).
    static QRect seedRect(const QSize& size, const QRect& face);
    // Longer side of the copy that is segmented, in pixels.
    static constexpr int workingSide = 320;

private:
    QMutex mutex_;
    std::unique_ptr<CascadeFaceDetector> faces_;
};
