// The reader lives in a block shared with the queued work, so a player that
// goes away while a decode runs leaves the decode to finish on its own.
#include "editor/skyvideo/SkyVideoPlayer.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/media/VideoReader.h"

#include <QPointer>

#include <atomic>
#include <cmath>

using platform::media::MediaTime;

struct SkyVideoPlayer::Shared {
    platform::media::VideoReader reader;
    platform::SerialQueue queue{QStringLiteral("sky video")};
    std::atomic<quint64> seekGeneration{0};
};

SkyVideoPlayer::SkyVideoPlayer(const QString& path, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>()), path_(path)
{
    if (!shared_->reader.open(path)) {
        error_ = shared_->reader.errorString();
        status_ = Status::failed;
        return;
    }
    duration_ = shared_->reader.duration();
    frameRate_ = shared_->reader.nominalFrameRate();
    status_ = Status::readyToPlay;
}

SkyVideoPlayer::~SkyVideoPlayer()
{
    // Queued seeks find themselves overtaken and decode nothing.
    ++shared_->seekGeneration;
}

void SkyVideoPlayer::seek(MediaTime time, std::function<void(bool finished)> completion)
{
    const quint64 generation = ++shared_->seekGeneration;
    // The player's time is the newest target from the moment it is asked for.
    currentTime_ = time;
    if (status_ != Status::readyToPlay) {
        platform::Dispatch::main([completion] {
            if (completion)
                completion(false);
        });
        return;
    }
    QPointer<SkyVideoPlayer> self(this);
    std::shared_ptr<Shared> shared = shared_;
    shared->queue.async([self, shared, generation, time, completion] {
        std::optional<QImage> frame;
        QString error;
        if (shared->seekGeneration.load() == generation)
            frame = shared->reader.frameAt(time, &error);
        platform::Dispatch::main([self, generation, completion, frame = std::move(frame)] {
            if (!self)
                return;
            const bool finished = frame && self->shared_->seekGeneration.load() == generation;
            if (finished) {
                self->currentFrame_ = *frame;
                emit self->frameChanged(self->currentFrame_);
            }
            if (completion)
                completion(finished);
        });
    });
}

void SkyVideoPlayer::play()
{
    if (status_ != Status::readyToPlay || frameRate_ <= 0 || rate_ != 0)
        return;
    rate_ = 1;
    scheduleTick();
}

void SkyVideoPlayer::pause()
{
    rate_ = 0;
    ++tickGeneration_;
}

void SkyVideoPlayer::scheduleTick()
{
    const quint64 generation = ++tickGeneration_;
    QPointer<SkyVideoPlayer> self(this);
    platform::Dispatch::mainAfter(1.0 / frameRate_, [self, generation] {
        if (!self || self->rate_ == 0 || self->tickGeneration_ != generation)
            return;
        // The next frame's start, rounded up to a tick so that it never falls
        // just before the frame.
        constexpr qint32 timescale = 90000;
        const double frameIndex = std::floor(self->currentTime_.seconds() * self->frameRate_ + 1e-9) + 1;
        const MediaTime next{qint64(std::ceil(frameIndex * timescale / self->frameRate_)), timescale};
        if (next.seconds() >= self->duration_.seconds()) {
            self->pause();
            emit self->didPlayToEndTime();
            return;
        }
        self->seek(next, [self, generation](bool) {
            if (self && self->rate_ != 0 && self->tickGeneration_ == generation)
                self->scheduleTick();
        });
    });
}
