#include "editor/skyvideo/SkyVideoLayer.h"

#include "editor/skyvideo/SkyFrameFill.h"
#include "editor/skyvideo/SkyVideoPlayer.h"

#include <QPainter>

SkyVideoLayer::SkyVideoLayer(SkyVideoPlayer* player, QGraphicsItem* parent)
    : CanvasImageView(parent), player_(player)
{
    if (!player)
        return;
    if (!player->currentFrame().isNull())
        setImage(player->currentFrame());
    connect(player, &SkyVideoPlayer::frameChanged, this, [this](const QImage& frame) { setImage(frame); });
}

SkyVideoLayer* SkyVideoLayer::in(CanvasView* videoView)
{
    if (!videoView)
        return nullptr;
    for (CanvasView* view : videoView->subviews())
        if (auto* layer = qobject_cast<SkyVideoLayer*>(view))
            return layer;
    return nullptr;
}

void SkyVideoLayer::drawContent(QPainter* painter)
{
    CanvasView::drawContent(painter);
    const QImage frame = image();
    const QRectF area = bounds();
    if (frame.isNull() || area.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(area, frame, QRectF(sky_video::fillCrop(frame.size(), area.size())));
}
