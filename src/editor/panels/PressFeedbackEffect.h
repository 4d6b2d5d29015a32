// The short press feedback of the picker and element cells: 0.1 s to 96 %
// size and 96 % opacity about the cell's centre, then back at once. It is a
// graphics effect on the cell, so the cell and all its children are drawn
// scaled and faded together; its time comes from the dispatch clock.
#pragma once

#include <QGraphicsEffect>

namespace feedback_anim {
class DispatchTween;
}

class PressFeedbackEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    static constexpr double duration = 0.1;
    static constexpr double pressedScale = 0.96;
    static constexpr double pressedOpacity = 0.96;

    explicit PressFeedbackEffect(QObject* parent = nullptr);
    ~PressFeedbackEffect() override;

    // Animates from the current look to the pressed look; when that run ends,
    // or a new press interrupts it, the look returns to opacity 1 and scale 1.
    void play();
    bool isPlaying() const;

    double opacity() const { return opacity_; }
    double scale() const { return scale_; }

protected:
    void draw(QPainter* painter) override;
    QRectF boundingRectFor(const QRectF& rect) const override;

private:
    void setLook(double opacity, double scale);

    double opacity_ = 1.0;
    double scale_ = 1.0;
    feedback_anim::DispatchTween* tween_ = nullptr;
};
