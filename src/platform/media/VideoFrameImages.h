// The first and the last picture of a video file, turned as its track's
// display matrix asks: the first at 0.01 s, the last 0.001 s before the end,
// both on a time scale of 60. None, with "Error: " and the reason in the
// debug log, when the file does not give one. Synchronous, on the caller's
// thread.
#pragma once

#include <QImage>
#include <QUrl>

#include <optional>

namespace platform::media {

std::optional<QImage> videoFirstFrameImage(const QUrl& fileUrl);
std::optional<QImage> videoLastFrameImage(const QUrl& fileUrl);

} // namespace platform::media
