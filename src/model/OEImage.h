// The base photo of the editing session together with what belongs to it
// alone: the stock mask images the lens blur and masking tools start from,
// the mask kind in use, the photo's live image properties and its face
// detector. Shared by reference (std::shared_ptr) between the editor and the
// render core; `ip` is the one live `OEImageProperties` of the base photo.
#pragma once

#include "model/BlurMaskType.h"
#include "platform/vision/PDLFaceDetector2.h"

#include <QImage>
#include <QSize>
#include <QSizeF>

#include <memory>

struct OEImageProperties;

// Told about changes of the base photo; the editor implements it.
class OEImageDelegate {
public:
    virtual ~OEImageDelegate() = default;
};

class OEImage : public PDLFaceDetector2Delegate {
public:
    // Photos larger than this many points on a side are reduced on creation.
    static constexpr int maximumPhotoSide = 8000;

    explicit OEImage(const QImage& photo);
    ~OEImage() override;
    OEImage(const OEImage&) = delete;
    OEImage& operator=(const OEImage&) = delete;

    // The size a photo of `size` points gets: unchanged up to `maximumSide` on
    // both sides, else scaled by one factor so that the larger side fits.
    static QSize reducedSize(QSize size, int maximumSide = maximumPhotoSide);
    // The photo redrawn at `reducedSize` with smooth interpolation, or the
    // photo itself when no reduction is needed.
    static QImage reducedPhoto(const QImage& photo, int maximumSide = maximumPhotoSide);

    void faceDetectionFinished() override;

    // Absent images are null images. `depthImage` starts as the very image
    // of `radialImage` (the same shared pixel data).
    QImage originalImage;
    QImage radialImage;
    QImage linearImage;
    QImage gradientImage;
    QImage edgeImage;
    QImage depthImage;
    QImage matteImage;
    QImage focusImage;
    double horizon = 0.5;
    QImage eyesMask;
    QImage radialImagePreview;
    QImage radialInvertImage;
    QImage edgeImageInvert;
    BlurMaskType activeMaskType = BlurMaskType::linear;
    // Nominal size of the base photo, whatever its real size.
    QSizeF originalSize = QSizeF(4032, 3024);
    std::shared_ptr<OEImageProperties> ip;
    std::unique_ptr<PDLFaceDetector2> pdlFaceDetector2;
    OEImageDelegate* delegate = nullptr;
};
