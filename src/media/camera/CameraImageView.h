// The picture views of the camera screen: the live preview, which fills
// itself with the camera's frames (cropping what overflows) and reports
// clicks as taps, and the view of the still, which fits the whole picture
// on black.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>

class CameraImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { aspectFill, aspectFit };

    explicit CameraImageView(ContentMode mode, QWidget* parent = nullptr);

    ContentMode contentMode() const { return mode_; }
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);

    // Where `image` is drawn inside the view.
    QRectF imageRect() const;

    // The one tap handler, replacing an earlier one; a click (press and
    // release within a few points) calls it with the press position.
    void setTapHandler(std::function<void(const QPointF&)> handler);
    bool hasTapHandler() const { return bool(tapHandler_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ContentMode mode_;
    QImage image_;
    std::function<void(const QPointF&)> tapHandler_;
    QPointF pressedAt_;
    bool pressed_ = false;
};
