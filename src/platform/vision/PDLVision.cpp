// See PDLVision.h.
#include "platform/vision/PDLVision.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/vision/ImageConversions.h"
#include "platform/vision/MultiArray.h"
#include "platform/vision/SegmentationModel.h"

#include <opencv2/imgproc.hpp>

// Runs a segmentation model on a background queue and turns its label map, back on the main queue,
// into a mask image for the delegate. A request has to be built before a photo is segmented; until
// then the photo is only stored. Background and delayed work holds just a weak reference to the
// object, and a counter ties each result to the photo it came from.
PDLVision::PDLVision(std::unique_ptr<SegmentationModel> imageSegmentationModel)
    : imageSegmentationModel_(std::move(imageSegmentationModel)), self_(std::make_shared<PDLVision*>(this))
{
}

PDLVision::~PDLVision() = default;

void PDLVision::buildRequest()
{
    if (!imageSegmentationModel_)
        return;
    auto request = std::make_shared<Request>();
    request->model = imageSegmentationModel_;
    request->imageCropAndScaleOption = 2;
    request_ = request;
    modelLoaded_ = true;
}

void PDLVision::loadModel()
{
    buildRequest();
    if (imageSegmentationModel_)
        return;
    // The delayed call can fire after this object is gone; the weak reference then makes it do
    // nothing.
    std::weak_ptr<PDLVision*> weak = self_;
    platform::Dispatch::mainAfter(1.0, [weak] {
        if (auto self = weak.lock())
            (*self)->buildRequest();
    });
}

void PDLVision::segment(const QImage& image)
{
    originalImage_ = image;
    // Counted even when no request exists, so a result still in flight for the previous photo is
    // dropped.
    const quint64 generation = ++generation_;
    if (!request_)
        return;
    // The shared copy keeps the request and its model alive while the prediction runs, even if
    // this object is destroyed meanwhile.
    std::shared_ptr<Request> request = request_;
    std::weak_ptr<PDLVision*> weak = self_;
    platform::Dispatch::global([request, image, generation, weak] {
        std::optional<MultiArray> labels = request->model->predict(image);
        if (!labels)
            return;
        platform::Dispatch::main([labels = std::move(*labels), generation, weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // A newer photo has been handed over since: this result belongs to
            // an older one and must not become the newer photo's mask.
            if ((*self)->generation_ != generation)
                return;
            (*self)->handleResult(labels);
        });
    });
}

void PDLVision::handleResult(const MultiArray& labels)
{
    const QImage grey = labels.cgImage(0, 255);
    if (grey.isNull())
        return;
    const QImage resized = image_conversions::redrawn(grey, originalImage_.width(), originalImage_.height());
    if (resized.isNull())
        return;
    const QImage subjectsWhite = image_conversions::inverted(resized);
    // The same picture serves as image and mask: white 255 becomes transparent black, 0 stays
    // opaque black, so only alpha tells the two apart.
    const QImage cut = composeCutout(subjectsWhite, subjectsWhite);
    if (cut.isNull())
        return;
    const QImage mask = image_conversions::inverted(cut);
    if (mask.isNull())
        return;
    if (delegate)
        delegate->segmentationComplete(mask);
}

QImage PDLVision::composeCutout(const QImage& image, const QImage& mask) const
{
    if (image.isNull() || mask.isNull())
        return {};
    // Alpha from the mask's luminance, scaled uniformly by the height ratio.
    QImage alpha = mask.convertToFormat(QImage::Format_Grayscale8);
    // One factor serves both axes: heights 3000 and 1500 give 2, and the scaled width may still
    // differ from the image's.
    const double factor = double(image.height()) / double(alpha.height());
    if (factor != 1.0) {
        cv::Mat src(alpha.height(), alpha.width(), CV_8UC1, alpha.bits(), size_t(alpha.bytesPerLine()));
        cv::Mat dst;
        cv::resize(src, dst, cv::Size(), factor, factor, cv::INTER_LANCZOS4);
        QImage scaled(dst.cols, dst.rows, QImage::Format_Grayscale8);
        // Copied row by row because QImage pads its scan lines to four bytes, while the matrix may
        // not.
        for (int y = 0; y < dst.rows; ++y)
            std::copy_n(dst.ptr<uchar>(y), dst.cols, scaled.scanLine(y));
        alpha = scaled;
    }
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    for (int y = 0; y < out.height(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* a = y < alpha.height() ? alpha.constScanLine(y) : nullptr;
        for (int x = 0; x < out.width(); ++x) {
            // Outside the scaled mask the alpha is 0: the image stays.
            const int m = (a && x < alpha.width()) ? a[x] : 0;
            const int keep = 255 - m;
            const QRgb c = p[x];
            // The pixels are premultiplied, so colour and alpha must shrink together. With m = 51,
            // keep is 204 and an opaque 200 becomes 160 with alpha 204.
            p[x] = qRgba(qRed(c) * keep / 255, qGreen(c) * keep / 255, qBlue(c) * keep / 255, qAlpha(c) * keep / 255);
        }
    }
    return out;
}
