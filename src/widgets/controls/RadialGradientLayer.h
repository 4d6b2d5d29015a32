// A decoration layer (a child widget that lets the mouse through) painting a
// circular gradient of `colors` about the middle of its bounds. Colour i of n
// sits at i / n of the radius, so the last one fills the outer part of the
// circle; the radius is half the shorter side, and outside the circle the
// layer stays transparent. It repaints whenever its size changes.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QPainter;

class RadialGradientLayer : public QWidget {
    Q_OBJECT
public:
    explicit RadialGradientLayer(QWidget* parent = nullptr);

    // Red then blue until set. An empty list draws nothing.
    QList<QColor> colors() const { return colors_; }
    void setColors(const QList<QColor>& colors);

    // Paints the gradient into `painter` for bounds of `size`.
    static void draw(QPainter& painter, const QSizeF& size, const QList<QColor>& colors);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> colors_;
};
