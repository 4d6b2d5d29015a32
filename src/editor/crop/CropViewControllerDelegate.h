// What the crop screen tells the screen that presented it: the photo cut to
// the kept rectangle with a mask image of the same size, or a cancel.
#pragma once

class CropViewController;
class QImage;

class CropViewControllerDelegate {
public:
    virtual ~CropViewControllerDelegate() = default;
    virtual void cropViewControllerDidCrop(CropViewController* controller, const QImage& croppedImage,
                                           const QImage& maskImage) = 0;
    virtual void cropViewControllerDidCancel(CropViewController* controller) = 0;
};
