#include "platform/ui/LoopingPlayerView.h"

#include <QMediaPlayer>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace platform::ui {

LoopingPlayerView::LoopingPlayerView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoopingPlayerView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    video_ = new QVideoWidget(this);
    video_->setAspectRatioMode(Qt::KeepAspectRatio);
    layout->addWidget(video_);
    player_ = new QMediaPlayer(this);
    player_->setVideoOutput(video_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            itemDidReachEnd(player_->source());
    });
}

void LoopingPlayerView::setSource(const QUrl& source) { player_->setSource(source); }
QUrl LoopingPlayerView::source() const { return player_->source(); }
void LoopingPlayerView::play() { player_->play(); }
void LoopingPlayerView::pause() { player_->pause(); }
void LoopingPlayerView::stop() { player_->stop(); }

void LoopingPlayerView::itemDidReachEnd(const QUrl& source)
{
    emit reachedEnd(source);
    if (source != player_->source())
        return;
    player_->setPosition(0);
    player_->play();
    emit restarted();
}

} // namespace platform::ui
