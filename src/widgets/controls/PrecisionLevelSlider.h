// A fine-adjustment control: a strip of 31 notches scrolls under a fixed
// centre mark, and the value is read from where the strip stands under the
// mark. Every fifth notch is long (the middle one, 4 by 20, longest), the
// strip fades out towards both ends, and it scrolls kinetically.
//
// It reports like a platform control: editingDidBegin when a drag starts,
// valueChanged when the user's scrolling changes the value (every movement
// when continuous, once at the end of the interaction otherwise) and
// editingDidEnd when the interaction ends (a non-continuous slider whose
// strip glides to a stop reports only its valueChanged then).
//
// With the minimum equal to the maximum the strip stands at its start and
// every value read from it is the minimum.
#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

class KineticScrollView;

namespace feedback_anim {
class DispatchTween;
}

class PrecisionLevelSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float value READ value WRITE setValue)
    Q_PROPERTY(float minimumValue READ minimumValue WRITE setMinimumValue)
    Q_PROPERTY(float maximumValue READ maximumValue WRITE setMaximumValue)
    Q_PROPERTY(bool isContinuous READ isContinuous WRITE setContinuous)
public:
    static constexpr int notchCount = 31;
    static constexpr double springDuration = 0.3; // seconds

    // A coloured rectangle drawn on the strip (or, for the centre mark, on the control).
    struct NotchLayer {
        QRectF frame;
        QColor backgroundColor;
    };

    explicit PrecisionLevelSlider(QWidget* parent = nullptr);
    ~PrecisionLevelSlider() override;

    QColor longNotchColor() const { return longNotchColor_; }
    void setLongNotchColor(const QColor& colour);
    QColor shortNotchColor() const { return shortNotchColor_; }
    void setShortNotchColor(const QColor& colour);
    QColor centerNotchColor() const { return centerNotchColor_; }
    void setCenterNotchColor(const QColor& colour);

    float value() const { return value_; }
    // Stores the value and, unless the user is moving the strip, springs the
    // strip to it in 0.3 s. The value is not clamped to the range.
    void setValue(float value);
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    KineticScrollView* scrollView() const { return scrollView_; }
    // The notch strip's frame in the scroll view's content, and its notches
    // in the strip's coordinates, left to right.
    QRectF contentFrame() const { return contentFrame_; }
    const QList<NotchLayer>& notchLayers() const { return notches_; }
    const NotchLayer& centerNotchLayer() const { return centerNotch_; }
    // The edge fade's frame (the control's bounds); clear, black, black, clear
    // at 0, 0.4, 0.6 and 1 from left to right.
    QRectF gradientLayerFrame() const { return gradientFrame_; }

    // Content offset of the scroll view that puts `value` under the centre mark.
    QPointF offsetForValue(float value) const;
    // The value that the strip's position under the centre mark stands for now.
    float valueOfPosition() const;

    // Lays the notches out for the current size (also done on each resize).
    void layoutNotches();

    QSize sizeHint() const override { return QSize(-1, 50); }

signals:
    void editingDidBegin();
    void valueChanged(float value);
    void editingDidEnd();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Strip;
    class CentreMark;

    void animateToValue();
    void onDidScroll();
    void onDidEndDragging(bool willDecelerate);
    void onDidEndDecelerating();
    void takeValueOfPosition();

    QColor longNotchColor_ = Qt::white;
    QColor shortNotchColor_ = QColor::fromRgbF(1, 1, 1, 0.8f);
    QColor centerNotchColor_ = QColor::fromRgbF(0.9f, 0.1f, 0.9f, 1.0f);
    float value_ = 0;
    float minimum_ = -5;
    float maximum_ = 5;
    bool continuous_ = true;

    KineticScrollView* scrollView_ = nullptr;
    Strip* strip_ = nullptr;
    CentreMark* centreMark_ = nullptr;
    QRectF contentFrame_;
    QList<NotchLayer> notches_;
    NotchLayer centerNotch_;
    QRectF gradientFrame_;
    feedback_anim::DispatchTween* spring_ = nullptr;
};
