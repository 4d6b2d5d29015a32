#include "editor/panels/PressFeedbackEffect.h"

#include "widgets/feedback/helpers/DispatchTween.h"

#include <QPainter>

PressFeedbackEffect::PressFeedbackEffect(QObject* parent)
    : QGraphicsEffect(parent), tween_(new feedback_anim::DispatchTween(this))
{
    // Only a press draws through the effect; at rest the cell draws plainly,
    // so a fading panel around it never draws a second effect inside its own.
    setEnabled(false);
}

PressFeedbackEffect::~PressFeedbackEffect() = default;

void PressFeedbackEffect::play()
{
    const double fromOpacity = opacity_, fromScale = scale_;
    tween_->start(
        duration,
        [this, fromOpacity, fromScale](double t) {
            setLook(fromOpacity + (pressedOpacity - fromOpacity) * t, fromScale + (pressedScale - fromScale) * t);
        },
        // Finished or cut short by a new press: snap back, not animated.
        [this](bool) { setLook(1.0, 1.0); });
}

bool PressFeedbackEffect::isPlaying() const { return tween_->isRunning(); }

void PressFeedbackEffect::setLook(double opacity, double scale)
{
    if (opacity == opacity_ && scale == scale_)
        return;
    opacity_ = opacity;
    scale_ = scale;
    setEnabled(!(opacity_ >= 1.0 && scale_ == 1.0));
    update();
}

QRectF PressFeedbackEffect::boundingRectFor(const QRectF& rect) const { return rect; }

void PressFeedbackEffect::draw(QPainter* painter)
{
    if (opacity_ >= 1.0 && scale_ == 1.0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
