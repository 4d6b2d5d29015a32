// The program's one video reader: it opens a video file, tells its exact
// duration, the nominal frame rate of its first video stream and its frame
// size, and gives the picture shown at any time with zero tolerance. A time
// is answered by seeking to the key frame before it and decoding forward to
// the frame whose presentation covers it; a later time within reach of the
// open decoder (the next frame, say) is decoded forward without a seek.
//
// Only MP4 and QuickTime files are read, and only their first video stream; frame sizes are capped and every
// failure comes back as a text, never a crash. A reader is not thread-safe:
// each user keeps its own and uses it from one thread or serial queue.
#pragma once

#include "platform/media/MediaTime.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace platform::media {

class VideoReader {
public:
    struct Limits {
        int maxSide = 8192;
        qint64 maxPixels = 8192LL * 4320;
        // Packets read for one request before it is given up.
        int maxPacketsPerRequest = 100000;
    };

    VideoReader();
    explicit VideoReader(Limits limits);
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // Opens `path` (a local file); false with errorString() set on failure.
    bool open(const QString& path);
    bool isOpen() const;
    void close();
    const QString& path() const;
    const QString& errorString() const;

    // The video stream's duration in its own timescale (exact), or the
    // container's when the stream has none.
    MediaTime duration() const;
    // Frames per second as the stream states it (0 when it states none).
    double nominalFrameRate() const;
    QSize frameSize() const;
    // Clockwise quarter turns, in degrees (0, 90, 180 or 270), that the
    // stream's display matrix asks for when the picture is shown; 0 when it
    // has none. Frames come back as coded, unturned.
    int rotation() const;

    // The picture shown at `time` (measured from the first frame): the frame
    // whose presentation covers it; the first frame for earlier times and the
    // last for times at or after the last frame's start. None with an error
    // text when the file cannot give it.
    std::optional<QImage> frameAt(MediaTime time, QString* error = nullptr);

    // What the reader has done so far, for tests and benchmarks.
    int seekCount() const;
    int decodedFrameCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::media
