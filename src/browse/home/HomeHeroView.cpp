#include "browse/home/HomeHeroView.h"

#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include <QPainter>
#include <QPainterPath>

HomeHeroView::HomeHeroView(bool tablet, QWidget* parent)
    : QWidget(parent), tablet_(tablet), picture_(platform::Services::current().resources().image(QStringLiteral("hero1.jpg")))
{
    setObjectName(QStringLiteral("homeHero"));
    setFixedHeight(frameHeight());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(1);
}

QRectF HomeHeroView::pictureRect() const
{
    if (picture_.isNull())
        return {};
    const QSizeF fitted = QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

void HomeHeroView::paintEvent(QPaintEvent*)
{
    const QRectF target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(target, cornerRadius(), cornerRadius());
    painter.setClipPath(clip);
    painter.drawImage(target, picture_);
}
