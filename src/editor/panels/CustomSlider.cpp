#include "editor/panels/CustomSlider.h"

#include "common/SharedConstants.h"
#include "platform/dispatch/Dispatch.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace {

// Frames of the thumb's glide, in seconds.
constexpr double kFrameInterval = 1.0 / 60.0;

double doubleClickWait()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

} // namespace

CustomSlider::CustomSlider(Binding value, ClosedRange range, double defaultValue, QLinearGradient gradient,
                           QWidget* parent)
    : QWidget(parent),
      binding_(std::move(value)),
      range_(range),
      defaultValue_(defaultValue),
      gradient_(std::move(gradient)),
      lastUpdate_(platform::Dispatch::now())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

double CustomSlider::value() const { return binding_.get ? binding_.get() : defaultValue_; }

void CustomSlider::setValue(double value)
{
    if (binding_.set)
        binding_.set(value);
    update();
}

double CustomSlider::thumbOffset(double value, ClosedRange range, double width)
{
    const double travel = std::max(0.0, width - thumbSize);
    const double offset = (value - range.lower) / range.span() * travel;
    if (!std::isfinite(offset))
        return value > range.upper ? travel : 0;
    return std::clamp(offset, 0.0, travel);
}

double CustomSlider::valueAt(double x, ClosedRange range, double width)
{
    if (!(width > 0))
        return range.lower;
    return std::min(std::max(x, 0.0), width) / width * range.span() + range.lower;
}

double CustomSlider::drawnThumbOffset() const
{
    const double resting = thumbOffset(value(), range_, width());
    if (!glideFrom_)
        return resting;
    const double t = (platform::Dispatch::now() - glideStart_) / defaultAnimation;
    if (t >= 1)
        return resting;
    return *glideFrom_ + (resting - *glideFrom_) * std::max(0.0, t);
}

double CustomSlider::ringOpacity() const { return value() == defaultValue_ ? 0.6 : 1.0; }

QSize CustomSlider::sizeHint() const { return QSize(200, int(thumbSize)); }

QSize CustomSlider::minimumSizeHint() const { return QSize(int(thumbSize), int(thumbSize)); }

void CustomSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double centreY = height() / 2.0;

    p.setPen(Qt::NoPen);
    p.setBrush(gradient_);
    p.drawRect(QRectF(0, centreY - trackHeight / 2, width(), trackHeight));

    const QRectF thumb(drawnThumbOffset(), centreY - thumbSize / 2, thumbSize, thumbSize);
    QColor ring(Qt::white);
    ring.setAlphaF(float(ringOpacity()));
    p.setBrush(panelColor());
    p.setPen(QPen(ring, 1));
    p.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
}

void CustomSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    ++tapGeneration_;
    pressPosition_ = event->position();
    droppedX_.reset();
    const double offset = thumbOffset(value(), range_, width());
    const bool onThumb = pressPosition_.x() >= offset && pressPosition_.x() <= offset + thumbSize;
    gesture_ = onThumb ? Gesture::pressedOnThumb : Gesture::pressed;
    event->accept();
}

void CustomSlider::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    if (gesture_ == Gesture::pressedOnThumb &&
        std::hypot(position.x() - pressPosition_.x(), position.y() - pressPosition_.y()) >= dragStartDistance) {
        gesture_ = Gesture::dragging;
        if (onEditingBegan)
            onEditingBegan();
    }
    if (gesture_ == Gesture::dragging)
        dragTo(position.x());
    event->accept();
}

void CustomSlider::dragTo(double x)
{
    const double now = platform::Dispatch::now();
    if (now - lastUpdate_ > dragInterval) {
        droppedX_.reset();
        glideFrom_.reset();
        setValue(valueAt(x, range_, width()));
        lastUpdate_ = now;
    } else {
        droppedX_ = x;
    }
}

void CustomSlider::mouseReleaseEvent(QMouseEvent* event)
{
    const Gesture gesture = gesture_;
    gesture_ = Gesture::none;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF position = event->position();
    if (gesture == Gesture::dragging) {
        if (droppedX_) {
            glideFrom_.reset();
            setValue(valueAt(*droppedX_, range_, width()));
            lastUpdate_ = platform::Dispatch::now();
            droppedX_.reset();
        }
        if (onEditingEnded)
            onEditingEnded();
    } else if ((gesture == Gesture::pressed || gesture == Gesture::pressedOnThumb) &&
               std::hypot(position.x() - pressPosition_.x(), position.y() - pressPosition_.y()) <
                   dragStartDistance) {
        scheduleTap(pressPosition_.x());
    }
    event->accept();
}

void CustomSlider::scheduleTap(double x)
{
    const quint64 generation = ++tapGeneration_;
    QPointer<CustomSlider> self(this);
    platform::Dispatch::mainAfter(doubleClickWait(), [self, generation, x] {
        if (!self || generation != self->tapGeneration_)
            return;
        self->glideFrom_.reset();
        self->setValue(valueAt(x, self->range_, self->width()));
    });
}

void CustomSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    ++tapGeneration_; // the first click of the pair is no tap
    gesture_ = Gesture::doubleClicked;
    if (value() != defaultValue_) {
        const double from = drawnThumbOffset();
        setValue(defaultValue_);
        glideFrom(from);
    }
    event->accept();
}

void CustomSlider::glideFrom(double offset)
{
    if (offset == thumbOffset(value(), range_, width()))
        return;
    glideFrom_ = offset;
    glideStart_ = platform::Dispatch::now();
    scheduleAnimationFrame();
}

void CustomSlider::scheduleAnimationFrame()
{
    QPointer<CustomSlider> self(this);
    platform::Dispatch::mainAfter(kFrameInterval, [self] {
        if (!self || !self->glideFrom_)
            return;
        self->update();
        if (platform::Dispatch::now() - self->glideStart_ < defaultAnimation)
            self->scheduleAnimationFrame();
        else
            self->glideFrom_.reset();
    });
}
