// The editor's tool slider: a thick track (6 points), a grey minimum track,
// values as floats between `minimumValue` and `maximumValue`, and a detent at
// a rest value with one haptic tick when the value settles on it.
#pragma once

#include <QRectF>
#include <QSlider>

// The impact feedback a detent fires. Desktops have no haptic engine, so an
// impact is only counted and announced.
class ImpactFeedbackGenerator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void prepare() { prepared_ = true; }
    bool isPrepared() const { return prepared_; }
    void impactOccurred();
    int impactCount() const { return impacts_; }

signals:
    void impacted();

private:
    bool prepared_ = false;
    int impacts_ = 0;
};

class PDLSlider : public QSlider {
    Q_OBJECT
public:
    explicit PDLSlider(QWidget* parent = nullptr);

    bool didVibrate = false;
    ImpactFeedbackGenerator* feedbackGenerator = nullptr;
    double trackHeight = 6;

    float minimumValue() const { return minimum_; }
    float maximumValue() const { return maximum_; }
    void setRange(float minimum, float maximum);
    float value() const;
    void setValue(float value);

    // The default track (the bounds' middle line) moved up by half the track
    // height and made `trackHeight` high.
    QRectF trackRectForBounds(const QRectF& bounds) const;

    // The handle's diameter (points).
    static constexpr double thumbDiameter = 28;
    // The square the handle fills at the current value, in the slider's
    // coordinates (an upright slider grows upwards).
    QRectF thumbRect() const;
    // The value whose handle centre lies at `point` along the slider,
    // within the range.
    float valueAtPoint(const QPointF& point) const;

    // The value with the detent: it sticks at `restValue` while `rawValue` is
    // within 5 % of `span` of it and moves 10/9 as fast outside, never past
    // the slider's range. One tick on entering the rest value, re-armed once
    // the value has left it by more than 0.02.
    float playHaptic(float restValue, float rawValue, float span);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kSteps = 10000;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
};
