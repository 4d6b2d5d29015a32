// Slider with a track line and a thumb-following indicator.
#include "widgets/controls/HorizontalSliderView.h"

#include "widgets/controls/SelectionFeedbackGenerator.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QStylePainter>

namespace {

QWidget* lineView(QWidget* parent, double grey)
{
    auto* line = new QWidget(parent);
    // The lines lie over the view, so they must let the mouse through for presses to reach what is
    // beneath them.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(float(grey), float(grey), float(grey), 1.0f));
    line->setPalette(palette);
    line->show();
    return line;
}

} // namespace

// ---- TrackHiddenSlider ------------------------------------------------------

TrackHiddenSlider::TrackHiddenSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    // QSlider's own default maximum is 99, so the range is set to make 100 reachable.
    setRange(0, 100);
}

QRect TrackHiddenSlider::trackRect() const
{
    // The style works from the option, so it is filled from the slider's present size, range and
    // value on each call; a rectangle kept from earlier would be stale after a move or resize.
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

QRect TrackHiddenSlider::thumbRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void TrackHiddenSlider::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The groove and its filled part stay undrawn; the thumb shows.
    option.subControls = QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, option);
}

// ---- HorizontalSliderView ---------------------------------------------------

HorizontalSliderView::HorizontalSliderView(QWidget* parent)
    : QWidget(parent)
    , feedbackGenerator(new SelectionFeedbackGenerator(this))
{
    // Later siblings are stacked above earlier ones: the track lies lowest, the indicator covers
    // it, and the slider with its thumb comes on top.
    trackView = lineView(this, 0.78);
    trackAdjustmentIndicator = lineView(this, 0.21);
    slider = new TrackHiddenSlider(this);
    slider->setGeometry(rect());
    slider->installEventFilter(this);
    connect(slider, &QSlider::valueChanged, this, &HorizontalSliderView::sliderValueChanged);
}

void HorizontalSliderView::sliderValueChanged()
{
    layoutSubviews();
    // The children are held by QPointer, which turns null when a child is destroyed;
    // layoutSubviews makes its own check.
    if (!slider)
        return;
    // The event filter sees a press before the slider does, so isSliding is already set when that
    // press changes the value. Setting the value from code outside a slide gives no feedback, and
    // resting at an end does not repeat it, since valueChanged comes only with a new value.
    if ((slider->value() == slider->minimum() || slider->value() == slider->maximum()) && isSliding)
        feedbackGenerator->selectionChanged();
}

void HorizontalSliderView::layoutSubviews()
{
    if (!slider || !trackView || !trackAdjustmentIndicator)
        return;
    // The slider is resized to the view before the groove and thumb are measured, because the
    // style derives both from the slider's size.
    QRect sliderFrame(slider->pos(), size());
    sliderFrame.moveCenter(rect().center());
    slider->setGeometry(sliderFrame);

    // The style's rectangles are in slider coordinates; adding the slider's position brings them
    // into the view's, where the lines are placed.
    const QRectF track = QRectF(slider->trackRect()).translated(slider->pos());
    const QRectF thumb = QRectF(slider->thumbRect()).translated(slider->pos());
    trackFrame_ = QRectF(track.left(), track.center().y(), track.width(), 1);
    trackView->setGeometry(trackFrame_.toRect());

    switch (valueRange) {
    case SliderValueRange::negHundredToHundred:
        // The width keeps its sign: with the track's middle at 100 and the thumb at 60, the frame
        // starts at 100 and is -40 wide.
        indicatorFrame_ = QRectF(track.center().x(), track.center().y(), thumb.center().x() - track.center().x(), 1);
        break;
    case SliderValueRange::zeroToHundred:
        // From the track's start to the thumb's centre.
        indicatorFrame_ = QRectF(track.left(), track.center().y(), thumb.center().x() - track.left(), 1);
        break;
    default:
        // The track line has already been placed here; only the indicator's frame and widget stay
        // as they were.
        return;
    }
    // A widget cannot have a negative width, so the span is turned round first: 100 with width -40
    // becomes 60 with width 40.
    trackAdjustmentIndicator->setGeometry(indicatorFrame_.normalized().toRect());
}

void HorizontalSliderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void HorizontalSliderView::mousePressEvent(QMouseEvent* event)
{
    isSliding = true;
    // Accepting the press keeps it from passing on to the parent widget.
    event->accept();
    tap();
}

void HorizontalSliderView::mouseReleaseEvent(QMouseEvent* event)
{
    isSliding = false;
    event->accept();
}

bool HorizontalSliderView::eventFilter(QObject* watched, QEvent* event)
{
    // Touches on the slider are touches on the view too.
    if (watched == slider) {
        if (event->type() == QEvent::MouseButtonPress)
            isSliding = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            isSliding = false;
    }
    // The filter only watches: the base class returns false, so the slider still handles the event
    // itself.
    return QWidget::eventFilter(watched, event);
}
