#include "editor/skyvideo/SkyVideoTiming.h"

namespace sky_video {

std::optional<double> sliderDuration(platform::media::MediaTime duration)
{
    if (duration.timescale <= 0)
        return std::nullopt;
    const qint64 whole = duration.value / duration.timescale;
    return whole >= 1 ? double(whole) : duration.seconds();
}

platform::media::MediaTime sliderTime(float v, double duration)
{
    return platform::media::MediaTime::fromSeconds(double(v) * duration, 600);
}

float frameStep(float frameRate, double duration)
{
    return (1.0f / frameRate) / float(duration);
}

} // namespace sky_video
