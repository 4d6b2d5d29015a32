// What the camera screen tells its owner: the user skipped the camera,
// cancelled it, or accepted the still on show (null when there is none).
// Each has an empty default, so an owner answers only what it needs.
#pragma once

#include <QImage>
#include <QVariantMap>

class PDLYCameraViewControllerDelegate {
public:
    virtual ~PDLYCameraViewControllerDelegate() = default;
    virtual void yCameraControllerdidSkipped() {}
    virtual void yCameraControllerDidCancel() {}
    // `metadata` is empty: the camera screen reads none.
    virtual void didFinishPickingImage(const QImage& image, const QVariantMap& metadata) {}
};
