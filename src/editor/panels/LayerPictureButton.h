// The picture buttons of the layers panel: a button that is only its
// picture, fitted into its rectangle with the aspect kept (no frame, no
// title). Its brightness is its alpha (ViewHelpers::setAlpha).
#pragma once

#include <QAbstractButton>
#include <QImage>

class LayerPictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LayerPictureButton(const QImage& picture, QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};
