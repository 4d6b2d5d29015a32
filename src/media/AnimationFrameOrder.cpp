#include "media/AnimationFrameOrder.h"

namespace media {

AnimationFrameOrder::AnimationFrameOrder(int frameCount, int repetitions, bool boomerang, int crossFadeLength)
    : frameCount_(qMax(0, frameCount)),
      repetitions_(repetitions),
      boomerang_(boomerang),
      crossFadeLength_(qBound(0, crossFadeLength, qMax(0, frameCount)))
{
}

AnimationFrameOrder::Pick AnimationFrameOrder::takeFirst()
{
    return Pick{Source::frame, removed_++};
}

AnimationFrameOrder::Pick AnimationFrameOrder::next()
{
    const int n = frameCount_;
    const int c = crossFadeLength_;
    if (!boomerang_) {
        if (state_ >= repetitions_)
            return takeFirst();
        if (index_ >= n - c && index_ < n) {
            const Pick pick{Source::crossFade, index_ + c - n};
            ++index_;
            return pick;
        }
        if (index_ == n) {
            if (state_ + 1 == repetitions_) {
                // The last pass begins: its first C frames were the cross-fades.
                removed_ += c;
                const Pick pick = takeFirst();
                state_ = repetitions_;
                index_ = c;
                return pick;
            }
            ++state_;
            index_ = c + 1;
            return Pick{Source::frame, c};
        }
        return Pick{Source::frame, index_++};
    }

    switch (state_) {
    case 1:
    case 3: {
        const Pick pick{Source::frame, n - 1 - index_};
        if (++index_ == n) {
            index_ = 0;
            state_ = state_ == 1 ? 2 : 4;
        }
        return pick;
    }
    case 2: {
        const Pick pick{Source::frame, index_};
        if (++index_ == n) {
            if (repetitions_ < 3) {
                removed_ = n;
            } else {
                index_ = 0;
                state_ = 3;
            }
        }
        return pick;
    }
    default:
        return takeFirst();
    }
}

QList<AnimationFrameOrder::Pick> AnimationFrameOrder::all(int frameCount, int repetitions, bool boomerang,
                                                          int crossFadeLength)
{
    AnimationFrameOrder order(frameCount, repetitions, boomerang, crossFadeLength);
    QList<Pick> picks;
    while (!order.atEnd())
        picks.append(order.next());
    return picks;
}

} // namespace media
