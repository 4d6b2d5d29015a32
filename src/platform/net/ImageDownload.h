// Downloads a picture that a service pointed at (a generated result, a
// gallery asset) and decodes it off the main thread.
//
// - Only absolute http and https URLs are fetched; file:, data: and every
//   other form is refused before anything is sent.
// - The request carries no credentials, and its body is capped (64 MB unless
//   the caller asks for less).
// - An error answer (any status outside 200..299), a transport failure, an
//   over-size body or an empty one is "no data": an error page is never
//   decoded as the picture.
// - Data that arrived but does not decode is "not a picture". Decoding runs
//   through `Dispatch::global` with the orientation applied and an
//   allocation limit (see ImageDecoding.h).
// - The completion runs on the main thread, exactly once, unless the task is
//   cancelled first; a cancelled download delivers nothing.
#pragma once

#include "platform/net/ImageDecoding.h"
#include "platform/net/RemoteTask.h"
#include "platform/photos/ImageDecoding.h"

#include <QByteArray>
#include <QImage>
#include <QUrl>

#include <functional>

namespace platform {

class HttpClient;

enum class ImageDownloadOutcome {
    picture,      // `image` holds the decoded picture
    noData,       // nothing usable arrived (refused URL, error answer, failure, empty or over-size body)
    notAPicture,  // data arrived but does not decode as a picture
};

struct ImageDownloadResult {
    ImageDownloadOutcome outcome = ImageDownloadOutcome::noData;
    QImage image;
    QByteArray data;  // the downloaded bytes (empty for noData)
    int httpStatus = 0;

    bool hasData() const { return outcome != ImageDownloadOutcome::noData; }
};

class ImageDownload {
public:
    using Completion = std::function<void(const ImageDownloadResult& result)>;

    static constexpr qint64 defaultMaxBytes = 64LL * 1024 * 1024;
    static constexpr int timeoutMs = 60000;
    // The whole download, however steadily the data trickles in.
    static constexpr int totalTimeoutMs = 3 * 60000;

    explicit ImageDownload(HttpClient& http);

    // The picture is decoded within `limits`: its allocation limit and, when
    // set, its largest side (larger pictures are reduced while decoding).
    RemoteTask start(const QUrl& url, Completion completion, qint64 maxBytes = defaultMaxBytes,
                     const ImageDecodeLimits& limits = {defaultImageAllocationLimitMB, 0});

    // The same download through the HTTP client of the services in force.
    static RemoteTask fetch(const QUrl& url, Completion completion, qint64 maxBytes = defaultMaxBytes);

private:
    HttpClient& http_;
};

} // namespace platform
