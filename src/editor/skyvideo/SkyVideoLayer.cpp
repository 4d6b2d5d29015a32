#include "editor/skyvideo/SkyVideoLayer.h"

#include "editor/skyvideo/SkyVideoPlayer.h"

SkyVideoLayer::SkyVideoLayer(SkyVideoPlayer* player, QGraphicsItem* parent)
    : CanvasImageView(parent), player_(player)
{
    setContentMode(ContentMode::scaleAspectFit);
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
