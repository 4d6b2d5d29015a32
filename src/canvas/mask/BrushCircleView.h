// The dashed white circle that previews the mask brush's size: a circle of
// `radius` about the view's centre, dashes 6 on and 3 off, no fill. It takes
// no touches.
#pragma once

#include "canvas/view/CanvasView.h"

class BrushCircleView : public CanvasView {
    Q_OBJECT
public:
    BrushCircleView(double radius, double lineWidth, QGraphicsItem* parent = nullptr);

    double radius() const { return radius_; }
    double lineWidth() const { return lineWidth_; }
    // The dash pattern in points, on and off.
    static constexpr double dashOn = 6;
    static constexpr double dashOff = 3;

protected:
    void drawContent(QPainter* painter) override;

private:
    double radius_;
    double lineWidth_;
};
