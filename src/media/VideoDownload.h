// Downloading a finished video that a video service pointed at, and checking
// that what came back is a video before anyone writes it as a ".mp4": an
// error page, a JSON answer or a truncated body must never become a video
// file in Documents or the photo library.
//
// A download is accepted when all of these hold:
// - the answer's status is 2xx (the HTTP client reports every other status as
//   an error);
// - its content type, when it gives one, is not text ("text/..."), HTML or
//   JSON (any type naming "html" or "json", such as "application/problem+json");
// - its body starts with an ISO base-media box (an MP4 or QuickTime file's
//   "ftyp", "moov", "mdat", "free", "skip", "wide", "pnot", "uuid" or "styp"
//   box with a size that fits the body);
// - it is no larger than the cap: the setting "video_download_max_bytes"
//   (bytes), 512 MB when unset or not a positive number.
// The check is one pure function, so a caller that already has a response can
// use it; `downloadVideo` fetches and checks in one go.
#pragma once

#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace media {

enum class VideoDownloadOutcome {
    accepted,     // `data` holds the video file's bytes
    noData,       // nothing arrived: refused URL, transport failure, time-out, cancel, empty body
    refused,      // something arrived that is not a video (status, type, first box or size)
};

struct VideoDownloadResult {
    VideoDownloadOutcome outcome = VideoDownloadOutcome::noData;
    QByteArray data;      // only when accepted
    int httpStatus = 0;
    QString reason;       // why it was not accepted; safe to log (no body, no URL)

    bool accepted() const { return outcome == VideoDownloadOutcome::accepted; }
};

inline constexpr qint64 defaultVideoDownloadMaxBytes = 512LL * 1024 * 1024;
inline constexpr const char* videoDownloadMaxBytesSetting = "video_download_max_bytes";

// The cap in force, from the settings of the services in force.
qint64 videoDownloadMaxBytes();

// True when `bytes` starts with an ISO base-media box whose size fits them.
bool startsWithIsoMediaBox(const QByteArray& bytes);

// The verdict on one finished response.
VideoDownloadResult checkVideoDownload(const platform::HttpResponse& response, qint64 maxBytes);

// GETs `url` through the HTTP client of the services in force with the cap
// above, and hands the checked result to `completion` on the main thread,
// exactly once unless the returned handle cancels it first (then it
// completes as noData). Main thread only, like the HTTP client.
platform::HttpClient::Handle downloadVideo(const QUrl& url, std::function<void(const VideoDownloadResult&)> completion);

} // namespace media
