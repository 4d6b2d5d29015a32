// Writes the editor's animation frames as an H.264 MP4: it blends the
// cross-fades that join one pass to the next, plays the frames in the order
// of AnimationFrameOrder, times them at the frame rate (the first frame held
// for two frame durations) and draws each one aspect-fitted straight into the
// encoder's frame buffer. The output has the first frame's size rounded down
// to even numbers, which 4:2:0 video needs.
//
// The frames are moved in and released as soon as they are written for the
// last time; the only other pictures held are the cross-fades.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace media {

struct AnimationSettings {
    int frameRate = 12;
    int repetitions = 1;
    bool boomerang = false;
    int crossFadeLength = 12;
};

class AnimationVideoWriter {
public:
    enum class Outcome { written, noFrames, failed };
    // `path` is the finished file (written) or empty; `error` says why it failed.
    using Completion = std::function<void(Outcome outcome, const QString& path, const QString& error)>;

    // Prepares the cross-fades on the calling thread, then writes on the
    // serial queue "mediaInputQueue" and calls `completion` there. A frame
    // that cannot be encoded ends the video with the frames written so far,
    // which still counts as written when there is at least one.
    static void buildVideoFromImageArray(QList<QImage>&& frames, const AnimationSettings& settings,
                                         const QString& outputPath, Completion completion);

    // B(i): F(i) under F(N-C+i) at opacity (C - i) / C.
    static QList<QImage> crossFades(const QList<QImage>& frames, int crossFadeLength);
    // The output size for a first frame of `size`: each side rounded down to even.
    static QSize outputSize(QSize size) { return QSize(size.width() & ~1, size.height() & ~1); }
    // Where an image of `image` size lands, aspect-fitted and centred in `output`.
    static QRectF fittedRect(QSizeF image, QSizeF output);
};

} // namespace media
