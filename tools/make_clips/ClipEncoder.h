// Writes pictures of one size as a video at a fixed frame rate into an MP4
// file: H.264 when the FFmpeg libraries have an H.264 encoder, MPEG-4 Part 2
// otherwise. Encoding is single-threaded with fixed settings, so the same
// pictures give the same file on the same libraries.
#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace clips {

class ClipEncoder {
public:
    ClipEncoder();
    ~ClipEncoder();
    ClipEncoder(const ClipEncoder&) = delete;
    ClipEncoder& operator=(const ClipEncoder&) = delete;

    // The encoder this machine will use ("libx264" or "mpeg4").
    static QString encoderName();

    bool open(const QString& path, int width, int height, int framesPerSecond, int keyFrameInterval);
    // Appends `frame` (scaled to the clip's size when it differs).
    bool addFrame(const QImage& frame);
    // Drains the encoder and closes the file.
    bool finish();
    const QString& errorString() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace clips
