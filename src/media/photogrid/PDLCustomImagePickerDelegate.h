// What the photo grid tells its owner: the chosen photo, with its metadata or
// with its depth map, or that the user cancelled.
#pragma once

#include <QPointF>
#include <QVariantMap>

class QImage;

class PDLCustomImagePickerDelegate {
public:
    virtual ~PDLCustomImagePickerDelegate() = default;
    // A photo was chosen; `metadata` is empty when it could not be read.
    virtual void singleImageSelected(const QImage& image, const QVariantMap& metadata, bool doSegmentation) = 0;
    // A photo with a depth map was chosen. `nearFieldMap` may be null.
    virtual void setNewImage(const QImage& image, const QImage& depthMap, QPointF focusPoint, float focusDepth,
                             const QImage& nearFieldMap) = 0;
    // The user cancelled; the picker has gone.
    virtual void imageSelectionCancelled() {}
};
