// The stand-in for the platform's activity indicator: twelve spokes that fade
// round a circle. Large (the HUD's) is 37 points, medium (a busy button's) 20.
#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace feedback_detail {

class ActivityIndicatorView : public QWidget {
    Q_OBJECT
public:
    enum class Style { medium, large };

    explicit ActivityIndicatorView(Style style, QWidget* parent = nullptr);

    Style style() const { return style_; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    QColor color_;
    bool animating_ = false;
    int phase_ = 0;
    QVariantAnimation* turn_ = nullptr;
};

} // namespace feedback_detail
