// The player of a sky's video: it holds one video reader, used on its own
// serial queue, and shows one frame at a time. Seeks are exact; a seek that a
// newer one overtakes completes unfinished without decoding. Completions,
// frame changes and the end of the video arrive on the main queue. Playing
// advances one frame per 1 ÷ frame rate seconds on the dispatch clock.
#pragma once

#include "platform/media/MediaTime.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class SkyVideoPlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { unknown, readyToPlay, failed };

    // Opens the file at once, so its duration and frame rate are known.
    explicit SkyVideoPlayer(const QString& path, QObject* parent = nullptr);
    ~SkyVideoPlayer() override;

    Status status() const { return status_; }
    // False when the file could not be opened as a video.
    bool hasCurrentItem() const { return status_ == Status::readyToPlay; }
    // The file of the current item (the asset's location).
    const QString& path() const { return path_; }
    const QString& errorString() const { return error_; }
    platform::media::MediaTime duration() const { return duration_; }
    double nominalFrameRate() const { return frameRate_; }
    bool hasVideoTrack() const { return hasCurrentItem(); }

    // The time of the newest seek, from the moment it is asked for.
    platform::media::MediaTime currentTime() const { return currentTime_; }
    // The frame of the newest seek that has landed.
    const QImage& currentFrame() const { return currentFrame_; }

    // Moves to `time` exactly; `completion` gets true once the frame at
    // `time` is current, false when a newer seek took over first.
    void seek(platform::media::MediaTime time, std::function<void(bool finished)> completion = {});
    void play();
    void pause();
    double rate() const { return rate_; }

signals:
    void frameChanged(const QImage& frame);
    // Playing reached the last frame.
    void didPlayToEndTime();

private:
    void scheduleTick();

    struct Shared;
    std::shared_ptr<Shared> shared_;
    QString path_;
    QString error_;
    Status status_ = Status::unknown;
    platform::media::MediaTime duration_{0, 600};
    double frameRate_ = 0;
    platform::media::MediaTime currentTime_{0, 600};
    QImage currentFrame_;
    double rate_ = 0;
    quint64 tickGeneration_ = 0;
};
