// The order in which the animation writer plays its frames: once, several
// passes joined by cross-fades, or forwards and backwards (boomerang). It is
// the writer's state machine on its own, over frame numbers only, so the
// order can be checked without encoding anything.
//
// The writer's frame list shrinks as the machine removes frames from its
// front; `removed()` tells how many are gone, so the writer can let go of
// their pictures. F(i) always means the i-th frame as received.
#pragma once

#include <QList>

namespace media {

class AnimationFrameOrder {
public:
    enum class Source { frame, crossFade };
    struct Pick {
        Source source = Source::frame;
        int index = 0;
        friend bool operator==(const Pick&, const Pick&) = default;
    };

    AnimationFrameOrder(int frameCount, int repetitions, bool boomerang, int crossFadeLength);

    // True when the frame list is empty (the video is complete).
    bool atEnd() const { return removed_ >= frameCount_; }
    // The next frame to write; call only while !atEnd().
    Pick next();
    // Frames removed from the front of the list so far.
    int removed() const { return removed_; }

    // Whether the writer blends cross-fades for these settings.
    static bool usesCrossFades(int repetitions, bool boomerang) { return repetitions > 1 && !boomerang; }
    // Every pick, in order.
    static QList<Pick> all(int frameCount, int repetitions, bool boomerang, int crossFadeLength);
    // Presentation time of the written-th frame (counted from 0) in ticks of
    // 1/frameRate: the first frame holds for two frame durations.
    static qint64 presentationTime(int written) { return written == 0 ? 0 : written + 1; }

private:
    Pick takeFirst();

    int frameCount_;
    int repetitions_;
    bool boomerang_;
    int crossFadeLength_;
    int state_ = 1;
    int index_ = 0;
    int removed_ = 0;
};

} // namespace media
