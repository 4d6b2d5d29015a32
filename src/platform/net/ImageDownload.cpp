/*
 * Fetches a picture over HTTP, decodes it through the global dispatcher and hands the outcome over
 * on the main thread. A refused address, a failed answer and a decoded body all end in the same
 * delivery step, which drops the result if the task is over by then.
 */
#include "platform/net/ImageDownload.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDecoding.h"

#include <QCoreApplication>

namespace platform {

namespace {

// Delivers on a later turn of the main thread, unless cancelled by then.
void deliver(const std::shared_ptr<RemoteTask::State>& state, ImageDownload::Completion completion,
             ImageDownloadResult result)
{
    Dispatch::main([state, completion = std::move(completion), result = std::move(result)] {
        if (state->isOver())
            return;
        // Set before the completion runs, so code inside it already sees the task as over.
        state->finished = true;
        if (completion)
            completion(result);
    });
}

} // namespace

ImageDownload::ImageDownload(HttpClient& http) : http_(http) {}

RemoteTask ImageDownload::start(const QUrl& url, Completion completion, qint64 maxBytes,
                                const ImageDecodeLimits& limits)
{
    auto state = std::make_shared<RemoteTask::State>();
    if (!HttpClient::isAllowedUrl(url)) {
        deliver(state, std::move(completion), {});
        return RemoteTask(state);
    }

    HttpRequest request;
    request.url = url;
    // A caller can lower the cap but not raise it: 10 MB stays 10 MB, 100 MB becomes 64 MB.
    request.maxBytes = std::min(maxBytes, defaultMaxBytes);
    request.timeoutMs = timeoutMs;
    request.totalTimeoutMs = totalTimeoutMs;
    // No header at all: a download never carries a credential of ours.
    state->http = http_.send(std::move(request), [state, completion = std::move(completion),
                                                  limits](const HttpResponse& r) {
        if (state->isOver())
            return;
        ImageDownloadResult result;
        result.httpStatus = r.statusCode;
        if (!r.ok() || r.body.isEmpty()) {
            // The outcome keeps its initial noData, but the status is passed on, so a caller can
            // still tell a 404 from a refused address, which reports 0.
            deliver(state, completion, result);
            return;
        }
        result.data = r.body;
        Dispatch::global([state, completion, result, limits]() mutable {
            result.image = decodeImageData(result.data, limits).image;
            // The bytes stay in the result even when they do not decode.
            result.outcome = result.image.isNull() ? ImageDownloadOutcome::notAPicture : ImageDownloadOutcome::picture;
            deliver(state, completion, std::move(result));
        });
    });
    return RemoteTask(state);
}

RemoteTask ImageDownload::fetch(const QUrl& url, Completion completion, qint64 maxBytes)
{
    // The temporary may die right after this call, because the handlers in start() capture no
    // `this`.
    return ImageDownload(Services::current().http()).start(url, std::move(completion), maxBytes);
}

} // namespace platform
