// The shared base of the round and ring progress views: their two colours,
// 37 × 37 points when made without a frame, clear background.
#pragma once

#include "widgets/feedback/hud/ProgressView.h"

#include <QColor>

class CircleProcessView : public ProgressView {
    Q_OBJECT
public:
    explicit CircleProcessView(QWidget* parent = nullptr);
    CircleProcessView(const QRect& frame, QWidget* parent = nullptr);

    QColor progressTintColor() const { return progressTintColor_; }
    void setProgressTintColor(const QColor& colour);
    QColor backgroundTintColor() const { return backgroundTintColor_; }
    void setBackgroundTintColor(const QColor& colour);

    QSize sizeHint() const override { return QSize(37, 37); }

    // The angle the progress arc sweeps, in radians: progress × 2π formed in
    // single precision (π as 3.1415925).
    static double sweepRadians(float progress);

private:
    QColor progressTintColor_ = Qt::red;
    QColor backgroundTintColor_ = QColor(255, 255, 255, qRound(0.1 * 255));
};
