// An image view clipped to a circle (half the smaller side as corner
// radius), showing its image aspect-fit; used for the toast's icon.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class RoundImageView : public QWidget {
public:
    explicit RoundImageView(QWidget* parent = nullptr);
    explicit RoundImageView(const QImage& image, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // Template images (alpha masks, marked by the image text "template" = "true")
    // are drawn in this colour; other images are drawn as they are.
    void setTintColor(const QColor& color);

    QSize sizeHint() const override { return {25, 25}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QColor tint_;
};
