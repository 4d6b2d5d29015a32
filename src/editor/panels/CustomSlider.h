// The slider of a grading panel's row. It reads and writes one value through
// a two-way binding and reports the end of a drag; the panel owns the value.
//
// Layout (W = the widget's width): a 3-point track filled with the row's
// gradient across the whole width, and a 30-point round thumb at
// x = (value − lower) / span × (W − 30), held between 0 and W − 30. The
// ring is white at 60 % opacity while the value equals the default exactly.
//
// Input, mouse and trackpad alike: a press and release within 10 points is a
// tap, which sets the value from x / W over the full width once it is clear
// that no double-click follows; a press on the thumb that moves 10 points
// starts a drag, whose positions set the value at most once per 0.05 s of the
// dispatch clock (positions in between are dropped, and the end of the drag
// applies its last position when it was dropped), after which
// `onEditingEnded` runs; a double-click sets the default, the thumb gliding
// there linearly over 0.1 s. The slider never rounds or clamps the value.
#pragma once

#include "editor/panels/EditParameter.h"

#include <QLinearGradient>
#include <QWidget>

#include <functional>
#include <optional>

class CustomSlider : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    static constexpr double thumbSize = 30;
    static constexpr double trackHeight = 3;
    // Movement that turns a press into a drag, in points.
    static constexpr double dragStartDistance = 10;
    // The shortest time between two drag updates, in seconds.
    static constexpr double dragInterval = 0.05;
    // How long the thumb glides to the default after a double-click.
    static constexpr double defaultAnimation = 0.1;

    // `lastUpdate` starts at the dispatch clock's time of creation.
    CustomSlider(Binding value, ClosedRange range, double defaultValue, QLinearGradient gradient,
                 QWidget* parent = nullptr);

    // Called once when a press becomes a drag, and once at the end of every
    // drag; taps and double-clicks call neither.
    std::function<void()> onEditingBegan;
    std::function<void()> onEditingEnded;

    double value() const;
    ClosedRange range() const { return range_; }
    double defaultValue() const { return defaultValue_; }
    const QLinearGradient& gradient() const { return gradient_; }
    // Dispatch time of the last value update a drag made.
    double lastUpdate() const { return lastUpdate_; }

    // The thumb glides from `offset` to where its value puts it, over 0.1 s
    // (a change made by a button of the panel, animated).
    void glideFrom(double offset);

    // Where the thumb's leading edge is drawn now (it may still be gliding).
    double drawnThumbOffset() const;
    // The ring's opacity: 0.6 at the default, 1 otherwise.
    double ringOpacity() const;

    // The thumb's resting offset for `value` in a slider `width` wide.
    static double thumbOffset(double value, ClosedRange range, double width);
    // The value a tap or drag at `x` gives in a slider `width` wide.
    static double valueAt(double x, ClosedRange range, double width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setValue(double value);
    void dragTo(double x);
    void scheduleTap(double x);
    void scheduleAnimationFrame();

    Binding binding_;
    ClosedRange range_;
    double defaultValue_ = 0;
    QLinearGradient gradient_;
    double lastUpdate_ = 0;

    enum class Gesture { none, pressed, pressedOnThumb, dragging, doubleClicked };
    Gesture gesture_ = Gesture::none;
    QPointF pressPosition_;
    // A drag position the throttle dropped, applied at the end of the drag.
    std::optional<double> droppedX_;
    // Taps wait to see whether a double-click follows; a newer gesture
    // cancels a waiting tap.
    quint64 tapGeneration_ = 0;
    // The glide after a double-click: where it started and when.
    std::optional<double> glideFrom_;
    double glideStart_ = 0;
};
