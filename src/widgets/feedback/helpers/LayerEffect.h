// What a view's layer adds to its drawing in this folder: an opacity, a
// transform about the view's centre (scale and rotation) and a drop shadow of
// the view's drawn pixels, drawn as a graphics effect so the whole subtree
// follows. The HUD's bezel animates through it, the attention animations turn
// and scale buttons with it, and the styling properties cast shadows with it.
#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPointF>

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

    // The shadow: the drawn pixels' alpha, blurred by `radius` points (the
    // standard deviation is half of it), in `color` at `opacity` (0: none),
    // moved by `offset` points.
    struct Shadow {
        QColor color = Qt::black;
        double opacity = 0.0;
        QPointF offset{0.0, -3.0};
        double radius = 3.0;
        bool operator==(const Shadow&) const = default;
    };
    const Shadow& shadow() const { return shadow_; }
    void setShadow(const Shadow& shadow);
    bool hasShadow() const { return shadow_.opacity > 0.0 && shadow_.color.alpha() > 0; }

    // The effect installed on `widget`, made on first use.
    static LayerEffect* of(QWidget* widget);

protected:
    void draw(QPainter* painter) override;
    QRectF boundingRectFor(const QRectF& rect) const override;

private:
    // Whether a view inside this effect's view has an effect of its own.
    bool holdsAnotherEffect() const;
    void followRest();

    double opacity_ = 1.0;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    double rotation_ = 0.0;
    Shadow shadow_;
};

} // namespace feedback_detail
