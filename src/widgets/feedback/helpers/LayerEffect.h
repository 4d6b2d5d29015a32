// What a view's layer adds to its drawing in this folder: an opacity and a
// transform about the view's centre (scale and rotation), drawn as a graphics
// effect so the whole subtree follows. The HUD's bezel animates through it and
// the attention animations turn and scale buttons with it.
#pragma once

#include <QGraphicsEffect>

namespace feedback_detail {

class LayerEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit LayerEffect(QObject* parent = nullptr);

    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScale(double sx, double sy);
    // Radians, clockwise on screen.
    double rotation() const { return rotation_; }
    void setRotation(double radians);
    bool isIdentity() const { return scaleX_ == 1.0 && scaleY_ == 1.0 && rotation_ == 0.0; }

    // The effect installed on `widget`, made on first use.
    static LayerEffect* of(QWidget* widget);

protected:
    void draw(QPainter* painter) override;
    QRectF boundingRectFor(const QRectF& rect) const override;

private:
    double opacity_ = 1.0;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    double rotation_ = 0.0;
};

} // namespace feedback_detail
