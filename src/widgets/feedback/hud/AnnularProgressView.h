// The ring progress view: a 2-point ring in `backgroundTintColor` and the
// progress arc from twelve o'clock over it in `progressTintColor`.
#pragma once

#include "widgets/feedback/hud/CircleProcessView.h"

#include <QPainterPath>

class AnnularProgressView : public CircleProcessView {
    Q_OBJECT
public:
    using CircleProcessView::CircleProcessView;

    static QPainterPath backgroundPath(const QRectF& bounds);
    static QPainterPath arcPath(const QRectF& bounds, float progress);

protected:
    void paintEvent(QPaintEvent* event) override;
};
