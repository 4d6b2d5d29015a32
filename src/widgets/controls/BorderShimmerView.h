// A button whose 3-point rim shimmers: its background is a linear gradient
// (white, purple, blue, white at 0, 0.45, 0.55 and 1) whose start point runs
// from (2, -1) to (0, 1) and end point from (1, 0) to (-1, 2), in units of the
// bounds, once every 2 s and back to the start at each repetition; a white
// view inset by 3 points covers all of it but the rim.
//
// The sweep is a pure function of the time on the dispatch clock since the
// button was made; while the button is shown it repaints every frame.
#pragma once

#include <QAbstractButton>
#include <QPointF>
#include <utility>

class BorderShimmerView : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double sweepDuration = 2.0; // seconds per sweep
    static constexpr double rimWidth = 3.0;      // points

    // 100 by 100 points at the origin.
    explicit BorderShimmerView(QWidget* parent = nullptr);

    // The white cover inside the rim.
    QWidget* cover() const { return cover_; }

    // Start and end points of the gradient (unit square of the bounds) at
    // `elapsed` seconds of the sweep, and now.
    static std::pair<QPointF, QPointF> gradientPoints(double elapsed);
    std::pair<QPointF, QPointF> currentGradientPoints() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleFrame();

    QWidget* cover_ = nullptr;
    double startedAt_ = 0;
    bool ticking_ = false;
    unsigned generation_ = 0;
};
