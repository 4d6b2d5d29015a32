// The graphics effect of a view whose layer blends onto what lies below it:
// the view and its subviews are drawn off-screen at device resolution and
// composited with a QPainter composition mode, in 8-bit premultiplied sRGB.
// The same effect runs when the viewport paints and when a snapshot renders
// the scene, so the screen and every export blend alike.
#pragma once

#include <QGraphicsEffect>
#include <QPainter>

class CompositingEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit CompositingEffect(QPainter::CompositionMode mode, QObject* parent = nullptr);

    QPainter::CompositionMode mode() const { return mode_; }
    void setMode(QPainter::CompositionMode mode);

protected:
    void draw(QPainter* painter) override;

private:
    QPainter::CompositionMode mode_;
};
