// The editor's tool slider.
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// Maps a float range onto an integer slider of 10000 steps, paints track and handle itself, and
// works out a detent with a haptic tick. Setting a range or value writes the integer step, and
// reading or painting derives everything from that step. Painting, hit testing and the handle's
// square share one geometry: the handle's centre stops half a diameter short of either end. The
// detent moves nothing; it returns the value for the caller to set.
void ImpactFeedbackGenerator::impactOccurred()
{
    ++impacts_;
    emit impacted();
}

PDLSlider::PDLSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , feedbackGenerator(new ImpactFeedbackGenerator(this))
{
    feedbackGenerator->prepare();
    QSlider::setRange(0, kSteps);
    setMinimumHeight(34);
}

void PDLSlider::setRange(float minimum, float maximum)
{
    // Read under the old range and set again under the new one: 0.5 in 0..1 is step 5000 and
    // becomes step 2500 in 0..2.
    const float current = value();
    minimum_ = minimum;
    // A maximum below the minimum collapses the range to one point, because std::clamp in setValue
    // needs ordered bounds.
    maximum_ = std::max(minimum, maximum);
    setValue(current);
}

float PDLSlider::value() const
{
    return minimum_ + (maximum_ - minimum_) * float(QSlider::value()) / float(kSteps);
}

void PDLSlider::setValue(float value)
{
    const float span = maximum_ - minimum_;
    const float fraction = span > 0 ? (std::clamp(value, minimum_, maximum_) - minimum_) / span : 0.0f;
    QSlider::setValue(int(std::lround(fraction * kSteps)));
}

QRectF PDLSlider::trackRectForBounds(const QRectF& bounds) const
{
    const QRectF standard(bounds.x(), bounds.center().y(), bounds.width(), 0);
    return QRectF(standard.x(), standard.y() - 0.5 * trackHeight, standard.width(), trackHeight);
}

QRectF PDLSlider::thumbRect() const
{
    const bool upright = orientation() == Qt::Vertical;
    const double length = upright ? height() : width();
    const double fraction = double(QSlider::value()) / kSteps;
    // At a length of 228 the centre travels 200 points, so a fraction of 0.5 gives 14 + 100 = 114.
    const double along = thumbDiameter / 2 + fraction * std::max(0.0, length - thumbDiameter);
    const QPointF centre = upright ? QPointF(width() / 2.0, height() - along) : QPointF(along, height() / 2.0);
    return QRectF(centre.x() - thumbDiameter / 2, centre.y() - thumbDiameter / 2, thumbDiameter, thumbDiameter);
}

float PDLSlider::valueAtPoint(const QPointF& point) const
{
    const bool upright = orientation() == Qt::Vertical;
    const double length = upright ? height() : width();
    const double along = upright ? height() - point.y() : point.x();
    const double travel = length - thumbDiameter;
    // Inverts thumbRect: 114 of 228 gives (114 - 14) / 200 = 0.5. A slider no longer than the
    // handle yields the minimum.
    const double fraction = travel > 0 ? std::clamp((along - thumbDiameter / 2) / travel, 0.0, 1.0) : 0.0;
    return minimum_ + (maximum_ - minimum_) * float(fraction);
}

float PDLSlider::playHaptic(float restValue, float rawValue, float span)
{
    const float deadZone = 0.05f * span;
    const float distance = rawValue - restValue;
    float moved = 0.0f;
    if (std::abs(distance) > deadZone)
        moved = distance > 0 ? distance - deadZone : distance + deadZone;
    // With rest 0.5 and span 1, a raw 0.6 moves 0.05 past the dead zone and gives about 0.556; a
    // raw 1.0 lands on 1.0.
    float effective = restValue + moved * 1.1111112f;
    // Faster travel outside the dead zone must not run past the range's ends.
    effective = std::clamp(effective, std::min(minimum_, maximum_), std::max(minimum_, maximum_));

    // The exact comparison holds because inside the dead zone `moved` is exactly zero.
    if (effective == restValue && !didVibrate) {
        feedbackGenerator->impactOccurred();
        didVibrate = true;
    }
    if (std::abs(restValue - effective) > 0.02f)
        didVibrate = false;
    return effective;
}

void PDLSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An upright slider is the lying one turned by a quarter to the left:
    // its minimum at the bottom, its value growing upwards.
    const bool upright = orientation() == Qt::Vertical;
    const double length = upright ? height() : width();
    const double thickness = upright ? width() : height();
    if (upright) {
        // Afterwards x runs upwards from the bottom edge, so the code below can draw as if lying.
        painter.translate(0, height());
        painter.rotate(-90);
    }
    constexpr double thumb = thumbDiameter;
    const QRectF track = trackRectForBounds(QRectF(thumb / 2, 0, length - thumb, thickness));
    const double fraction = double(QSlider::value()) / kSteps;
    const double x = track.x() + fraction * track.width();
    const double radius = track.height() / 2;
    QPainterPath full;
    full.addRoundedRect(track, radius, radius);
    painter.fillPath(full, QColor(255, 255, 255, 60));
    QPainterPath done;
    done.addRoundedRect(QRectF(track.x(), track.y(), x - track.x(), track.height()), radius, radius);
    painter.fillPath(done, QColor(128, 128, 128)); // minimum track: white level 0.5
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(x, thickness / 2.0), thumb / 2, thumb / 2);
}
