// Background and bezel of the progress HUD.
#include "widgets/feedback/hud/ProgressHUDBackgroundView.h"

#include "widgets/feedback/helpers/VisualEffectView.h"

#include <QPainter>
#include <QPainterPath>

using feedback_detail::BlurStyle;
using feedback_detail::VisualEffectView;

ProgressHUDBackgroundView::ProgressHUDBackgroundView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    applyStyle();
}

void ProgressHUDBackgroundView::setStyle(std::optional<BackgroundStyle> style)
{
    style_ = style;
    applyStyle();
}

void ProgressHUDBackgroundView::setColor(const QColor& colour)
{
    color_ = colour;
    update();
}

void ProgressHUDBackgroundView::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    if (effectView_)
        effectView_->setCornerRadius(radius);
    update();
}

void ProgressHUDBackgroundView::applyStyle()
{
    if (style_ == BackgroundStyle::blur) {
        delete effectView_;
        effectView_ = new VisualEffectView(BlurStyle::systemMaterialDark, this);
        effectView_->setCornerRadius(cornerRadius_);
        effectView_->setGeometry(rect());
        effectView_->lower();
        effectView_->show();
    } else {
        delete effectView_;
        effectView_ = nullptr;
    }
    update();
}

void ProgressHUDBackgroundView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (effectView_)
        effectView_->setGeometry(rect());
}

void ProgressHUDBackgroundView::paintEvent(QPaintEvent*)
{
    if (color_.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    painter.fillPath(path, color_);
}
