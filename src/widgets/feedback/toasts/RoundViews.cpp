/*
 * Paints the toast's round action button and round icon. Both widgets clip to a rounded shape and
 * pass their picture to one helper, which centres it, keeps its proportions and optionally
 * recolours it.
 */
#include "widgets/feedback/toasts/RoundButton.h"
#include "widgets/feedback/toasts/RoundImageView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QPainterPath circleClip(const QRect& rect)
{
    // A 35x35 widget gets radius 17.5, a full circle; a 60x30 one gets 15, which leaves straight
    // long sides.
    const qreal radius = std::min(rect.width(), rect.height()) / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return path;
}

// Draws `image` aspect-fit into `target`, tinted with `tint` when it is valid.
void drawFitted(QPainter& p, const QImage& image, const QRectF& target, const QColor& tint)
{
    if (image.isNull() || target.isEmpty())
        return;
    // A 64x48 image in a 25x25 target becomes 25x18.75, centred with 3.125 free above and below.
    QSizeF size = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
    const QRectF rect(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
    if (!tint.isValid()) {
        p.drawImage(rect, image);
        return;
    }
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tp(&tinted);
    // SourceIn keeps the image's alpha and replaces its colour, so only the shape of the picture
    // survives the tint.
    tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tp.fillRect(tinted.rect(), tint);
    tp.end();
    p.drawImage(rect, tinted);
}

} // namespace

RoundButton::RoundButton(QWidget* parent)
    : QAbstractButton(parent), backgroundColor(10, 132, 255)
{
    setCursor(Qt::PointingHandCursor);
}

void RoundButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipPath(circleClip(rect()));
    p.fillRect(rect(), isDown() ? backgroundColor.darker(130) : backgroundColor);
    // Too large an inset leaves an empty rectangle, which drawFitted skips: 18 on a 35 wide button
    // gives -1.
    const QRectF inner = QRectF(rect()).adjusted(contentInset, contentInset, -contentInset, -contentInset);
    if (!icon().isNull()) {
        const QImage image = icon().pixmap(inner.size().toSize() * devicePixelRatioF()).toImage();
        drawFitted(p, image, inner, Qt::white);
    }
}

RoundImageView::RoundImageView(QWidget* parent) : QWidget(parent) {}

RoundImageView::RoundImageView(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {}

void RoundImageView::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void RoundImageView::setTintColor(const QColor& color)
{
    tint_ = color;
    update();
}

void RoundImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipPath(circleClip(rect()));
    const bool isTemplate = image_.text(QStringLiteral("template")) == QLatin1String("true");
    // An invalid colour means no tint, so a template image is also drawn unchanged until
    // setTintColor supplies a valid one.
    drawFitted(p, image_, QRectF(rect()), isTemplate ? tint_ : QColor());
}
