// Capsule button of the progress HUD.
#include "widgets/feedback/hud/ProgressHUDRoundedButton.h"

#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>

ProgressHUDRoundedButton::ProgressHUDRoundedButton(QWidget* parent)
    : QAbstractButton(parent)
{
}

void ProgressHUDRoundedButton::setTitleColor(const QColor& colour)
{
    titleColor_ = colour;
    update();
}

// Asks this instance only, through the protected isSignalConnected. A receiver on any one of the
// three signals is enough, so a button that handles just pressed still gets a size.
bool ProgressHUDRoundedButton::hasActions() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&QAbstractButton::clicked))
        || isSignalConnected(QMetaMethod::fromSignal(&QAbstractButton::released))
        || isSignalConnected(QMetaMethod::fromSignal(&QAbstractButton::pressed));
}

QSize ProgressHUDRoundedButton::sizeHint() const
{
    if (!hasActions())
        return QSize(0, 0);
    const QFontMetrics metrics(font());
    // A title 60 wide in a font 15 high gives 96 by 27.
    return QSize(metrics.horizontalAdvance(text()) + 20 + 16, metrics.height() + 12);
}

void ProgressHUDRoundedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = height() / 2.0;
    QPainterPath capsule;
    // The half-pixel inset keeps the 1-wide stroke inside the widget and centres it on pixels, so
    // the straight edges stay sharp.
    capsule.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (isDown()) {
        // Works on a copy, so the pressed alpha never reaches the border or the title.
        QColor fill = titleColor_;
        fill.setAlphaF(0.1);
        painter.fillPath(capsule, fill);
    }
    painter.strokePath(capsule, QPen(titleColor_, 1));
    painter.setPen(titleColor_);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
