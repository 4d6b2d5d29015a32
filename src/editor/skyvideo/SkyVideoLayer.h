// The picture of a sky video player inside the sky's video view: it shows
// the player's current frame filling the view (centred, its overhang cut
// off, as the frames put into the sky are) and follows every frame change,
// so a drag on the sky video slider shows the frames as the seeks land.
#pragma once

#include "canvas/view/CanvasImageView.h"
#include "editor/skyvideo/SkyVideoPlayer.h"

#include <QPointer>


class SkyVideoLayer : public CanvasImageView {
    Q_OBJECT
public:
    explicit SkyVideoLayer(SkyVideoPlayer* player, QGraphicsItem* parent = nullptr);

    SkyVideoPlayer* player() const { return player_; }

    // The player layer among the subviews of a sky's video view, if any.
    static SkyVideoLayer* in(CanvasView* videoView);

protected:
    void drawContent(QPainter* painter) override;

private:
    QPointer<SkyVideoPlayer> player_;
};
