// The floating picture of a row while it is dragged in the layers panel: a
// grab of the row drawn at a scale about a centre, casting a soft shadow to
// the left (offset (-5, 0), radius 5, opacity 0.4) and not clipped to its
// bounds. Its alpha is the view's (ViewHelpers::setAlpha). It lets the
// pointer through to the rows below.
#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class LayerDragSnapshot : public QWidget {
    Q_OBJECT
public:
    // `picture` was grabbed from a view `pointSize` points large.
    LayerDragSnapshot(const QImage& picture, const QSizeF& pointSize, QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    QPointF center() const { return center_; }
    void setCenter(const QPointF& center);
    double scale() const { return scale_; }
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QImage picture_;
    QSizeF pointSize_;
    QPointF center_;
    double scale_ = 1;
};
