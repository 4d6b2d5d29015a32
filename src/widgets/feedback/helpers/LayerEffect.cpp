// Opacity and centre transform of a view, drawn as a graphics effect.
#include "widgets/feedback/helpers/LayerEffect.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <vector>

namespace feedback_detail {

namespace {

// Blurs the alpha of `image` (premultiplied ARGB) with a Gaussian of `sigma`
// pixels, separably, and paints every pixel in `colour` scaled by `opacity`.
QImage shadowImage(const QImage& source, double sigma, const QColor& colour, double opacity)
{
    QImage alpha = source.convertToFormat(QImage::Format_Alpha8);
    alpha.setDevicePixelRatio(1.0);
    // A wide blur is computed on a smaller copy and scaled back: a shadow has
    // no detail finer than its blur, and the cost stays a few taps per pixel.
    const int shrink = std::max(1, int(sigma / 2));
    if (shrink > 1) {
        alpha = alpha.scaled(std::max(1, alpha.width() / shrink), std::max(1, alpha.height() / shrink),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        sigma /= shrink;
    }
    const int w = alpha.width(), h = alpha.height();
    if (sigma > 0.05 && w > 0 && h > 0) {
        const int reach = std::max(1, int(std::ceil(sigma * 3)));
        std::vector<float> kernel(2 * reach + 1);
        float sum = 0;
        for (int i = -reach; i <= reach; ++i)
            sum += kernel[i + reach] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
        for (float& k : kernel)
            k /= sum;
        std::vector<float> plane(size_t(w) * h), pass(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const uchar* row = alpha.constScanLine(y);
            for (int x = 0; x < w; ++x)
                plane[size_t(y) * w + x] = row[x];
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float acc = 0;
                for (int i = std::max(-reach, -x); i <= std::min(reach, w - 1 - x); ++i)
                    acc += kernel[i + reach] * plane[size_t(y) * w + x + i];
                pass[size_t(y) * w + x] = acc;
            }
        for (int y = 0; y < h; ++y) {
            uchar* row = alpha.scanLine(y);
            for (int x = 0; x < w; ++x) {
                float acc = 0;
                for (int i = std::max(-reach, -y); i <= std::min(reach, h - 1 - y); ++i)
                    acc += kernel[i + reach] * pass[size_t(y + i) * w + x];
                row[x] = uchar(std::clamp(acc + 0.5f, 0.0f, 255.0f));
            }
        }
    }
    if (shrink > 1)
        alpha = alpha.scaled(source.width(), source.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage tinted(source.width(), source.height(), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(source.devicePixelRatio());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    QColor paint = colour;
    paint.setAlphaF(float(std::clamp(colour.alphaF() * opacity, 0.0, 1.0)));
    painter.fillRect(tinted.rect(), paint);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(tinted.deviceIndependentSize())), alpha);
    return tinted;
}

} // namespace

LayerEffect::LayerEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
    followRest();
}

void LayerEffect::followRest()
{
    // At rest (opaque, untransformed, no shadow) the view draws as it would
    // without an effect, and so do the effects of the views inside it: drawn
    // through this effect's picture, Qt places an inner effect's view twice
    // as far from its parent as it lies.
    setEnabled(!(opacity_ >= 1.0 && isIdentity() && !hasShadow()));
}

void LayerEffect::setOpacity(double opacity)
{
    if (opacity_ == opacity)
        return;
    opacity_ = opacity;
    followRest();
    update();
}

void LayerEffect::setScale(double sx, double sy)
{
    if (scaleX_ == sx && scaleY_ == sy)
        return;
    scaleX_ = sx;
    scaleY_ = sy;
    followRest();
    updateBoundingRect();
    update();
}

void LayerEffect::setRotation(double radians)
{
    if (rotation_ == radians)
        return;
    rotation_ = radians;
    followRest();
    updateBoundingRect();
    update();
}

void LayerEffect::setShadow(const Shadow& shadow)
{
    if (shadow_ == shadow)
        return;
    shadow_ = shadow;
    followRest();
    updateBoundingRect();
    update();
}

bool LayerEffect::holdsAnotherEffect() const
{
    // Drawn straight onto the window's surface, a view's effect that meets
    // another effect below it opens a second painter on that surface, which
    // Qt refuses (the inner view is then not painted). Drawn through a
    // picture, the inner effect shares the picture's painter.
    const auto* widget = qobject_cast<const QWidget*>(parent());
    if (!widget)
        return false;
    for (const QWidget* child : widget->findChildren<QWidget*>())
        if (child->graphicsEffect() && child->graphicsEffect()->isEnabled() && child->isVisible())
            return true;
    return false;
}

LayerEffect* LayerEffect::of(QWidget* widget)
{
    if (auto* existing = qobject_cast<LayerEffect*>(widget->graphicsEffect()))
        return existing;
    auto* effect = new LayerEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

QRectF LayerEffect::boundingRectFor(const QRectF& source) const
{
    QRectF rect = source;
    if (hasShadow()) {
        const double reach = std::ceil(shadow_.radius * 1.5) + 1;
        rect |= source.translated(shadow_.offset).adjusted(-reach, -reach, reach, reach);
    }
    if (isIdentity())
        return rect;
    // Room for the largest of the scales and any turn.
    const double grow = std::max({scaleX_, scaleY_, 1.0}) * (rotation_ != 0.0 ? 1.5 : 1.0);
    const QPointF centre = rect.center();
    return QRectF(centre.x() - rect.width() * grow / 2, centre.y() - rect.height() * grow / 2,
                  rect.width() * grow, rect.height() * grow);
}

void LayerEffect::draw(QPainter* painter)
{
    if (opacity_ <= 0.0)
        return;
    const bool shadow = hasShadow();
    if (opacity_ >= 1.0 && isIdentity() && !shadow && !holdsAnotherEffect()) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset,
                                        shadow ? QGraphicsEffect::PadToEffectiveBoundingRect : QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QRectF source(offset, pixmap.deviceIndependentSize());
    QImage cast;
    if (shadow)
        cast = shadowImage(pixmap.toImage(), shadow_.radius * 0.5 * pixmap.devicePixelRatio(), shadow_.color,
                           shadow_.opacity);
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->translate(centre);
    painter->rotate(rotation_ * 180.0 / M_PI);
    painter->scale(scaleX_, scaleY_);
    painter->translate(-centre);
    if (shadow)
        painter->drawImage(source.topLeft() + shadow_.offset, cast);
    painter->drawPixmap(source.topLeft(), pixmap);
    painter->restore();
}

} // namespace feedback_detail
