// The home screen's hero picture: the resource "hero1.jpg" fitted into the
// widget with its aspect ratio kept, centred, and clipped to a rounded
// rectangle around the fitted picture.
#pragma once

#include <QImage>
#include <QWidget>

class HomeHeroView : public QWidget {
    Q_OBJECT
public:
    HomeHeroView(bool tablet, QWidget* parent = nullptr);

    double cornerRadius() const { return tablet_ ? 40.0 : 10.0; }
    // The frame's height (points); the width is left to the layout.
    int frameHeight() const { return tablet_ ? 400 : 500; }
    // Where the picture lands inside the widget; empty without a picture.
    QRectF pictureRect() const;
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool tablet_;
    QImage picture_;
};
