// See CameraSourceQt.h.
#include "platform/media/CameraSourceQt.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"

#include <QCamera>
#include <QCameraFormat>
#include <QHash>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace platform::media {

namespace {

// Drives real cameras through Qt Multimedia. CameraSourceQt hands out one device object per device
// id; each device owns its QCamera, which a session borrows in addInput and keeps alive by holding
// the device. Frames go from the camera through the video sink to frameArrived and then, by way of
// the main queue, to the preview handler. Stills are matched to their completions by capture id. A
// session needs its preset before the input, and an input, an output and a start before it can
// take a still. Callbacks are tied to a context object that dies first with the session.
class CameraDeviceQt final : public CameraDevice {
public:
    explicit CameraDeviceQt(const QCameraDevice& device) : device_(device) {}

    const QCameraDevice& qtDevice() const { return device_; }
    // The device's camera, made on first use; it lives as long as the device.
    QCamera* camera() const
    {
        // Members that need the camera's abilities or change its settings come through here, also
        // const ones such as hasFlash(), hence the mutable pointer. flashMode(),
        // focusPointOfInterest() and videoZoomFactor() read camera_ directly and answer with a
        // default while it is null.
        if (!camera_)
            camera_ = std::make_unique<QCamera>(device_);
        return camera_.get();
    }

    QString uniqueID() const override { return QString::fromUtf8(device_.id()); }
    QString localizedName() const override { return device_.description(); }
    CameraPosition position() const override { return CameraSourceQt::positionFor(device_.position()); }
    // Every Qt device reports this type, so a search for builtInDualCamera finds nothing in this
    // source.
    CameraDeviceType deviceType() const override { return CameraDeviceType::builtInWideAngleCamera; }
    bool hasFlash() const override { return camera()->isFlashModeSupported(QCamera::FlashOn); }
    bool isFocusPointOfInterestSupported() const override
    {
        return camera()->supportedFeatures().testFlag(
            QCamera::Feature::CustomFocusPoint);
    }
    bool isFocusModeSupported(CameraFocusMode mode) const override
    {
        return camera()->isFocusModeSupported(qtFocusMode(mode));
    }

    // Qt's cameras take their settings at any time.
    bool lockForConfiguration(QString* error = nullptr) override
    {
        if (camera()->error() != QCamera::NoError) {
            if (error)
                *error = camera()->errorString();
            return false;
        }
        return true;
    }
    void unlockForConfiguration() override {}

    CameraFlashMode flashMode() const override
    {
        // Only FlashOn reads as on; any other Qt mode, automatic flash included, reads as off.
        return camera_ && camera_->flashMode() == QCamera::FlashOn ? CameraFlashMode::on : CameraFlashMode::off;
    }
    void setFlashMode(CameraFlashMode mode) override
    {
        camera()->setFlashMode(mode == CameraFlashMode::on ? QCamera::FlashOn : QCamera::FlashOff);
    }
    QPointF focusPointOfInterest() const override
    {
        return camera_ ? camera_->customFocusPoint() : QPointF(0.5, 0.5);
    }
    void setFocusPointOfInterest(const QPointF& point) override { camera()->setCustomFocusPoint(point); }
    CameraFocusMode focusMode() const override { return focusMode_; }
    void setFocusMode(CameraFocusMode mode) override
    {
        // The mode is remembered even if the camera does not support it, so focusMode() returns
        // the last one asked for.
        focusMode_ = mode;
        if (camera()->isFocusModeSupported(qtFocusMode(mode)))
            camera()->setFocusMode(qtFocusMode(mode));
    }
    double videoZoomFactor() const override { return camera_ ? camera_->zoomFactor() : 1.0; }
    void setVideoZoomFactor(double factor) override
    {
        QCamera* c = camera();
        // std::clamp needs a lower bound that does not exceed the upper one. Taking the larger of
        // the two limits keeps that true even if a camera reports a maximum below its minimum; the
        // factor then becomes the minimum.
        const double top = std::max<double>(c->minimumZoomFactor(), c->maximumZoomFactor());
        c->setZoomFactor(float(std::clamp<double>(factor, c->minimumZoomFactor(), top)));
    }

private:
    // autoFocus and continuousAutoFocus both become FocusModeAuto. They could not be told apart
    // when read back from the camera, which is why focusMode_ keeps the requested mode, and
    // isFocusModeSupported gives the same answer for both.
    static QCamera::FocusMode qtFocusMode(CameraFocusMode mode)
    {
        return mode == CameraFocusMode::locked ? QCamera::FocusModeManual : QCamera::FocusModeAuto;
    }

    QCameraDevice device_;
    mutable std::unique_ptr<QCamera> camera_;
    CameraFocusMode focusMode_ = CameraFocusMode::continuousAutoFocus;
};

class CameraSessionQt final : public CameraCaptureSession {
public:
    CameraSessionQt() : context_(std::make_unique<QObject>())
    {
        session_.setVideoSink(&sink_);
        QObject::connect(&sink_, &QVideoSink::videoFrameChanged, context_.get(),
                         [this](const QVideoFrame& frame) { frameArrived(frame); });
    }

    // Resetting the context cuts the frame, error and capture connections before stop() can set
    // any of them off. camera_ is still valid here because input_ is released only after this body
    // has run.
    ~CameraSessionQt() override
    {
        // Queued work checks `context_`; the camera belongs to its device and
        // outlives the session, so it is stopped and detached here.
        context_.reset();
        if (camera_) {
            camera_->stop();
            session_.setCamera(nullptr);
        }
        // The sink and the capture are declared after session_ and so are destroyed before it;
        // detaching them first leaves the session with no pointer to either.
        session_.setImageCapture(nullptr);
        session_.setVideoSink(nullptr);
    }

    void setSessionPreset(const QSize& size) override { preset_ = size; }
    QSize sessionPreset() const override { return preset_; }

    // The preset is read only here, so a preset set after this call does not change the camera's
    // format.
    bool addInput(const std::shared_ptr<CameraDevice>& device, QString* error) override
    {
        auto* qtDevice = dynamic_cast<CameraDeviceQt*>(device.get());
        if (!qtDevice) {
            if (error)
                *error = QStringLiteral("Not a device of this source.");
            return false;
        }
        QCamera* camera = qtDevice->camera();
        if (camera->error() != QCamera::NoError) {
            if (error)
                *error = camera->errorString();
            return false;
        }
        // The resolutions are collected in the order of the formats, so an index into one list is
        // valid for the other. An empty list gives -1 and the camera keeps the format it has.
        const QList<QCameraFormat> formats = qtDevice->qtDevice().videoFormats();
        QList<QSize> resolutions;
        for (const QCameraFormat& format : formats)
            resolutions.append(format.resolution());
        const int index = CameraSourceQt::resolutionIndexFor(resolutions, preset_);
        if (index >= 0)
            camera->setCameraFormat(formats.at(index));
        session_.setCamera(camera);
        QObject::connect(camera, &QCamera::errorOccurred, context_.get(),
                         [](QCamera::Error, const QString& text) { platformLog(QStringLiteral("Camera error: ") + text); });
        // The raw pointer is borrowed from the device; input_ on the next line holds the device,
        // and with it the camera, for as long as the session uses it.
        camera_ = camera;
        input_ = device;
        return true;
    }
    std::shared_ptr<CameraDevice> inputDevice() const override { return input_; }

    void addPhotoOutput(bool highResolutionCaptureEnabled) override
    {
        capture_ = std::make_unique<QImageCapture>();
        capture_->setQuality(highResolutionCaptureEnabled ? QImageCapture::VeryHighQuality
                                                          : QImageCapture::NormalQuality);
        QObject::connect(capture_.get(), &QImageCapture::imageCaptured, context_.get(),
                         [this](int id, const QImage& image) {
                             CapturedPhoto photo;
                             photo.image = image;
                             finish(id, photo);
                         });
        QObject::connect(capture_.get(), &QImageCapture::errorOccurred, context_.get(),
                         [this](int id, QImageCapture::Error code, const QString& text) {
                             CapturedPhoto photo;
                             photo.errorCode = int(code);
                             // CapturedPhoto::hasError() looks at the description alone, so an
                             // error without text needs this sentence or it would pass for a
                             // success with a null image.
                             photo.errorDescription = text.isEmpty() ? QStringLiteral("The still was not taken.") : text;
                             finish(id, photo);
                         });
        session_.setImageCapture(capture_.get());
        highResolution_ = highResolutionCaptureEnabled;
    }
    bool hasPhotoOutput() const override { return capture_ != nullptr; }

    void startRunning() override
    {
        if (!camera_)
            return;
        // Set before the camera starts, because frameArrived drops whatever comes while running_
        // is false. It records what was asked for, not the state the camera reports.
        running_ = true;
        camera_->start();
    }
    void stopRunning() override
    {
        // Cleared before the camera stops, so frames that still come in are ignored and a preview
        // task already queued delivers nothing.
        running_ = false;
        if (camera_)
            camera_->stop();
    }
    bool isRunning() const override { return running_; }

    // Each accepted capture gets an id from Qt, and its completion waits in pending_ under that id
    // until imageCaptured or errorOccurred brings the id back. Several captures can therefore wait
    // at once.
    void capturePhoto(const CameraPhotoSettings& settings,
                      std::function<void(const CapturedPhoto&)> completion) override
    {
        int id = -1;
        if (capture_ && camera_ && running_) {
            if (settings.highResolutionPhotoEnabled && highResolution_) {
                QList<QSize> sizes = camera_->cameraDevice().photoResolutions();
                // Sorted by area in ascending order, so the last entry is the largest still the
                // camera lists. With an empty list the capture's resolution is left alone.
                std::sort(sizes.begin(), sizes.end(),
                          [](const QSize& a, const QSize& b) { return a.width() * a.height() < b.width() * b.height(); });
                if (!sizes.isEmpty())
                    capture_->setResolution(sizes.last());
            }
            id = capture_->capture();
        }
        // The id is negative if an output, an input or a start was lacking, or if Qt turned the
        // capture down.
        if (id < 0) {
            // Nothing will answer this capture: say so on the next turn.
            CapturedPhoto photo;
            photo.errorCode = int(QImageCapture::NotReadyError);
            photo.errorDescription = QStringLiteral("The camera is not ready to take a still.");
            // The QPointer becomes null once the destructor resets the context, so the queued
            // failure is not reported after the session is gone.
            QPointer<QObject> context(context_.get());
            Dispatch::main([context, photo, completion = std::move(completion)] {
                if (context && completion)
                    completion(photo);
            });
            return;
        }
        pending_.insert(id, std::move(completion));
    }

private:
    void finish(int id, const CapturedPhoto& photo)
    {
        // The entry is removed before the call, so a completion runs once at most and may itself
        // ask for another still. An id that is not pending yields an empty function and is
        // ignored.
        auto completion = pending_.take(id);
        if (completion)
            completion(photo);
    }

    // Frames may come faster than they can be turned into pictures: only the
    // newest one waiting is converted.
    void frameArrived(const QVideoFrame& frame)
    {
        if (!running_)
            return;
        // A valid latest_ doubles as the sign that a task is already queued. If three frames
        // arrive before the task runs, the first queues it, the other two just replace latest_,
        // and only the third is converted.
        const bool queued = latest_.isValid();
        latest_ = frame;
        if (queued)
            return;
        QPointer<QObject> context(context_.get());
        Dispatch::main([this, context] {
            if (!context)
                return;
            QVideoFrame frame = latest_;
            // Emptied before the conversion and the handler, so that the next frame to arrive
            // queues a task of its own.
            latest_ = QVideoFrame();
            if (running_ && frame.isValid())
                deliverPreviewFrame(frame.toImage());
        });
    }

    // Receiver of the session's connections and the object that queued tasks watch; its end tells
    // them that `this` can no longer be used.
    std::unique_ptr<QObject> context_;
    QMediaCaptureSession session_;
    QVideoSink sink_;
    std::unique_ptr<QImageCapture> capture_;
    QCamera* camera_ = nullptr;
    std::shared_ptr<CameraDevice> input_;
    QSize preset_;
    bool running_ = false;
    bool highResolution_ = false;
    QVideoFrame latest_;
    QHash<int, std::function<void(const CapturedPhoto&)>> pending_;
};

} // namespace

CameraSourceQt::CameraSourceQt() = default;
CameraSourceQt::~CameraSourceQt() = default;

// A device that does not state its position counts as front, like one that says it faces the user.
CameraPosition CameraSourceQt::positionFor(QCameraDevice::Position position)
{
    return position == QCameraDevice::BackFace ? CameraPosition::back : CameraPosition::front;
}

// Prefers an exact match, then the smallest size that covers the preset in both directions, then
// the largest of all. With 640x480, 1280x720 and 1920x1080, a preset of 1000x600 gives index 1,
// and 4000x3000, which none covers, gives index 2.
int CameraSourceQt::resolutionIndexFor(const QList<QSize>& resolutions, const QSize& preset)
{
    if (resolutions.isEmpty())
        return -1;
    // Widened to 64 bits before multiplying, so large sizes do not overflow an int.
    const auto area = [](const QSize& s) { return qint64(s.width()) * s.height(); };
    int exact = -1;
    int holding = -1;
    int largest = 0;
    for (int i = 0; i < resolutions.size(); ++i) {
        const QSize& s = resolutions.at(i);
        if (s == preset && exact < 0)
            exact = i;
        // The strict comparison keeps the earlier of two sizes with equal area, so among equals
        // the order of the list decides.
        if (s.width() >= preset.width() && s.height() >= preset.height()
            && (holding < 0 || area(s) < area(resolutions.at(holding))))
            holding = i;
        if (area(s) > area(resolutions.at(largest)))
            largest = i;
    }
    return exact >= 0 ? exact : holding >= 0 ? holding : largest;
}

QList<std::shared_ptr<CameraDevice>> CameraSourceQt::devices()
{
    QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    const QCameraDevice preferred = QMediaDevices::defaultVideoInput();
    // Moves the default device to the front and leaves the rest in system order: A, B, C with B as
    // default becomes B, A, C.
    std::stable_partition(inputs.begin(), inputs.end(),
                          [&preferred](const QCameraDevice& d) { return d == preferred; });
    QList<std::shared_ptr<CameraDevice>> list;
    for (const QCameraDevice& input : inputs) {
        // Looking up an unknown id inserts a null pointer, which the reference then fills. Later
        // calls return the same object for that id, so its camera and focus mode carry over and a
        // caller's pointer stays the listed one.
        std::shared_ptr<CameraDevice>& device = known_[input.id()];
        if (!device)
            device = std::make_shared<CameraDeviceQt>(input);
        list.append(device);
    }
    return list;
}

std::shared_ptr<CameraCaptureSession> CameraSourceQt::makeSession() { return std::make_shared<CameraSessionQt>(); }

} // namespace platform::media
