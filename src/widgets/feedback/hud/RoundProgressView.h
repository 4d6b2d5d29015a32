// The round progress view: a thin circle and a thick arc from twelve o'clock,
// both in `progressTintColor`.
#pragma once

#include "widgets/feedback/hud/CircleProcessView.h"

#include <QPainterPath>

class RoundProgressView : public CircleProcessView {
    Q_OBJECT
public:
    using CircleProcessView::CircleProcessView;

    // The 4-point arc for `progress` in `bounds`.
    static QPainterPath arcPath(const QRectF& bounds, float progress);

protected:
    void paintEvent(QPaintEvent* event) override;
};
