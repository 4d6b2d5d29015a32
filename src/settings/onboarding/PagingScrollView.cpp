#include "settings/onboarding/PagingScrollView.h"

#include "platform/dispatch/Dispatch.h"
#include "settings/onboarding/OnboardPaging.h"
#include "widgets/feedback/helpers/DispatchTween.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using platform::Dispatch;

PagingScrollView::PagingScrollView(QWidget* parent) : QWidget(parent)
{
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("contentView"));
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    tween_ = new feedback_anim::DispatchTween(this);
    setFocusPolicy(Qt::StrongFocus);
}

void PagingScrollView::setContentSize(const QSizeF& size)
{
    contentSize_ = size;
    content_->resize(size.toSize());
}

double PagingScrollView::maxOffsetX() const
{
    return std::max(0.0, contentSize_.width() - width());
}

int PagingScrollView::pageCount() const
{
    if (width() <= 0)
        return 0;
    return int(std::lround(contentSize_.width() / width()));
}

bool PagingScrollView::isAnimating() const { return tween_->isRunning(); }

void PagingScrollView::applyOffset(const QPointF& offset)
{
    offset_ = offset;
    content_->move(-int(std::lround(offset.x())), -int(std::lround(offset.y())));
    emit didScroll();
}

void PagingScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    if (animated) {
        animateTo(offset, false);
        return;
    }
    tween_->stop();
    applyOffset(offset);
}

void PagingScrollView::animateTo(const QPointF& target, bool userStarted)
{
    const QPointF from = offset_;
    QPointer<PagingScrollView> self(this);
    tween_->start(
        animationSeconds,
        [self, from, target](double t) {
            if (!self)
                return;
            // Ease out: quick at first, gently onto the page.
            const double eased = 1.0 - std::pow(1.0 - t, 3.0);
            self->applyOffset(from + (target - from) * eased);
        },
        [self, userStarted](bool finished) {
            if (self && finished && userStarted)
                emit self->didEndDecelerating();
        });
}

void PagingScrollView::settleOnPage(int page)
{
    animateTo(QPointF(double(page) * width(), offset_.y()), true);
}

void PagingScrollView::stepPage(int step)
{
    if (!scrollEnabled_ || width() <= 0)
        return;
    const int pages = pageCount();
    if (pages <= 0)
        return;
    // From the page being settled on when a move is already under way.
    const int from = OnboardPaging::roundedPage(OnboardPaging::position(offset_.x(), width()));
    const int page = std::clamp(from + step, 0, pages - 1);
    settleOnPage(page);
}

void PagingScrollView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    dragging_ = false;
    moved_ = false;
    pressPosition_ = event->position();
    dragStartOffsetX_ = offset_.x();
    event->accept();
}

void PagingScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const double dx = event->position().x() - pressPosition_.x();
    if (!dragging_) {
        if (std::abs(dx) < QApplication::startDragDistance())
            return;
        // A pointer that went this far is no tap, whether or not it may scroll.
        moved_ = true;
        if (!scrollEnabled_)
            return;
        dragging_ = true;
        tween_->stop();
        dragStartOffsetX_ = offset_.x();
        pressPosition_ = event->position();
        return;
    }
    const double x = std::clamp(dragStartOffsetX_ - dx, 0.0, maxOffsetX());
    applyOffset(QPointF(x, offset_.y()));
}

void PagingScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    pressed_ = false;
    if (!dragging_) {
        if (!moved_)
            emit tapped();
        return;
    }
    dragging_ = false;
    settleOnPage(OnboardPaging::snapPage(dragStartOffsetX_, offset_.x(), width(), pageCount()));
}

void PagingScrollView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!scrollEnabled_ || width() <= 0)
        return;
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull()) {
        // A trackpad: follow the fingers, then settle once they pause.
        const int along = std::abs(pixels.x()) >= std::abs(pixels.y()) ? pixels.x() : pixels.y();
        if (!swiping_) {
            swiping_ = true;
            tween_->stop();
            swipeStartOffsetX_ = offset_.x();
        }
        applyOffset(QPointF(std::clamp(offset_.x() - along, 0.0, maxOffsetX()), offset_.y()));
        const unsigned generation = ++swipeGeneration_;
        QPointer<PagingScrollView> self(this);
        Dispatch::mainAfter(swipeSettleSeconds, [self, generation] {
            if (!self || self->swipeGeneration_ != generation || !self->swiping_)
                return;
            self->swiping_ = false;
            self->settleOnPage(OnboardPaging::snapPage(self->swipeStartOffsetX_, self->offset_.x(), self->width(),
                                                       self->pageCount()));
        });
        return;
    }
    // A mouse wheel: one page per notch, down or right for the next page.
    const QPoint angle = event->angleDelta();
    const int along = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    wheelAngle_ += along;
    while (std::abs(wheelAngle_) >= 120) {
        const int step = wheelAngle_ < 0 ? 1 : -1;
        wheelAngle_ += step * 120;
        stepPage(step);
    }
}

void PagingScrollView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
        stepPage(1);
        break;
    case Qt::Key_Left:
        stepPage(-1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
