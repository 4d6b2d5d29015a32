// Single pictures taken from a video file, as the video screens and the
// project pager use them: the frame shown just before the video ends.
#pragma once

#include <QImage>
#include <QUrl>

#include <optional>

namespace platform::media {

// The frame at the video's duration less 0.001 s (on a timescale of 60) of
// the local file `url`. None, with the debug line "Error: " and the reason,
// when the file cannot be read. Runs on the caller's thread.
std::optional<QImage> videoLastFrameImage(const QUrl& url);

} // namespace platform::media
