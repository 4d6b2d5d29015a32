// Spoked activity indicator.
#include "widgets/feedback/helpers/ActivityIndicatorView.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace feedback_detail {

namespace {
// Draws a ring of spokes whose fade travels round while the indicator runs. A looping animation
// counts through the spokes, each new count is kept as `phase_`, and paintEvent derives every
// spoke's alpha from it. Animation and painting share this constant, which keeps them in step.
constexpr int kSpokes = 12;
}

ActivityIndicatorView::ActivityIndicatorView(Style style, QWidget* parent)
    : QWidget(parent)
    , style_(style)
    , color_(style == Style::large ? QColor(Qt::white) : QColor(153, 153, 153))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
    setVisible(false); // hidden while stopped, as the platform's indicator hides
}

QSize ActivityIndicatorView::sizeHint() const
{
    return style_ == Style::large ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicatorView::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ActivityIndicatorView::startAnimating()
{
    if (animating_)
        return;
    animating_ = true;
    setVisible(true);
    // Made at the first start and reused afterwards, so the connection below exists only once.
    if (!turn_) {
        // A pure visual: one turn a second, stepping from spoke to spoke.
        turn_ = new QVariantAnimation(this);
        turn_->setStartValue(0);
        turn_->setEndValue(kSpokes);
        turn_->setDuration(1000);
        turn_->setLoopCount(-1);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            // The end value 12 wraps to 0, the same picture as the start, so the loop closes
            // without a jump.
            const int phase = value.toInt() % kSpokes;
            if (phase != phase_) {
                phase_ = phase;
                update();
            }
        });
    }
    turn_->start();
}

void ActivityIndicatorView::stopAnimating()
{
    animating_ = false;
    if (turn_)
        turn_->stop();
    setVisible(false);
}

void ActivityIndicatorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double outer = side / 2.0;
    const double inner = outer * 0.45;
    const double thickness = std::max(2.0, side * 0.09);
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        // Adding kSpokes keeps the remainder from going negative: phase 2 and spoke 5 give 9, not
        // -3.
        const int age = (phase_ - i + kSpokes) % kSpokes;
        QColor spoke = color_;
        // Age 0 keeps the full alpha, and age 11, the oldest, keeps 1 - 0.75 = 0.25 of it.
        spoke.setAlphaF(color_.alphaF() * (1.0 - 0.75 * age / double(kSpokes - 1)));
        QPen pen(spoke, thickness, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // The quarter turn taken off puts spoke 0 at the top; y grows downwards, so the spokes run
        // clockwise.
        const double angle = 2 * M_PI * i / kSpokes - M_PI / 2;
        // The round cap reaches half a thickness past the line's end. At side 20 the line stops at
        // 9 and its cap at 10, the widget's edge.
        painter.drawLine(QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                         QPointF(std::cos(angle) * (outer - thickness / 2), std::sin(angle) * (outer - thickness / 2)));
    }
}

} // namespace feedback_detail
