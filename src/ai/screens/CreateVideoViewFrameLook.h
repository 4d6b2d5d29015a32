// How a frame button of the video effects screen looks: blurred while a job
// runs and dimmed for a model that takes no frame. One effect does both,
// since graphics effects cannot be nested (an effect over a widget that has
// its own effect paints nothing).
#pragma once

#include <QGraphicsEffect>

class CreateVideoViewFrameLook : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit CreateVideoViewFrameLook(QObject* parent = nullptr);

    double blurRadius() const { return blurRadius_; }
    void setBlurRadius(double radius);
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

    QRectF boundingRectFor(const QRectF& rect) const override;

    // `image` blurred by a Gaussian of about `radius` pixels (three box
    // passes each way); transparent pixels around it take part, so edges fade.
    static QImage blurred(const QImage& image, double radius);

protected:
    void draw(QPainter* painter) override;

private:
    double blurRadius_ = 0;
    double opacity_ = 1;
};
