// What a video file is, as its players see it: the first video track's exact
// duration and time scale, its coded size, nominal frame rate and the turn its
// display matrix asks for (the preferred transform). Read through the one
// VideoReader, with its caps on frame sizes; a file that is no readable MP4 or
// QuickTime video gives no asset and an error text.
#pragma once

#include "platform/media/MediaTime.h"
#include "platform/media/VideoReader.h"

#include <QSize>
#include <QString>
#include <QTransform>

#include <optional>

namespace platform::media {

class VideoAsset {
public:
    static std::optional<VideoAsset> load(const QString& path, QString* error = nullptr,
                                          VideoReader::Limits limits = {});

    const QString& path() const { return path_; }
    // Exact, in the track's own time scale.
    MediaTime duration() const { return duration_; }
    qint32 timeScale() const { return duration_.timescale; }
    // The track's size as coded, before the preferred transform.
    QSize naturalSize() const { return naturalSize_; }
    double nominalFrameRate() const { return frameRate_; }
    // Clockwise degrees: 0, 90, 180 or 270.
    int rotation() const { return rotation_; }
    // The display turn as a transform of coded pixel coordinates, moved so
    // that the turned picture starts at the origin (as frames are shown).
    QTransform preferredTransform() const;
    // The size a frame has once the preferred transform is applied.
    QSize presentationSize() const;
    const VideoReader::Limits& limits() const { return limits_; }

private:
    VideoAsset() = default;

    QString path_;
    MediaTime duration_{0, 0};
    QSize naturalSize_;
    double frameRate_ = 0;
    int rotation_ = 0;
    VideoReader::Limits limits_;
};

} // namespace platform::media
