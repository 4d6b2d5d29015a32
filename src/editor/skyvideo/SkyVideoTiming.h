// The arithmetic between the sky video slider (0 to 1) and the video: the
// duration the slider spans, the time of a slider value and one frame's step.
#pragma once

#include "platform/media/MediaTime.h"

#include <optional>

namespace sky_video {

// The span of the slider in seconds: the video's whole seconds (the remainder
// dropped), or its exact length when it is shorter than one second. None for
// a duration without a timescale.
std::optional<double> sliderDuration(platform::media::MediaTime duration);
// Slider value `v` as a media time (timescale 600) of a span of `duration` seconds.
platform::media::MediaTime sliderTime(float v, double duration);
// One frame in slider units: (1 ÷ frame rate) ÷ duration, the first division
// in single precision.
float frameStep(float frameRate, double duration);

} // namespace sky_video
