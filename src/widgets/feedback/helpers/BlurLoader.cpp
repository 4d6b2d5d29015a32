// Loading overlay with blur, tint and ring spinner.
#include "widgets/feedback/helpers/BlurLoader.h"

#include "widgets/feedback/helpers/Spinner.h"
#include "widgets/feedback/helpers/VisualEffectView.h"

#include <QPainter>

BlurLoader::BlurLoader(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , spinner(new Spinner)
    // Display-P3 blue 0.4 is close to sRGB blue 0.42.
    , blurColor(QColor::fromRgbF(0.0f, 0.0f, 0.42f, 0.3f))
{
    setGeometry(frame);
    blurEffectView = new feedback_detail::VisualEffectView(feedback_detail::BlurStyle::dark, this);
    blurEffectView->setGeometry(rect());
    spinner->setParent(blurEffectView->contentView());
    spinner->setGeometry(0, 0, 100, 100);
    spinner->move(blurEffectView->contentView()->rect().center() - QPoint(50, 50) + QPoint(1, 1));
    spinner->show();
    spinner->animateOuterRing();
    spinner->animateInnerRing();
    setBackgroundColor(blurColor);
}

void BlurLoader::setBackgroundColor(const QColor& colour)
{
    background_ = colour;
    update();
}

void BlurLoader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The blur follows the loader; the spinner stays where it was centred.
    blurEffectView->setGeometry(rect());
}

void BlurLoader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}
