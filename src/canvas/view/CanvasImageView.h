// A canvas view that shows an image, stretched to its bounds or fitted into
// them with its aspect ratio kept. The view keeps the image at full size:
// the screen draws a cached copy reduced to what the display needs, a
// snapshot at a higher scale draws from the full image.
#pragma once

#include "canvas/view/CanvasView.h"

#include <QImage>

class CanvasImageView : public CanvasView {
    Q_OBJECT
public:
    enum class ContentMode { scaleToFill, scaleAspectFit };

    explicit CanvasImageView(QGraphicsItem* parent = nullptr);
    // Frame (0, 0, image size in points): the image's pixel size divided by
    // its device pixel ratio.
    explicit CanvasImageView(const QImage& image, QGraphicsItem* parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    // scaleToFill by default.
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

    // Where the image is drawn, in bounds coordinates (empty without image).
    QRectF imageRect() const;

protected:
    void drawContent(QPainter* painter) override;

private:
    // The image reduced to `pixels` (cached for the last size asked).
    const QImage& reducedImage(const QSize& pixels);

    QImage image_;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    QImage reduced_;
    qint64 reducedKey_ = 0;
};
