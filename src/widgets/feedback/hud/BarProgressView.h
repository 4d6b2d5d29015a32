// The horizontal capsule progress bar: a 2-point outline in `lineColor` over
// `progressRemainingColor`, and the progress filled in `progressColor` inside
// it, 120 × 20 points when made without a frame.
#pragma once

#include "widgets/feedback/hud/ProgressView.h"

#include <QColor>
#include <QPainterPath>

class BarProgressView : public ProgressView {
    Q_OBJECT
public:
    explicit BarProgressView(QWidget* parent = nullptr);
    BarProgressView(const QRect& frame, QWidget* parent = nullptr);

    QColor lineColor = Qt::white;               // shows at the next redraw
    QColor progressRemainingColor = Qt::transparent; // shows at the next redraw
    QColor progressColor() const { return progressColor_; }
    void setProgressColor(const QColor& colour);

    QSize sizeHint() const override { return QSize(120, 10); }

    // The outline for a bar of `size` points.
    static QPainterPath outlinePath(const QSizeF& size);
    // The filled progress part (upper and lower halves) for `progress`;
    // empty when progress is 0 or less.
    static QPainterPath progressPath(const QSizeF& size, float progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor progressColor_ = Qt::white;
};
