// The capture devices of the machine and the sessions that run them: what
// the camera screen needs of a camera, behind an interface so that a test
// (or a machine without a camera) can stand in for the real one.
//
// A source lists its video capture devices and makes capture sessions. A
// device reports where it faces and what it can do, and takes its settings
// (flash, focus, zoom) only between `lockForConfiguration` and
// `unlockForConfiguration`. A session takes one device as its input and a
// photo output, runs (delivering preview frames) and captures stills.
//
// CameraSourceQt (Qt Multimedia) is the program's source; CameraSourceFake
// stands in for it in tests and in the screenshot program. Main thread only:
// handlers and completions run on the main thread.
#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace platform::media {

// Where a device faces. A camera that does not say (a desktop webcam) counts
// as one facing the user.
enum class CameraPosition { back, front };
// What kind of camera a device is: one lens, or a pair of lenses that the
// system drives as one device.
enum class CameraDeviceType { builtInWideAngleCamera, builtInDualCamera };
enum class CameraFlashMode { off, on };
enum class CameraFocusMode { locked, autoFocus, continuousAutoFocus };

const char* cameraPositionName(CameraPosition position);

class CameraDevice {
public:
    virtual ~CameraDevice() = default;

    virtual QString uniqueID() const = 0;
    virtual QString localizedName() const = 0;
    virtual CameraPosition position() const = 0;
    virtual CameraDeviceType deviceType() const = 0;
    virtual bool hasFlash() const = 0;
    virtual bool isFocusPointOfInterestSupported() const = 0;
    virtual bool isFocusModeSupported(CameraFocusMode mode) const = 0;

    // Settings change only while the device is locked. False (with the reason
    // in `error` when given) when the device cannot be configured now.
    virtual bool lockForConfiguration(QString* error = nullptr) = 0;
    virtual void unlockForConfiguration() = 0;

    virtual CameraFlashMode flashMode() const = 0;
    virtual void setFlashMode(CameraFlashMode mode) = 0;
    // A point of the picture, (0, 0) top left to (1, 1) bottom right.
    virtual QPointF focusPointOfInterest() const = 0;
    virtual void setFocusPointOfInterest(const QPointF& point) = 0;
    virtual CameraFocusMode focusMode() const = 0;
    virtual void setFocusMode(CameraFocusMode mode) = 0;
    // 1 shows the whole picture; the device keeps to the range it supports.
    virtual double videoZoomFactor() const = 0;
    virtual void setVideoZoomFactor(double factor) = 0;
};

// What one still capture asks for.
struct CameraPhotoSettings {
    // The largest stills the device can take, rather than preview-sized ones.
    bool highResolutionPhotoEnabled = false;
};

// The outcome of one capture: a picture, or an error (code and description).
struct CapturedPhoto {
    QImage image;
    int errorCode = 0;
    QString errorDescription;
    bool hasError() const { return !errorDescription.isEmpty(); }
};

class CameraCaptureSession {
public:
    virtual ~CameraCaptureSession() = default;

    // The size of picture the session asks its input for.
    virtual void setSessionPreset(const QSize& size) = 0;
    virtual QSize sessionPreset() const = 0;

    // Opens `device` as the session's input. False, with the reason in
    // `error`, when the device cannot be opened; the session then has no input.
    virtual bool addInput(const std::shared_ptr<CameraDevice>& device, QString* error) = 0;
    virtual std::shared_ptr<CameraDevice> inputDevice() const = 0;

    // A new photo output in place of any earlier one.
    virtual void addPhotoOutput(bool highResolutionCaptureEnabled) = 0;
    virtual bool hasPhotoOutput() const = 0;

    // Running delivers preview frames to the preview handler. Starting without
    // an input does nothing.
    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;
    virtual bool isRunning() const = 0;

    // Receives the preview frames while the session runs.
    void setPreviewHandler(std::function<void(const QImage&)> handler) { previewHandler_ = std::move(handler); }

    // Takes one still with the photo output. `completion` runs once, on the
    // main thread, also when the capture fails (no input or output included),
    // but never after the session is gone.
    virtual void capturePhoto(const CameraPhotoSettings& settings,
                              std::function<void(const CapturedPhoto&)> completion) = 0;

protected:
    void deliverPreviewFrame(const QImage& frame)
    {
        if (previewHandler_)
            previewHandler_(frame);
    }

private:
    std::function<void(const QImage&)> previewHandler_;
};

class CameraSource {
public:
    virtual ~CameraSource() = default;

    // Every video capture device, in the order the system lists them (its
    // default device first). Empty on a machine without a camera.
    virtual QList<std::shared_ptr<CameraDevice>> devices() = 0;
    // The first listed device of that type facing that way, or null.
    std::shared_ptr<CameraDevice> defaultDevice(CameraDeviceType type, CameraPosition position);

    virtual std::shared_ptr<CameraCaptureSession> makeSession() = 0;
};

} // namespace platform::media
