// The machine's cameras through Qt Multimedia: QMediaDevices lists them,
// a QCamera per device takes the settings, and a session joins one camera,
// a QImageCapture for stills and a QVideoSink whose frames become the
// preview pictures. A camera that does not say where it faces (most
// webcams) counts as facing the user. A machine without a camera lists no
// device. Main thread only.
#pragma once

#include "platform/media/CameraSource.h"

#include <QCameraDevice>
#include <QHash>
#include <QList>
#include <QSize>

namespace platform::media {

class CameraSourceQt final : public CameraSource {
public:
    CameraSourceQt();
    ~CameraSourceQt() override;

    QList<std::shared_ptr<CameraDevice>> devices() override;
    std::shared_ptr<CameraCaptureSession> makeSession() override;

    // Where a device faces, as the screens read it.
    static CameraPosition positionFor(QCameraDevice::Position position);
    // Which of a device's picture sizes a session asks for: `preset` itself
    // when offered; otherwise the smallest one that holds it; otherwise the
    // largest. -1 for an empty list.
    static int resolutionIndexFor(const QList<QSize>& resolutions, const QSize& preset);

private:
    // Devices keep their settings between listings.
    QHash<QByteArray, std::shared_ptr<CameraDevice>> known_;
};

} // namespace platform::media
