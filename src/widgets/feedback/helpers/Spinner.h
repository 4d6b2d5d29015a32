// The ring activity indicator: an outer and an inner half ring turning in
// opposite directions, drawn in `outerColor` and `innerColor`. The blur loader
// of the view helpers shows it in its middle.
#pragma once

#include <QColor>
#include <QHash>
#include <QWidget>

class QVariantAnimation;

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr);

    QColor innerColor;
    QColor outerColor;
    double lineWidth = 5;          // points, both rings
    double strokeEnd = 0.5;        // the part of each ring that is drawn
    double outerAnimationDuration = 2.0;
    double innerAnimationDuration = 1.6;
    double labelFontSize = 11;

    // Turns the outer ring from 2π to 0, endlessly, under the key "rotateOuter".
    void animateOuterRing();
    // Turns the inner ring from 0 to 2π, endlessly, under the key "rotateInner".
    void animateInnerRing();

    bool hasAnimation(const QString& key) const { return animations_.contains(key); }
    double outerAngle() const { return outerAngle_; }
    double innerAngle() const { return innerAngle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* addTurn(const QString& key, double from, double to, double seconds, double* angle);

    double outerAngle_ = 0;
    double innerAngle_ = 0;
    QHash<QString, QVariantAnimation*> animations_;
};
