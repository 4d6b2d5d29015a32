// See OnnxSegmentationModel.h.
#include "platform/vision/OnnxSegmentationModel.h"

#include <QImage>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

// Loads an ONNX network and turns a picture into a map of class labels. `fromFile` hands out a
// model only once its network has loaded, so `predict` can count on a usable net and a positive
// input side. `predict` normalises the picture, runs the net under the mutex and reduces either
// output layout to an int32 array; OpenCV exceptions end as an empty result.
struct OnnxSegmentationModel::Impl {
    cv::dnn::Net net;
    int inputSide = 513;
};

OnnxSegmentationModel::OnnxSegmentationModel() : impl_(std::make_unique<Impl>()) {}
OnnxSegmentationModel::~OnnxSegmentationModel() = default;

std::unique_ptr<OnnxSegmentationModel> OnnxSegmentationModel::fromFile(const QString& path, int inputSide)
{
    std::unique_ptr<OnnxSegmentationModel> model(new OnnxSegmentationModel);
    try {
        model->impl_->net = cv::dnn::readNetFromONNX(path.toStdString());
    } catch (const cv::Exception&) {
        return nullptr;
    }
    if (model->impl_->net.empty() || inputSide <= 0)
        return nullptr;
    model->impl_->inputSide = inputSide;
    return model;
}

std::optional<MultiArray> OnnxSegmentationModel::predict(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const int side = impl_->inputSide;
    // The photo is stretched to the input size: nothing is cropped.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888)
                           .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The matrix borrows the QImage's pixels, so `rgb` must outlive it; convertTo then writes to
    // separate memory.
    cv::Mat src(side, side, CV_8UC3, const_cast<uchar*>(rgb.constBits()), size_t(rgb.bytesPerLine()));
    cv::Mat f;
    src.convertTo(f, CV_32FC3, 1.0 / 255.0);
    // The constants are in R, G, B order, matching Format_RGB888; blobFromImage does not swap
    // channels by default.
    cv::subtract(f, cv::Scalar(0.485, 0.456, 0.406), f);
    cv::divide(f, cv::Scalar(0.229, 0.224, 0.225), f);
    // setInput and forward work on the one shared net and must not interleave between callers. The
    // lock lasts until return, so reading `out` is covered too.
    QMutexLocker lock(&mutex_);
    cv::Mat out;
    try {
        impl_->net.setInput(cv::dnn::blobFromImage(f));
        out = impl_->net.forward();
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    if (out.dims == 4 && out.size[0] == 1) {
        const int classes = out.size[1], h = out.size[2], w = out.size[3];
        MultiArray labels({h, w}, MultiArray::int32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int best = 0;
                float bestScore = out.ptr<float>(0, 0, y)[x];
                for (int c = 1; c < classes; ++c) {
                    const float s = out.ptr<float>(0, c, y)[x];
                    // A strict comparison lets the lower class win a tie: scores 0.2, 0.7, 0.7
                    // give label 1, and all equal scores give 0.
                    if (s > bestScore) {
                        bestScore = s;
                        best = c;
                    }
                }
                labels.setValue2D(y, x, best);
            }
        return labels;
    }
    if (out.dims == 3 && out.size[0] == 1) {
        const int h = out.size[1], w = out.size[2];
        cv::Mat asInt;
        // Dropping the leading 1 leaves an h × w matrix. The conversion lets the network answer in
        // another number type, such as 64-bit integers or floats.
        out.reshape(1, h).convertTo(asInt, CV_32S);
        MultiArray labels({h, w}, MultiArray::int32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                labels.setValue2D(y, x, asInt.at<int>(y, x));
        return labels;
    }
    return std::nullopt;
}
