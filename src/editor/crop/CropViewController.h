// The crop screen of the editor: the photo fitted into the screen under a
// bar with Cancel and Done, and a crop rectangle with corner and edge
// handles that the user drags (or moves whole from inside). Done hands the
// delegate the photo cut to the rectangle and a mask image of the same size;
// Cancel hands it nothing. It is made empty, then given its delegate, its
// image and its starting rectangle (photo coordinates).
#pragma once

#include "editor/crop/CropGeometry.h"
#include "editor/crop/CropViewControllerDelegate.h"

#include <QImage>
#include <QRectF>
#include <QWidget>

class QPushButton;

class CropViewController : public QWidget {
    Q_OBJECT
public:
    explicit CropViewController(QWidget* parent = nullptr);

    CropViewControllerDelegate* delegate = nullptr;
    QImage image;
    // The rectangle to keep, in photo coordinates; kept inside the photo.
    QRectF cropRect;

    // Height of the bar that holds Cancel and Done.
    static constexpr int barHeight = 56;
    // Handles take presses this far (points) around the rectangle's edges.
    static constexpr double handleReach = 22;
    // The rectangle is never dragged smaller than this, in photo points.
    static constexpr double minimumCropSide = 16;

    QPushButton* cancelButton = nullptr;
    QPushButton* doneButton = nullptr;

    // Where the photo and the crop rectangle show in the screen.
    QRectF photoRect() const;
    QRectF shownCropRect() const;
    // The photo cut to `cropRect`, and the mask that goes with it (white, the
    // cropped photo's size).
    QImage croppedImage() const;
    QImage cropMask() const;

    void onCancel();
    void onDone();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF validCropRect() const;

    crop_geometry::Handle dragHandle_ = crop_geometry::Handle::none;
    QPointF dragStart_;
    QRectF dragStartRect_;
};
