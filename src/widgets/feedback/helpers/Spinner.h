// The two-ring activity indicator: an outer and an inner arc turning in
// opposite directions at different speeds, with an optional text in the
// middle. The blur loader of the view helpers shows it in its middle.
//
// Every look property only stores its value (an interface file sets them by
// name, see the Q_PROPERTY list); the spinner applies them when it next draws.
// Drawing builds the rings and the label, or brings the ones an earlier pass
// built up to date: a second pass adds nothing and leaves running rotations
// alone, so the repaints the turning rings cause cost nothing.
#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

enum class SpinnerStyle { None, Light, Dark };

// One ring of the spinner: the oval inscribed in its bounds, filled and
// stroked from the start of the path (three o'clock, running clockwise) to
// `endStroke` of its length, with round caps, turned by `rotation` radians
// clockwise about its centre. Qt clips a child to its parent, so the stroke
// is drawn inside the bounds (the oval is inset by half the line width).
class SpinnerRing : public QWidget {
    Q_OBJECT
public:
    explicit SpinnerRing(QWidget* parent = nullptr);

    double lineWidth = 5;
    double endStroke = 0.5;
    QColor fillColor = Qt::transparent;
    QColor strokeColor = Qt::transparent;

    // Sets the look and repaints only when something changed.
    void configure(double width, double end, const QColor& fill, const QColor& stroke);

    double rotation() const { return rotation_; }
    void setRotation(double radians);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double rotation_ = 0;
};

class Spinner : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool hidesWhenStopped MEMBER hidesWhenStopped)
    Q_PROPERTY(QColor outerFillColor MEMBER outerFillColor)
    Q_PROPERTY(QColor outerStrokeColor MEMBER outerStrokeColor)
    Q_PROPERTY(double outerLineWidth MEMBER outerLineWidth)
    Q_PROPERTY(double outerEndStroke MEMBER outerEndStroke)
    Q_PROPERTY(double outerAnimationDuration MEMBER outerAnimationDuration)
    Q_PROPERTY(bool enableInnerLayer MEMBER enableInnerLayer)
    Q_PROPERTY(QColor innerFillColor MEMBER innerFillColor)
    Q_PROPERTY(QColor innerStrokeColor MEMBER innerStrokeColor)
    Q_PROPERTY(double innerLineWidth MEMBER innerLineWidth)
    Q_PROPERTY(double innerEndStroke MEMBER innerEndStroke)
    Q_PROPERTY(double innerAnimationDuration MEMBER innerAnimationDuration)
    Q_PROPERTY(QString labelText MEMBER labelText)
    Q_PROPERTY(QString labelFont MEMBER labelFont)
    Q_PROPERTY(QColor labelTextColor MEMBER labelTextColor)
    Q_PROPERTY(double labelFontSize MEMBER labelFontSize)
public:
    explicit Spinner(QWidget* parent = nullptr);
    explicit Spinner(const QRect& frame, QWidget* parent = nullptr);

    // `Light` and `Dark` overwrite the stroke and label colours when drawing;
    // `None` keeps the configured ones.
    SpinnerStyle Style = SpinnerStyle::Light;
    // The ring colours of the `Light` style ("00e78b" and "760ff3").
    QColor innerColor;
    QColor outerColor;
    bool hidesWhenStopped = false; // stored only
    QColor outerFillColor = Qt::transparent;
    QColor outerStrokeColor = Qt::transparent;
    double outerLineWidth = 5;     // points
    double outerEndStroke = 0.5;   // fraction of the ring drawn
    double outerAnimationDuration = 2.0; // seconds per turn
    bool enableInnerLayer = true;
    QColor innerFillColor = Qt::transparent;
    QColor innerStrokeColor;       // the platform's grey
    double innerLineWidth = 5;
    double innerEndStroke = 0.5;
    double innerAnimationDuration = 1.6;
    QString labelText;
    QString labelFont = QStringLiteral("Helvetica");
    QColor labelTextColor = Qt::black;
    double labelFontSize = 11;
    double currentInnerRotation = 0; // stored only
    double currentOuterRotation = 0; // stored only
    SpinnerRing* const innerView;
    SpinnerRing* const outerView;

    // Turns the outer ring from 2π to 0 (anticlockwise), endlessly, under the
    // key "rotateOuter"; a second call restarts it.
    void animateOuterRing();
    // Turns the inner ring from 0 to 2π (clockwise), endlessly, under the key "rotateInner".
    void animateInnerRing();

    bool hasAnimation(const QString& key) const { return animations_.contains(key); }
    QVariantAnimation* animation(const QString& key) const { return animations_.value(key); }
    double outerAngle() const { return outerView->rotation(); }
    double innerAngle() const { return innerView->rotation(); }

    // The text label, made by the first drawing pass (nullptr before).
    QLabel* label() const { return label_; }

    // What a drawing pass does, callable on its own: applies the style, sizes
    // and centres the rings and the label, shows the spinner and starts the
    // rotations that are not running yet.
    void buildRings();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addTurn(const QString& key, double from, double to, double seconds, SpinnerRing* ring);

    QLabel* label_ = nullptr;
    QHash<QString, QVariantAnimation*> animations_;
};
