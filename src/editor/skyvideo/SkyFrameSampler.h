// How the animated exports walk a sky video: frame j of n is taken at
// t = j ÷ n of the video (its start up to, not including, its end) with the
// water's `reflectionFrame` set to t. One seek runs at a time, each frame is
// appended in order once its seek has completed, and the list is handed on
// after the last one, reversed when the export runs backward without a
// boomerang or forward with one.
#pragma once

#include "platform/media/MediaTime.h"

#include <QImage>
#include <QList>

#include <functional>
#include <optional>

namespace sky_frames {

// The sample positions j ÷ n, j = 0 … n − 1 (none for n ≤ 0).
QList<float> positions(int frameCount);
// Whether the finished list is handed on back to front.
bool reversed(int direction, bool boomerang);
// The media time (timescale 600) of position `t` in a video of `duration` seconds.
platform::media::MediaTime timeAt(float t, double duration);

struct Steps {
    // Sets the base photo's `reflectionFrame` for the coming frame.
    std::function<void(float t)> setReflectionFrame;
    // Seeks the video; calls `done` once the seek has completed (or given up).
    std::function<void(platform::media::MediaTime time, std::function<void()> done)> seek;
    // The export frame at the position just reached; none adds no frame.
    std::function<std::optional<QImage>()> frame;
    // Receives the frames after the last seek.
    std::function<void(QList<QImage> frames)> finished;
};

// Walks the positions of `frameCount` frames over `duration` seconds.
void sample(int frameCount, double duration, int direction, bool boomerang, Steps steps);

} // namespace sky_frames
