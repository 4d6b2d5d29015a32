// See CameraSourceFake.h.
#include "platform/media/CameraSourceFake.h"

#include "platform/dispatch/Dispatch.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace platform::media {

// ---- device ------------------------------------------------------------------

CameraDeviceFake::CameraDeviceFake(Description description) : description_(std::move(description)) {}

// Locked and continuous focus are reported as supported whatever the description says;
// autoFocusSupported decides about autoFocus alone.
bool CameraDeviceFake::isFocusModeSupported(CameraFocusMode mode) const
{
    return mode != CameraFocusMode::autoFocus || description_.autoFocusSupported;
}

// A refused lock leaves both the lock state and the count as they were. Locks do not nest: two
// successful calls count as two, yet one unlockForConfiguration ends them.
bool CameraDeviceFake::lockForConfiguration(QString* error)
{
    if (description_.refusesLock) {
        if (error)
            *error = QStringLiteral("The device is in use by another program.");
        return false;
    }
    locked_ = true;
    ++lockCount_;
    return true;
}

void CameraDeviceFake::unlockForConfiguration() { locked_ = false; }

// Each setter calls this before storing its value. A change made without the lock is counted but
// still takes effect, so a test has to look at unlockedChanges() to notice it.
void CameraDeviceFake::changed()
{
    if (!locked_)
        ++unlockedChanges_;
}

void CameraDeviceFake::setFlashMode(CameraFlashMode mode)
{
    changed();
    flashMode_ = mode;
}

void CameraDeviceFake::setFocusPointOfInterest(const QPointF& point)
{
    changed();
    focusPoint_ = point;
}

void CameraDeviceFake::setFocusMode(CameraFocusMode mode)
{
    changed();
    focusMode_ = mode;
}

void CameraDeviceFake::setVideoZoomFactor(double factor)
{
    changed();
    zoom_ = factor;
}

// The result has exactly the requested size, since a given scene is stretched without keeping its
// proportions.
QImage CameraDeviceFake::sceneAt(const QSize& size) const
{
    if (!description_.scene.isNull())
        return description_.scene.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A landscape: sky, hills and a sun; the front camera's is warmer, so the
    // two are told apart at a glance.
    const bool front = description_.position == CameraPosition::front;
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, front ? QColor(250, 170, 120) : QColor(70, 130, 210));
    sky.setColorAt(1, front ? QColor(255, 225, 190) : QColor(190, 220, 245));
    painter.fillRect(image.rect(), sky);
    const double w = size.width();
    const double h = size.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 150));
    // Positions and radii are fractions of the size, so the preview and a larger still show the
    // same scene. At 1280 by 720 the sun is centred at (921.6, 216) with radius 64.8.
    painter.drawEllipse(QPointF(w * 0.72, h * 0.3), h * 0.09, h * 0.09);
    painter.setBrush(front ? QColor(150, 110, 70) : QColor(60, 120, 70));
    // The hills are ellipses centred below the bottom edge, so only their tops show. At 1280 by
    // 720 this one is centred at y 756 with a vertical radius of 324, which puts its top at y 432.
    painter.drawEllipse(QPointF(w * 0.25, h * 1.05), w * 0.45, h * 0.45);
    painter.setBrush(front ? QColor(120, 85, 55) : QColor(40, 95, 55));
    painter.drawEllipse(QPointF(w * 0.8, h * 1.1), w * 0.5, h * 0.42);
    // Painting has to end before the image is handed out, as the painter must not outlive its use
    // of the image.
    painter.end();
    return image;
}

// ---- session -----------------------------------------------------------------

CameraSessionFake::CameraSessionFake() : alive_(std::make_shared<bool>(true)) {}

CameraSessionFake::~CameraSessionFake() { *alive_ = false; }

// Accepting nothing but a CameraDeviceFake is what makes the static_casts of input_ in
// startRunning and capturePhoto valid. A null device fails the cast too and gets the same error as
// a foreign one.
bool CameraSessionFake::addInput(const std::shared_ptr<CameraDevice>& device, QString* error)
{
    auto* fake = dynamic_cast<CameraDeviceFake*>(device.get());
    if (!fake || !fake->description().openError.isEmpty()) {
        if (error)
            *error = fake ? fake->description().openError : QStringLiteral("Not a device of this source.");
        return false;
    }
    input_ = device;
    return true;
}

void CameraSessionFake::addPhotoOutput(bool highResolutionCaptureEnabled)
{
    hasOutput_ = true;
    highResolutionOutput_ = highResolutionCaptureEnabled;
}

// A preset that was not set, or has a side of zero or less, counts as empty and gives 1280 by 720.
QSize CameraSessionFake::frameSize() const { return preset_.isEmpty() ? QSize(1280, 720) : preset_; }

// Starting without an input or while already running changes nothing, so startCount_ counts real
// starts.
void CameraSessionFake::startRunning()
{
    if (!input_ || running_)
        return;
    running_ = true;
    ++startCount_;
    // One frame stands for the stream: the scene does not move.
    std::weak_ptr<bool> alive = alive_;
    // The token is tested before any member is read, because `this` may be gone when the task
    // runs. The size is taken at delivery, so a preset set after the start still counts.
    Dispatch::main([this, alive] {
        const auto token = alive.lock();
        if (token && *token && running_ && input_)
            deliverPreviewFrame(static_cast<CameraDeviceFake*>(input_.get())->sceneAt(frameSize()));
    });
}

// A preview frame still queued at this point is dropped, because its task looks at running_ again.
void CameraSessionFake::stopRunning() { running_ = false; }

// The outcome is settled during the call and only its delivery is queued, so stopping the session
// afterwards does not change it. Settings are recorded first, which keeps failed captures in
// captures() as well.
void CameraSessionFake::capturePhoto(const CameraPhotoSettings& settings,
                                     std::function<void(const CapturedPhoto&)> completion)
{
    captures_.append(settings);
    CapturedPhoto photo;
    // The description switches the forced error on, as hasError() looks at it too; a
    // captureErrorCode alone has no effect. It stays in force until the description is cleared.
    if (!captureErrorDescription.isEmpty()) {
        photo.errorCode = captureErrorCode;
        photo.errorDescription = captureErrorDescription;
    } else if (!input_ || !hasOutput_ || !running_) {
        photo.errorCode = -11800;
        photo.errorDescription = QStringLiteral("The session is not running.");
    } else {
        // Both the request and the output must ask for high resolution. The still then doubles
        // each side, for example 2560 by 1440 for a 1280 by 720 frame.
        const QSize size = settings.highResolutionPhotoEnabled && highResolutionOutput_
                               ? frameSize() * 2
                               : frameSize();
        photo.image = static_cast<CameraDeviceFake*>(input_.get())->sceneAt(size);
    }
    std::weak_ptr<bool> alive = alive_;
    Dispatch::main([alive, photo, completion = std::move(completion)] {
        const auto token = alive.lock();
        if (token && *token && completion)
            completion(photo);
    });
}

// ---- source ------------------------------------------------------------------

CameraSourceFake::CameraSourceFake(const QList<CameraDeviceFake::Description>& devices)
{
    for (const CameraDeviceFake::Description& description : devices)
        addDevice(description);
}

// The device keeps its own copy of the description; later changes go through description() on the
// returned pointer.
std::shared_ptr<CameraDeviceFake> CameraSourceFake::addDevice(const CameraDeviceFake::Description& description)
{
    auto device = std::make_shared<CameraDeviceFake>(description);
    devices_.append(device);
    return device;
}

// Gives the same object that devices() lists, so a test can alter or inspect what its caller is
// using. With duplicate ids the first one added is found.
std::shared_ptr<CameraDeviceFake> CameraSourceFake::device(const QString& uniqueID) const
{
    for (const auto& device : devices_) {
        if (device->uniqueID() == uniqueID)
            return device;
    }
    return nullptr;
}

// A list of derived pointers does not convert to a list of base pointers, so it is rebuilt; the
// entries share ownership with devices_.
QList<std::shared_ptr<CameraDevice>> CameraSourceFake::devices()
{
    QList<std::shared_ptr<CameraDevice>> list;
    for (const auto& device : devices_)
        list.append(device);
    return list;
}

// The source keeps a weak pointer, so the session dies when its user lets go of it. Expired
// entries stay in sessions_, which is why sessionsMade() counts them while liveSessions() skips
// them.
std::shared_ptr<CameraCaptureSession> CameraSourceFake::makeSession()
{
    auto session = std::make_shared<CameraSessionFake>();
    sessions_.append(session);
    return session;
}

QList<std::shared_ptr<CameraSessionFake>> CameraSourceFake::liveSessions() const
{
    QList<std::shared_ptr<CameraSessionFake>> list;
    for (const auto& weak : sessions_) {
        if (auto session = weak.lock())
            list.append(session);
    }
    return list;
}

} // namespace platform::media
