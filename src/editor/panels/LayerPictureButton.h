// The picture buttons of the layers panel: a button that is only its
// picture, fitted into its rectangle with the aspect kept (no frame, no
// title). Its brightness is its alpha, drawn with the painter's opacity
// rather than a graphics effect: the cell that holds it may carry an effect
// of its own while it is dragged, and Qt does not draw an effect nested in
// another reliably.
#pragma once

#include <QAbstractButton>
#include <QImage>

class LayerPictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LayerPictureButton(const QImage& picture, QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }

    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    double alpha_ = 1.0;
};
