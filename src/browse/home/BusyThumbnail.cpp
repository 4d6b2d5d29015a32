/*
 * Paints a picture, faded and blurred, beneath an animation and a caption that are child widgets
 * covering the whole tile. Showing the tile starts a chain of delayed ticks that each move the
 * blur and schedule the next, and hiding it ends the chain. Painting works from a copy of the
 * picture scaled to the tile, which is dropped whenever the picture or the size changes and
 * rebuilt at the next paint.
 */
#include "browse/home/BusyThumbnail.h"

#include "common/ImageHelpers.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/FontSubstitution.h"
#include "widgets/controls/DotGalaxy.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>

namespace {
constexpr double cornerRadius = 8;
}

BusyThumbnail::BusyThumbnail(QImage image, QWidget* parent) : QWidget(parent), image(std::move(image))
{
    setObjectName(QStringLiteral("BusyThumbnail"));
    setFixedHeight(maxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    galaxy_ = new DotGalaxy(this);
    label_ = new QLabel(QStringLiteral("GENERATING VIDEO"), this);
    label_->setFont(platform::ui::fontNamed(QStringLiteral("PirulenRg-Regular"), 14));
    label_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyThumbnail::setImage(const QImage& value)
{
    // The key tells whether both images share the same data, which is cheaper than comparing
    // pixels; equal pictures loaded separately still count as different.
    if (value.cacheKey() == image.cacheKey())
        return;
    image = value;
    filled_ = QImage();
    update();
}

void BusyThumbnail::tick()
{
    ++ticks_;
    if (increasing) {
        blurAmount += blurStep;
        // Repeated steps of 0.05 are not exact in binary, so the turning points are tested as
        // ranges and the blur may end slightly outside them.
        if (blurAmount >= maxBlur)
            increasing = false;
    } else {
        blurAmount -= blurStep;
        if (blurAmount <= 0)
            increasing = true;
    }
    update();
}

void BusyThumbnail::scheduleTick()
{
    QPointer<BusyThumbnail> self(this);
    // Without this number, hiding and showing the tile again within one interval would leave two
    // chains running and double the speed.
    const int generation = generation_;
    platform::Dispatch::mainAfter(tickInterval, [self, generation] {
        if (!self || self->generation_ != generation)
            return;
        self->tick();
        self->scheduleTick();
    });
}

void BusyThumbnail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleTick();
}

void BusyThumbnail::hideEvent(QHideEvent* event)
{
    ++generation_;
    QWidget::hideEvent(event);
}

void BusyThumbnail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    filled_ = QImage();
    galaxy_->setGeometry(rect());
    label_->setGeometry(rect());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The animation is a child that paints itself, so the clip in paintEvent does not reach it and
    // it needs its own rounded mask.
    galaxy_->setMask(QRegion(clip.toFillPolygon().toPolygon()));
}

void BusyThumbnail::paintEvent(QPaintEvent*)
{
    if (size().isEmpty())
        return;
    if (filled_.isNull() && !image.isNull())
        filled_ = aspectFilled(image, QSizeF(size()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.setOpacity(0.7);
    // The blur is applied afresh to the unblurred copy at each paint, so it does not build up.
    if (!filled_.isNull())
        painter.drawImage(0, 0, blurAmount > 0 ? blurred(filled_, blurAmount) : filled_);
}
