// Ring activity indicator with two counter-turning half rings.
#include "widgets/feedback/helpers/Spinner.h"

#include "common/ColorWithHexString.h"
#include "widgets/feedback/helpers/FeedbackStyle.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

Spinner::Spinner(QWidget* parent)
    : QWidget(parent)
    , innerColor(colorWithHexString(QStringLiteral("00e78b")))
    , outerColor(colorWithHexString(QStringLiteral("760ff3")))
{
}

QVariantAnimation* Spinner::addTurn(const QString& key, double from, double to, double seconds, double* angle)
{
    delete animations_.take(key);
    // A pure visual that repeats for as long as the spinner lives.
    auto* turn = new QVariantAnimation(this);
    turn->setStartValue(from);
    turn->setEndValue(to);
    turn->setDuration(int(seconds * 1000));
    turn->setLoopCount(-1);
    connect(turn, &QVariantAnimation::valueChanged, this, [this, angle](const QVariant& value) {
        *angle = value.toDouble();
        update();
    });
    animations_.insert(key, turn);
    turn->start();
    return turn;
}

void Spinner::animateOuterRing()
{
    addTurn(QStringLiteral("rotateOuter"), 2 * M_PI, 0.0, outerAnimationDuration, &outerAngle_);
}

void Spinner::animateInnerRing()
{
    addTurn(QStringLiteral("rotateInner"), 0.0, 2 * M_PI, innerAnimationDuration, &innerAngle_);
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double side = std::min(width(), height());
    const int span = -int(strokeEnd * 360 * 16);
    auto ring = [&](double radius, double angle, const QColor& colour) {
        if (radius <= 0)
            return;
        QPen pen(colour, lineWidth, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        // Qt counts angles anticlockwise from three o'clock in 1/16 degrees.
        const int start = int((-angle * 180.0 / M_PI + 90.0) * 16);
        painter.drawArc(box, start, span);
    };
    ring(side / 2 - lineWidth / 2 - 1, outerAngle_, outerColor);
    ring(side / 2 - lineWidth * 2.5 - 4, innerAngle_, innerColor);
}
