// The camera screen: on a machine without a camera, with a live preview of a
// back camera, and with a taken still on show.
#include "ScreenRegistry.h"

#include "media/camera/CameraImageView.h"
#include "media/camera/PDLYCameraViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/media/CameraSourceFake.h"

#include <QPointer>
#include <QSlider>

namespace screenshots {

namespace {

using platform::media::CameraDeviceFake;
using platform::media::CameraPosition;

std::shared_ptr<platform::media::CameraSourceFake> twoCameras()
{
    CameraDeviceFake::Description back;
    back.uniqueID = QStringLiteral("back");
    back.name = QStringLiteral("Back Camera");
    back.position = CameraPosition::back;
    back.hasFlash = true;
    CameraDeviceFake::Description front;
    front.uniqueID = QStringLiteral("front");
    front.name = QStringLiteral("Front Camera");
    front.position = CameraPosition::front;
    return std::make_shared<platform::media::CameraSourceFake>(QList<CameraDeviceFake::Description>{back, front});
}

} // namespace

void registerCameraScreens(ScreenRegistry& registry)
{
    // No camera: the shutter, the switch and the flash are disabled.
    registry.registerScreen(QStringLiteral("camera-nodevice"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        return std::make_unique<PDLYCameraViewController>(std::make_shared<platform::media::CameraSourceFake>());
    }, ScreenRegistry::defaultSize, 1.5);

    // The back camera's preview with the flash on and the focus square
    // still fading where the user clicked.
    registry.registerScreen(QStringLiteral("camera-preview"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        auto screen = std::make_unique<PDLYCameraViewController>(twoCameras());
        QPointer<PDLYCameraViewController> guard(screen.get());
        platform::Dispatch::mainAfter(1.0, [guard] {
            if (!guard)
                return;
            guard->toogleFlash();
            guard->zoomFactor->setValue(40);
            guard->tapToFocus(QPointF(guard->imagePreview->width() * 0.3, guard->imagePreview->height() * 0.4));
        });
        return screen;
    }, ScreenRegistry::defaultSize, 1.5);

    // A still taken with the back camera, Retake and Use Photo showing.
    registry.registerScreen(QStringLiteral("camera-still"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        auto screen = std::make_unique<PDLYCameraViewController>(twoCameras());
        QPointer<PDLYCameraViewController> guard(screen.get());
        platform::Dispatch::mainAfter(0.5, [guard] {
            if (guard)
                guard->snapImage();
        });
        return screen;
    }, ScreenRegistry::defaultSize, 1.5);
    // Full-screen screens: they cover the whole window.
    registry.setPresentation(QStringLiteral("camera-nodevice"), Presentation::fullScreen);
    registry.setPresentation(QStringLiteral("camera-preview"), Presentation::fullScreen);
    registry.setPresentation(QStringLiteral("camera-still"), Presentation::fullScreen);
}

} // namespace screenshots
