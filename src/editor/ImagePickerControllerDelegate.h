// The answers an image picker gives the screen that presented it: the media
// the user picked (the picture under `ImagePickerController::originalImageKey`)
// or a cancel. The picker dismisses itself only when its delegate tells it to.
#pragma once

#include <QString>
#include <QVariantMap>

class ImagePickerController {
public:
    virtual ~ImagePickerController() = default;

    // The key of the picked picture (a QImage) in the info of a pick.
    static inline const QString originalImageKey = QStringLiteral("originalImage");

    virtual void dismiss(bool animated) = 0;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    // The user picked media; `info` describes it.
    virtual void imagePickerController(ImagePickerController& picker, const QVariantMap& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
};
