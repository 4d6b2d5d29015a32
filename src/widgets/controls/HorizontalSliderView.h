// A slider whose own groove is hidden, drawn over a thin track line of its
// own and an indicator line that follows the thumb: from the track's start
// for `zeroToHundred`, from the track's middle for `negHundredToHundred` (a
// negative width left of the middle); other ranges leave the indicator where
// it is. The indicator ends at the thumb's centre. While the user slides,
// reaching either end of the range gives a selection feedback. Taps on the
// view outside the slider are absorbed.
#pragma once

#include "catalogue/SliderValueRange.h"

#include <QPointer>
#include <QRectF>
#include <QSlider>
#include <QWidget>

class SelectionFeedbackGenerator;

// A QSlider that draws only its thumb.
class TrackHiddenSlider : public QSlider {
    Q_OBJECT
public:
    explicit TrackHiddenSlider(QWidget* parent = nullptr);

    // The groove and the thumb as the style lays them out, in the slider's coordinates.
    QRect trackRect() const;
    QRect thumbRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class HorizontalSliderView : public QWidget {
    Q_OBJECT
public:
    explicit HorizontalSliderView(QWidget* parent = nullptr);

    SliderValueRange valueRange = SliderValueRange::zeroToHundred;
    QPointer<TrackHiddenSlider> slider;
    QPointer<QWidget> trackAdjustmentIndicator;
    float value = 0;       // stored only
    QPointer<QWidget> trackView;
    SelectionFeedbackGenerator* const feedbackGenerator;
    float originValue = 0; // stored only
    bool isSliding = false;

    // The indicator's frame as laid out (its width may be negative; the
    // widget covers the same span).
    QRectF indicatorFrame() const { return indicatorFrame_; }
    QRectF trackFrame() const { return trackFrame_; }

    void sliderValueChanged();
    // Taps do nothing: they only stop at the view.
    void tap() {}
    void layoutSubviews();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRectF indicatorFrame_;
    QRectF trackFrame_;
};
