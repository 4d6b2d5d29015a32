// The thumbnail of a project cell: the image fitted inside the view (aspect
// fit, centred) and clipped to the view's rounded corners. Draws nothing
// while it has no image.
#pragma once

#include <QImage>
#include <QWidget>

class ProjectCellThumbnailView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectCellThumbnailView(QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

    // Where an image of `imageSize` is drawn inside `bounds` (aspect fit, centred).
    static QRectF aspectFitRect(const QSizeF& imageSize, const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    double cornerRadius_ = 0;
};
