// Button with a shimmering gradient rim, on the dispatch clock.
#include "widgets/controls/BorderShimmerView.h"

#include "platform/dispatch/Dispatch.h"
#include "widgets/feedback/helpers/AnimationCurve.h"
#include "widgets/feedback/helpers/DispatchTween.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace {

// Both axes use the same t, so the point moves along a straight line.
QPointF mix(const QPointF& from, const QPointF& to, double t)
{
    return QPointF(feedback_anim::lerp(from.x(), to.x(), t), feedback_anim::lerp(from.y(), to.y(), t));
}

} // namespace

BorderShimmerView::BorderShimmerView(QWidget* parent)
    : QAbstractButton(parent)
{
    setGeometry(0, 0, 100, 100);
    cover_ = new QWidget(this);
    // Lets presses on the cover reach the button; otherwise only the rim would react.
    cover_->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover_->setAutoFillBackground(true);
    // A child takes its parent's background role (a button's) unless told.
    cover_->setBackgroundRole(QPalette::Window);
    QPalette palette = cover_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    cover_->setPalette(palette);
    // A 100 by 100 button gets a 94 by 94 cover at (3, 3). Set here as well because a widget not
    // yet shown gets its resize event later.
    cover_->setGeometry(rect().adjusted(int(rimWidth), int(rimWidth), -int(rimWidth), -int(rimWidth)));
    startedAt_ = platform::Dispatch::now();
}

std::pair<QPointF, QPointF> BorderShimmerView::gradientPoints(double elapsed)
{
    feedback_anim::RepeatingAnimation sweep;
    sweep.curve = feedback_anim::Curve::linear;
    sweep.duration = sweepDuration;
    sweep.reversing = false;
    const double t = sweep.fraction(elapsed);
    // Halfway through a sweep t is 0.5 and the points are (1, 0) and (0, 1), so the colours run
    // from the top right corner to the bottom left. At t = 0 the bounds lie wholly past the end
    // point and at t = 1 wholly before the start point; both are white, so the jump back does not
    // show.
    return {mix(QPointF(2, -1), QPointF(0, 1), t), mix(QPointF(1, 0), QPointF(-1, 2), t)};
}

std::pair<QPointF, QPointF> BorderShimmerView::currentGradientPoints() const
{
    return gradientPoints(platform::Dispatch::now() - startedAt_);
}

void BorderShimmerView::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    cover_->setGeometry(rect().adjusted(int(rimWidth), int(rimWidth), -int(rimWidth), -int(rimWidth)));
}

void BorderShimmerView::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // A further show event must not start a second chain of frames beside the running one.
    if (!ticking_) {
        ticking_ = true;
        scheduleFrame();
    }
}

void BorderShimmerView::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    ticking_ = false;
    // A frame already queued is not withdrawn; the new number makes it stale, so a quick hide and
    // show leaves one chain running.
    ++generation_;
}

void BorderShimmerView::scheduleFrame()
{
    QPointer<BorderShimmerView> self(this);
    const unsigned generation = generation_;
    platform::Dispatch::mainAfter(feedback_anim::DispatchTween::frameInterval, [self, generation] {
        // The pointer is tested first because the button may be gone when the callback runs.
        if (!self || !self->ticking_ || self->generation_ != generation)
            return;
        self->update();
        self->scheduleFrame();
    });
}

void BorderShimmerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const auto [start, end] = currentGradientPoints();
    const QSizeF size(this->size());
    QLinearGradient gradient(QPointF(start.x() * size.width(), start.y() * size.height()),
                             QPointF(end.x() * size.width(), end.y() * size.height()));
    gradient.setColorAt(0.0, Qt::white);
    gradient.setColorAt(0.45, QColor::fromRgbF(0.5f, 0.0f, 0.5f)); // the platform's purple
    gradient.setColorAt(0.55, Qt::blue);
    gradient.setColorAt(1.0, Qt::white);
    // The cover is a child and is painted after this, which leaves only the rim in view.
    painter.fillRect(rect(), gradient);
}
