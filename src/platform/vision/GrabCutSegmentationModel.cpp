// See GrabCutSegmentationModel.h.
#include "platform/vision/GrabCutSegmentationModel.h"

#include "platform/vision/CascadeFaceDetector.h"

#include <QImage>
#include <algorithm>
#include <opencv2/imgproc.hpp>

GrabCutSegmentationModel::GrabCutSegmentationModel() : faces_(std::make_unique<CascadeFaceDetector>()) {}

GrabCutSegmentationModel::~GrabCutSegmentationModel() = default;

// GrabCut takes everything outside this rectangle as certain background, so the result must be
// non-empty and leave a border.
QRect GrabCutSegmentationModel::seedRect(const QSize& size, const QRect& face)
{
    const QRect whole(QPoint(0, 0), size);
    if (face.isEmpty()) {
        // No face: the subject is assumed to stand in the middle, clear of a
        // 6 % border.
        const int mx = std::max(1, size.width() * 6 / 100);
        // The minimum of 1 keeps a border on tiny pictures, where 8 × 6 / 100 rounds down to 0. At
        // 320×240 the margins are 19 and 14.
        const int my = std::max(1, size.height() * 6 / 100);
        return whole.adjusted(mx, my, -mx, -my);
    }
    // Head and shoulders widen to about three and a half face widths; the
    // figure runs from above the head to the bottom of the picture.
    const int left = face.center().x() - face.width() * 7 / 4;
    // A face 40 wide starting at x = 100 has its centre at 119 and reaches 70 to each side, so the
    // seed runs from 49 to 189 before clipping.
    const int right = face.center().x() + face.width() * 7 / 4;
    const int top = face.top() - face.height() / 2;
    QRect seed(QPoint(left, top), QPoint(right, size.height() - 1));
    // Clipping leaves at least one pixel of background on each side. If nothing remains, the whole
    // picture less that border is used.
    seed = seed.intersected(whole.adjusted(1, 1, -1, -1));
    return seed.isEmpty() ? whole.adjusted(1, 1, -1, -1) : seed;
}

std::optional<MultiArray> GrabCutSegmentationModel::predict(const QImage& image)
{
    if (image.isNull() || image.width() < 8 || image.height() < 8)
        return std::nullopt;
    // The cap at 1.0 means a photo is never enlarged. 4000×3000 gives 0.08 and a 320×240 copy; a
    // very thin picture is held at 8 pixels on its short side, which alters its proportions.
    const double factor = std::min(1.0, double(workingSide) / std::max(image.width(), image.height()));
    const QSize small(std::max(8, int(image.width() * factor + 0.5)), std::max(8, int(image.height() * factor + 0.5)));
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888)
                           .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (rgb.isNull())
        return std::nullopt;

    QMutexLocker lock(&mutex_);
    // Detection runs on the reduced copy, so the face, the seed and the mask share one coordinate
    // system. The detector takes its own lock inside this one.
    const QList<DetectedFace> found = faces_->detect(rgb);
    const QRect seed = seedRect(small, found.isEmpty() ? QRect() : found.first().box);

    cv::Mat src(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()), size_t(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(src, bgr, cv::COLOR_RGB2BGR);
    // The fill is only a starting state: in rectangle mode GrabCut sets the mask itself from the
    // seed.
    cv::Mat mask(bgr.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
    cv::Mat bgModel, fgModel;
    try {
        cv::grabCut(bgr, mask, cv::Rect(seed.x(), seed.y(), seed.width(), seed.height()), bgModel, fgModel, 5,
                    cv::GC_INIT_WITH_RECT);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    MultiArray labels({small.height(), small.width()}, MultiArray::int32);
    // Labels have the size of the reduced copy, not of the photo, and are indexed row first. Only
    // certain and probable foreground is written, so the array's starting value has to stand for
    // background.
    for (int y = 0; y < mask.rows; ++y) {
        const uchar* m = mask.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x)
            if (m[x] == cv::GC_FGD || m[x] == cv::GC_PR_FGD)
                labels.setValue2D(y, x, DeepLabV3::personLabel);
    }
    return labels;
}
