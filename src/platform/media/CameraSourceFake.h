// A camera source made of described devices, for tests and the screenshot
// program: devices facing either way, with or without a flash and focus
// point, that can refuse to open or to be locked; sessions that show a
// generated scene as their preview and take it as their still (or fail with
// a given error). Everything it is asked to do is kept for inspection.
// Preview frames and capture completions arrive on the main queue
// (`Dispatch::main`), as the real ones do.
#pragma once

#include "platform/media/CameraSource.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace platform::media {

class CameraSourceFake;

// A described device. Its settings are kept as set; `lockCount` counts
// successful locks and `locked` tells whether one is open.
class CameraDeviceFake final : public CameraDevice {
public:
    struct Description {
        QString uniqueID;
        QString name;
        CameraPosition position = CameraPosition::back;
        CameraDeviceType type = CameraDeviceType::builtInWideAngleCamera;
        bool hasFlash = false;
        bool focusPointOfInterestSupported = true;
        bool autoFocusSupported = true;
        // Empty: the device opens; otherwise the error an input on it gives.
        QString openError;
        bool refusesLock = false;
        // What the device sees; a generated scene when null.
        QImage scene;
    };

    explicit CameraDeviceFake(Description description);

    const Description& description() const { return description_; }
    Description& description() { return description_; }

    QString uniqueID() const override { return description_.uniqueID; }
    QString localizedName() const override { return description_.name; }
    CameraPosition position() const override { return description_.position; }
    CameraDeviceType deviceType() const override { return description_.type; }
    bool hasFlash() const override { return description_.hasFlash; }
    bool isFocusPointOfInterestSupported() const override { return description_.focusPointOfInterestSupported; }
    bool isFocusModeSupported(CameraFocusMode mode) const override;

    bool lockForConfiguration(QString* error = nullptr) override;
    void unlockForConfiguration() override;

    CameraFlashMode flashMode() const override { return flashMode_; }
    void setFlashMode(CameraFlashMode mode) override;
    QPointF focusPointOfInterest() const override { return focusPoint_; }
    void setFocusPointOfInterest(const QPointF& point) override;
    CameraFocusMode focusMode() const override { return focusMode_; }
    void setFocusMode(CameraFocusMode mode) override;
    double videoZoomFactor() const override { return zoom_; }
    void setVideoZoomFactor(double factor) override;

    bool locked() const { return locked_; }
    int lockCount() const { return lockCount_; }
    // Settings made while the device was not locked (each one a fault of the caller).
    int unlockedChanges() const { return unlockedChanges_; }

    // What the device sees, at `size`.
    QImage sceneAt(const QSize& size) const;

private:
    void changed();

    Description description_;
    CameraFlashMode flashMode_ = CameraFlashMode::off;
    QPointF focusPoint_{0.5, 0.5};
    CameraFocusMode focusMode_ = CameraFocusMode::continuousAutoFocus;
    double zoom_ = 1.0;
    bool locked_ = false;
    int lockCount_ = 0;
    int unlockedChanges_ = 0;
};

class CameraSessionFake final : public CameraCaptureSession {
public:
    CameraSessionFake();
    ~CameraSessionFake() override;

    void setSessionPreset(const QSize& size) override { preset_ = size; }
    QSize sessionPreset() const override { return preset_; }
    bool addInput(const std::shared_ptr<CameraDevice>& device, QString* error) override;
    std::shared_ptr<CameraDevice> inputDevice() const override { return input_; }
    void addPhotoOutput(bool highResolutionCaptureEnabled) override;
    bool hasPhotoOutput() const override { return hasOutput_; }
    void startRunning() override;
    void stopRunning() override;
    bool isRunning() const override { return running_; }
    void capturePhoto(const CameraPhotoSettings& settings,
                      std::function<void(const CapturedPhoto&)> completion) override;

    bool highResolutionOutput() const { return highResolutionOutput_; }
    int startCount() const { return startCount_; }
    // Settings of every capture asked for, in order.
    const QList<CameraPhotoSettings>& captures() const { return captures_; }
    // When set, the next captures fail with this error.
    int captureErrorCode = 0;
    QString captureErrorDescription;

private:
    QSize frameSize() const;

    QSize preset_;
    std::shared_ptr<CameraDevice> input_;
    bool hasOutput_ = false;
    bool highResolutionOutput_ = false;
    bool running_ = false;
    int startCount_ = 0;
    QList<CameraPhotoSettings> captures_;
    // Completions queued on the main queue check it, so none runs after the session is gone.
    std::shared_ptr<bool> alive_;
};

class CameraSourceFake final : public CameraSource {
public:
    CameraSourceFake() = default;
    explicit CameraSourceFake(const QList<CameraDeviceFake::Description>& devices);

    std::shared_ptr<CameraDeviceFake> addDevice(const CameraDeviceFake::Description& description);
    std::shared_ptr<CameraDeviceFake> device(const QString& uniqueID) const;

    QList<std::shared_ptr<CameraDevice>> devices() override;
    std::shared_ptr<CameraCaptureSession> makeSession() override;

    // Every session made so far that still exists, oldest first.
    QList<std::shared_ptr<CameraSessionFake>> liveSessions() const;
    int sessionsMade() const { return int(sessions_.size()); }

private:
    QList<std::shared_ptr<CameraDeviceFake>> devices_;
    QList<std::weak_ptr<CameraSessionFake>> sessions_;
};

} // namespace platform::media
