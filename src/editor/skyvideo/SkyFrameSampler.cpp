#include "editor/skyvideo/SkyFrameSampler.h"

#include <algorithm>
#include <memory>

namespace sky_frames {

QList<float> positions(int frameCount)
{
    QList<float> result;
    const int n = std::max(frameCount, 0);
    result.reserve(n);
    for (int j = 0; j < n; ++j)
        result.append(float(j) / float(n));
    return result;
}

bool reversed(int direction, bool boomerang)
{
    return (direction == 0 && boomerang) || (direction == 1 && !boomerang);
}

platform::media::MediaTime timeAt(float t, double duration)
{
    return platform::media::MediaTime::fromSeconds(double(t) * duration, 600);
}

namespace {

struct Walk {
    QList<float> positions;
    double duration = 0;
    bool reverse = false;
    Steps steps;
    QList<QImage> frames;
    int next = 0;
};

void step(const std::shared_ptr<Walk>& walk)
{
    if (walk->next >= walk->positions.size()) {
        if (walk->reverse)
            std::reverse(walk->frames.begin(), walk->frames.end());
        if (walk->steps.finished)
            walk->steps.finished(std::move(walk->frames));
        return;
    }
    const float t = walk->positions[walk->next++];
    if (walk->steps.setReflectionFrame)
        walk->steps.setReflectionFrame(t);
    walk->steps.seek(timeAt(t, walk->duration), [walk] {
        if (walk->steps.frame) {
            if (std::optional<QImage> frame = walk->steps.frame())
                walk->frames.append(std::move(*frame));
        }
        step(walk);
    });
}

} // namespace

void sample(int frameCount, double duration, int direction, bool boomerang, Steps steps)
{
    auto walk = std::make_shared<Walk>();
    walk->positions = positions(frameCount);
    walk->frames.reserve(walk->positions.size());
    walk->duration = duration;
    walk->reverse = reversed(direction, boomerang);
    walk->steps = std::move(steps);
    step(walk);
}

} // namespace sky_frames
