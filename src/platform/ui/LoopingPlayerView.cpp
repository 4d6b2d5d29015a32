/*
 * Loops a clip by reacting to the player's end-of-media status, counting valid frames to tell a
 * clip that really showed something from one that did not. An end leads either to an immediate
 * restart or to a delayed one on the main thread. Delayed restarts cannot be withdrawn, so a
 * generation number marks them stale. Halting by the caller and parking by a hide are separate
 * flags, and either one blocks restarts.
 */
#include "platform/ui/LoopingPlayerView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/VideoSurface.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace platform::ui {

LoopingPlayerView::LoopingPlayerView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoopingPlayerView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    video_ = new VideoSurface(this);
    layout->addWidget(video_);
    player_ = new QMediaPlayer(this);
    player_->setVideoOutput(video_->videoSink());
    connect(video_->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (frame.isValid())
            ++framesSinceStart_;
    });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            itemDidReachEnd(player_->source());
    });
}

void LoopingPlayerView::setSource(const QUrl& source)
{
    // Makes a restart still waiting for the previous source stale, so it cannot start the new one.
    ++restartGeneration_;
    endsWithoutFrames_ = 0;
    framesSinceStart_ = 0;
    player_->setSource(source);
}

QUrl LoopingPlayerView::source() const { return player_->source(); }

void LoopingPlayerView::play()
{
    halted_ = false;
    player_->play();
}

void LoopingPlayerView::pause()
{
    halted_ = true;
    restartPending_ = false;
    ++restartGeneration_;
    player_->pause();
}

void LoopingPlayerView::stop()
{
    halted_ = true;
    restartPending_ = false;
    ++restartGeneration_;
    player_->stop();
}

double LoopingPlayerView::restartDelay(int endsWithoutFrames)
{
    // The first end without a frame restarts at once (a clip may just have
    // ended early); after that the wait doubles from half a second.
    if (endsWithoutFrames <= 1)
        return 0.0;
    // Two ends give 0.5 s, three give 1 s and seven give 16 s; eight would give 32 s and are held
    // at 30 s.
    return std::min(longestRestartDelay, 0.5 * std::pow(2.0, endsWithoutFrames - 2));
}

void LoopingPlayerView::itemDidReachEnd(const QUrl& source)
{
    // The signal goes out before the checks, so a directly connected slot that calls stop or
    // changes the source is respected by the test below.
    emit reachedEnd(source);
    if (source != player_->source() || halted_ || parked_)
        return;
    if (framesSinceStart_ > 0)
        endsWithoutFrames_ = 0;
    else
        ++endsWithoutFrames_;
    const double delay = restartDelay(endsWithoutFrames_);
    if (delay <= 0) {
        restart();
        return;
    }
    const int generation = ++restartGeneration_;
    restartPending_ = true;
    QPointer<LoopingPlayerView> self(this);
    platform::Dispatch::mainAfter(delay, [self, generation] {
        // The view may have been deleted during the wait, hence the QPointer; a differing
        // generation means that a pause, stop, new source, hide or later end has overtaken this
        // restart.
        if (self && self->restartGeneration_ == generation && !self->halted_ && !self->parked_)
            self->restart();
    });
}

void LoopingPlayerView::restart()
{
    restartPending_ = false;
    // Counting starts afresh so that the next end is judged only by frames shown since this start.
    framesSinceStart_ = 0;
    player_->setPosition(0);
    player_->play();
    emit restarted();
}

void LoopingPlayerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!parked_)
        return;
    parked_ = false;
    // A restart that was pending wins over a plain resume, and neither happens if the caller
    // halted the view while it was hidden.
    if (restartOnShow_ && !halted_)
        restart();
    else if (resumeOnShow_ && !halted_)
        player_->play();
    resumeOnShow_ = restartOnShow_ = false;
}

void LoopingPlayerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Off screen (its screen closed or covered by another), nothing plays
    // behind the user's back; a pending restart is called off.
    if (event->spontaneous())
        return;
    // The playing state must be read before the pause below changes it, and the pending flag
    // copied before it is cleared.
    resumeOnShow_ = player_->playbackState() == QMediaPlayer::PlayingState;
    restartOnShow_ = restartPending_;
    ++restartGeneration_;
    restartPending_ = false;
    parked_ = true;
    player_->pause();
}

} // namespace platform::ui
