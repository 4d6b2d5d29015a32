// Pictures of a video asset at given times. The answer is the frame shown at
// the requested time; a time outside the asset (before 0, or at or past its
// duration) is answered with the first or last frame only when the requested
// tolerance reaches that frame's start: with no tolerance set (the default,
// an unbounded one) it always does, with a zero tolerance such a request fails.
// With `appliesPreferredTrackTransform` the frame is turned as the track's
// display matrix asks. The generator keeps its own reader open between
// requests, so it is used from one thread at a time.
#pragma once

#include "platform/media/MediaTime.h"
#include "platform/media/VideoAsset.h"
#include "platform/media/VideoReader.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace platform::media {

class AssetImageGenerator {
public:
    explicit AssetImageGenerator(VideoAsset asset);
    ~AssetImageGenerator();
    AssetImageGenerator(const AssetImageGenerator&) = delete;
    AssetImageGenerator& operator=(const AssetImageGenerator&) = delete;

    bool appliesPreferredTrackTransform = false;
    // How far before and after the requested time the answer may lie; none
    // means unbounded.
    std::optional<MediaTime> requestedTimeToleranceBefore;
    std::optional<MediaTime> requestedTimeToleranceAfter;

    const VideoAsset& asset() const { return asset_; }

    // The picture at `time`, or none with `error` set.
    std::optional<QImage> copyImage(MediaTime time, QString* error = nullptr);

private:
    VideoAsset asset_;
    std::unique_ptr<VideoReader> reader_;
};

} // namespace platform::media
