// Dark material fill standing in for a blur-effect view.
#include "widgets/feedback/helpers/VisualEffectView.h"

#include <QPainter>
#include <QPainterPath>

namespace feedback_detail {

// Paints the rounded or square translucent fill that stands for each blur style. The style is
// fixed at construction, while a new corner radius is stored and schedules a repaint, which looks
// the colour up again.
VisualEffectView::VisualEffectView(BlurStyle style, QWidget* parent)
    : QWidget(parent)
    , style_(style)
{
}

void VisualEffectView::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    update();
}

QColor VisualEffectView::materialColour(BlurStyle style)
{
    switch (style) {
    case BlurStyle::dark:
        return QColor(10, 10, 12, 150);
    case BlurStyle::systemMaterialDark:
        return QColor(36, 36, 40, 225);
    case BlurStyle::systemUltraThinMaterialDark:
        return QColor(28, 28, 30, 110);
    }
    // Reached just for a value outside the three enumerators; the switch has no default, so
    // compilers can warn when a new style lacks a case.
    return QColor(0, 0, 0, 150);
}

void VisualEffectView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (cornerRadius_ > 0)
        path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    else
        path.addRect(QRectF(rect()));
    painter.fillPath(path, materialColour(style_));
}

} // namespace feedback_detail
