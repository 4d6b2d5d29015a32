// Person segmentation: runs the segmentation model on a photo in the
// background, turns its label map into a mask of the photo's size and hands
// it to the delegate on the main thread. The mask is opaque white where the
// model saw background and transparent over every subject; callers use its
// alpha.
#pragma once
#include <QImage>
#include <memory>

class SegmentationModel;
class MultiArray;

class PDLVisionDelegate {
public:
    virtual ~PDLVisionDelegate() = default;
    virtual void segmentationComplete(const QImage& mask) = 0;
};

class PDLVision {
public:
    // The request built by `loadModel`: the model it runs and how the photo
    // is fitted to the model (stretched to fill; nothing cropped).
    struct Request {
        std::shared_ptr<SegmentationModel> model;
        int imageCropAndScaleOption = 2;
    };

    explicit PDLVision(std::unique_ptr<SegmentationModel> imageSegmentationModel);
    ~PDLVision();
    PDLVision(const PDLVision&) = delete;
    PDLVision& operator=(const PDLVision&) = delete;

    // Builds the request. Without a model, one retry runs 1.0 s later on the
    // main queue; after that the service stays unloaded.
    void loadModel();
    // Records the photo and segments it in the background; a result that
    // arrives after a newer photo was handed over is dropped.
    void segment(const QImage& image);
    // Turns a label map into the finished mask and calls the delegate.
    void handleResult(const MultiArray& labels);
    // `image` with its alpha cut by `mask`'s luminance: where the mask is
    // black the image stays, where it is white the result is transparent.
    QImage composeCutout(const QImage& image, const QImage& mask) const;

    bool modelLoaded() const { return modelLoaded_; }
    const std::shared_ptr<Request>& request() const { return request_; }
    const QImage& originalImage() const { return originalImage_; }
    bool hasModel() const { return imageSegmentationModel_ != nullptr; }

    // Not owned; the owner clears it before it goes away.
    PDLVisionDelegate* delegate = nullptr;

private:
    void buildRequest();

    std::shared_ptr<SegmentationModel> imageSegmentationModel_;
    std::shared_ptr<Request> request_;
    QImage originalImage_;
    bool modelLoaded_ = false;
    quint64 generation_ = 0;
    // Shared with queued work so that work finishing after this object is
    // gone finds it expired and does nothing.
    std::shared_ptr<PDLVision*> self_;
};
