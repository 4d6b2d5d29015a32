// The program's one video writer: pictures of one size become an MP4 file
// with H.264 (High profile, 4:2:0, BT.709 colours tagged in the stream) at a
// given frame rate. Every frame carries its own presentation time in ticks of
// 1/frameRate, so a caller may leave gaps (a frame that holds for two frame
// durations). The index is moved to the front of the file ("faststart") so a
// player can start before it has read the whole file.
//
// A caller draws each frame straight into `canvas()` (premultiplied ARGB,
// the output size) and hands it on with `appendCanvas`; `append` does the
// same for a ready picture of the output size. A writer is not thread-safe:
// use it from one thread or serial queue.
#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace platform::media {

class VideoWriter {
public:
    // The encoder settings, kept in one place.
    struct EncoderSettings {
        const char* encoder = "libx264";
        const char* profile = "high";
        const char* preset = "medium";
        int crf = 18;
        // 0 lets the encoder choose from the machine's cores.
        int threads = 0;
    };
    static EncoderSettings encoderSettings();

    VideoWriter();
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Starts a file at `path` (replacing it once the header is written).
    // Width and height must be even and positive; false with errorString() set
    // on failure. `container` is the muxer: "mp4", or "mov" for a QuickTime file.
    bool open(const QString& path, int width, int height, int frameRate, const char* container = "mp4");
    bool isOpen() const;

    // The frame buffer of the output size, reused for every frame.
    QImage& canvas();
    // Encodes the canvas as the frame shown from `pts` (ticks of 1/frameRate).
    // Times must increase.
    bool appendCanvas(qint64 pts);
    // Encodes `frame` (which must have the output size) at `pts`.
    bool append(const QImage& frame, qint64 pts);

    // Drains the encoder, writes the index and closes the file.
    bool finish();
    // Drops the file being written.
    void cancel();

    int width() const;
    int height() const;
    int framesWritten() const;
    const QString& errorString() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::media
