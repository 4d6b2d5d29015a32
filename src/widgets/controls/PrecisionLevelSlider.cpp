// Notched precision slider on a kinetic scroll view.
#include "widgets/controls/PrecisionLevelSlider.h"

#include "widgets/controls/KineticScrollView.h"
#include "widgets/feedback/helpers/AnimationCurve.h"
#include "widgets/feedback/helpers/DispatchTween.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

#include <cmath>

// The notch strip: fills the scroll view and paints the notches where the
// content offset puts them, faded out towards the control's ends.
class PrecisionLevelSlider::Strip : public QWidget {
public:
    Strip(PrecisionLevelSlider* slider, QWidget* parent)
        : QWidget(parent)
        , slider_(slider)
    {
        // The strip covers the scroll view, so drags have to pass through it to reach the view.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The notches go into an image of their own because the mask below scales the alpha of
        // everything already painted on its target. Applied directly to the widget, it could also
        // wipe out what lies behind the strip.
        QImage image(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatio());
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Converts notch coordinates to strip coordinates: with the content frame at x 0 and an
        // offset of -100, a notch at x 50 is painted at x 150.
        const QPointF origin = slider_->contentFrame().topLeft() - slider_->scrollView()->contentOffset();
        for (const NotchLayer& notch : slider_->notchLayers())
            painter.fillRect(notch.frame.translated(origin), notch.backgroundColor);
        // The edge fade masks the strip: visible in the middle fifth only.
        const QRectF fade = slider_->gradientLayerFrame().translated(-mapTo(slider_, QPoint(0, 0)));
        QLinearGradient mask(fade.topLeft(), fade.topRight());
        mask.setColorAt(0.0, Qt::transparent);
        mask.setColorAt(0.4, Qt::black);
        mask.setColorAt(0.6, Qt::black);
        mask.setColorAt(1.0, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), mask);
        painter.end();
        QPainter(this).drawImage(0, 0, image);
    }

private:
    PrecisionLevelSlider* slider_;
};

// The fixed centre mark, above the scroll view.
class PrecisionLevelSlider::CentreMark : public QWidget {
public:
    CentreMark(PrecisionLevelSlider* slider)
        : QWidget(slider)
        , slider_(slider)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The mark's frame is in the control's coordinates, which holds only while this widget
        // covers the whole control.
        const NotchLayer& mark = slider_->centerNotchLayer();
        painter.fillRect(mark.frame, mark.backgroundColor);
    }

private:
    PrecisionLevelSlider* slider_;
};

PrecisionLevelSlider::PrecisionLevelSlider(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    scrollView_ = new KineticScrollView(this);
    scrollView_->setGeometry(rect());
    strip_ = new Strip(this, scrollView_);
    strip_->setGeometry(scrollView_->rect());
    centreMark_ = new CentreMark(this);
    centreMark_->setGeometry(rect());
    centreMark_->raise();
    // layoutNotches() writes to these entries by index and reads the last one, so all 31 must
    // exist before the first layout.
    for (int i = 0; i < notchCount; ++i)
        notches_.append(NotchLayer{});
    spring_ = new feedback_anim::DispatchTween(this);

    connect(scrollView_, &KineticScrollView::didScroll, this, &PrecisionLevelSlider::onDidScroll);
    connect(scrollView_, &KineticScrollView::willBeginDragging, this, &PrecisionLevelSlider::editingDidBegin);
    connect(scrollView_, &KineticScrollView::didEndDragging, this, &PrecisionLevelSlider::onDidEndDragging);
    connect(scrollView_, &KineticScrollView::didEndDecelerating, this, &PrecisionLevelSlider::onDidEndDecelerating);
}

PrecisionLevelSlider::~PrecisionLevelSlider() = default;

void PrecisionLevelSlider::setLongNotchColor(const QColor& colour)
{
    longNotchColor_ = colour;
    layoutNotches();
}

void PrecisionLevelSlider::setShortNotchColor(const QColor& colour)
{
    shortNotchColor_ = colour;
    layoutNotches();
}

void PrecisionLevelSlider::setCenterNotchColor(const QColor& colour)
{
    centerNotchColor_ = colour;
    layoutNotches();
}

// During a drag or glide the value is stored but the strip stays with the user; in continuous mode
// the next movement then replaces the stored value.
void PrecisionLevelSlider::setValue(float value)
{
    value_ = value;
    if (!scrollView_->isDragging() && !scrollView_->isDecelerating())
        animateToValue();
}

void PrecisionLevelSlider::setMinimumValue(float minimum)
{
    minimum_ = minimum;
    animateToValue();
}

void PrecisionLevelSlider::setMaximumValue(float maximum)
{
    maximum_ = maximum;
    animateToValue();
}

// Maps the value to a fraction of the content width, then subtracts the left inset. In a control
// 310 wide the content is 299.5 wide and the inset 155, so value 0 in the range -5 to 5 gives
// 149.75 - 155 = -5.25.
QPointF PrecisionLevelSlider::offsetForValue(float value) const
{
    const double span = double(maximum_) - double(minimum_);
    // Equal ends leave no range to place a value in: the strip stands at its start.
    const double fraction = span == 0.0 ? 0.0 : (double(value) - double(minimum_)) / span;
    return QPointF(fraction * contentFrame_.width() - scrollView_->contentInset().left(), 0.0);
}

// The inverse of offsetForValue(), except that the fraction is clamped, so a strip pulled past its
// end reads as the minimum or maximum. With content 299.5 wide and an inset of 155, offset -155
// reads as the minimum and 144.5 as the maximum.
float PrecisionLevelSlider::valueOfPosition() const
{
    const double width = contentFrame_.width();
    const double fraction =
        width <= 0.0 ? 0.0
                     : std::clamp((scrollView_->contentOffset().x() + scrollView_->contentInset().left()) / width,
                                  0.0, 1.0);
    return float(double(minimum_) + (double(maximum_) - double(minimum_)) * fraction);
}

void PrecisionLevelSlider::animateToValue()
{
    const QPointF target = offsetForValue(value_);
    const QPointF from = scrollView_->contentOffset();
    // A critically damped spring from where the strip stands, with no start velocity.
    QPointer<KineticScrollView> view(scrollView_);
    // The target is fixed when the spring starts and does not follow a later change of size;
    // layoutNotches() stops the spring for that reason.
    spring_->start(springDuration, [view, from, target](double t) {
        if (!view)
            return;
        const double p = feedback_anim::spring(t * springDuration, springDuration, 1.0, 0.0);
        view->setContentOffset(from + (target - from) * p);
    });
}

// The order matters: the notches give the content width, that gives the inset, and
// offsetForValue() needs both to place the strip.
void PrecisionLevelSlider::layoutNotches()
{
    const double W = width(), H = height();
    gradientFrame_ = QRectF(0, 0, W, H);

    // Whole-number spacing: widths of 310 and 325 both give 10, and the space left over is shared
    // between the two sides through the inset.
    const double spacing = std::floor(W / notchCount);
    const double mid = H * 0.5;
    for (int i = 0; i < notchCount; ++i) {
        const double x = i * spacing;
        NotchLayer& notch = notches_[i];
        if (i % 5 == 0) {
            notch.backgroundColor = longNotchColor_;
            // Long notches are centred on their x, and number 15, the middle of 0 to 30, gets the
            // larger size.
            const QSizeF size = i == 15 ? QSizeF(4, 20) : QSizeF(1, 10);
            notch.frame = QRectF(x - size.width() / 2, mid - size.height() / 2, size.width(), size.height());
        } else {
            notch.backgroundColor = shortNotchColor_;
            notch.frame = QRectF(x, mid - 3, 1, 6);
        }
    }
    centerNotch_ = NotchLayer{QRectF(W / 2, mid - 20, 1, 40), centerNotchColor_};

    // The last notch is 1 wide, so the content ends at its left edge: at a spacing of 10 its frame
    // runs from 299.5 to 300.5 and the content is 299.5 wide.
    const double contentWidth = notches_.last().frame.right() - 1;
    contentFrame_ = QRectF(contentFrame_.topLeft(), QSizeF(contentWidth, H));
    scrollView_->setContentSize(contentFrame_.size());
    // For content narrower than the view this comes to half the view's width, which lets either
    // end of the strip reach the centre mark: 5.25 + 149.75 = 155 in a view 310 wide.
    const double side = std::max(scrollView_->width() - contentWidth, 0.0) * 0.5 + contentWidth * 0.5;
    scrollView_->setContentInset(QMarginsF(side, 0, side, 0));
    // The strip stands where the value is, measured on the strip just laid
    // out (a single pass after a resize places it right).
    if (!scrollView_->isDragging() && !scrollView_->isDecelerating()) {
        // A spring still running aims at an offset worked out for the old layout and would pull
        // the strip away again.
        spring_->stop();
        scrollView_->setContentOffset(offsetForValue(value_));
    }
    strip_->update();
    centreMark_->update();
}

void PrecisionLevelSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scroll view needs its new size first, since layoutNotches() derives the inset from its
    // width.
    scrollView_->setGeometry(rect());
    strip_->setGeometry(scrollView_->rect());
    centreMark_->setGeometry(rect());
    layoutNotches();
}

void PrecisionLevelSlider::takeValueOfPosition()
{
    value_ = valueOfPosition();
    emit valueChanged(value_);
}

void PrecisionLevelSlider::onDidScroll()
{
    // Movement from the spring or from a new layout is not the user's. Without this test,
    // positions passed on the way to a value could be read back and overwrite it.
    if (scrollView_->width() <= 0 || !(scrollView_->isDragging() || scrollView_->isDecelerating()))
        return;
    if (continuous_)
        takeValueOfPosition();
}

void PrecisionLevelSlider::onDidEndDragging(bool willDecelerate)
{
    // A strip that keeps gliding ends the interaction when it stops.
    if (willDecelerate)
        return;
    // The final value is stored and announced before editingDidEnd, so a listener to that signal
    // already reads the new value.
    if (!continuous_)
        takeValueOfPosition();
    emit editingDidEnd();
}

void PrecisionLevelSlider::onDidEndDecelerating()
{
    if (continuous_)
        emit editingDidEnd();
    else
        takeValueOfPosition();
}
