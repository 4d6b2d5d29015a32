// See CameraSource.h.
#include "platform/media/CameraSource.h"

namespace platform::media {

// Names a camera position and picks a device by type and position from the virtual devices() list,
// so the order a source lists its devices in decides between several matches.
const char* cameraPositionName(CameraPosition position)
{
    return position == CameraPosition::back ? "back" : "front";
}

std::shared_ptr<CameraDevice> CameraSource::defaultDevice(CameraDeviceType type, CameraPosition position)
{
    for (const std::shared_ptr<CameraDevice>& device : devices()) {
        if (device && device->deviceType() == type && device->position() == position)
            return device;
    }
    return nullptr;
}

} // namespace platform::media
