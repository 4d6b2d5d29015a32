// The client of the proxied prediction service: the one place the program
// asks a hosted model for a prediction (the Flux image of the prompt screen).
//
// Protocol (JSON over HTTP, see the README):
//   POST <ai_proxy_url>/v1/predictions  {"model":"flux-1.1-pro","input":{...}}
//        with "Authorization: Bearer <partial key>"
//   answer {"id","status","output","error"}, status one of "starting",
//   "processing", "succeeded", "failed", "canceled".
//   While starting or processing: GET <ai_proxy_url>/v1/predictions/<id>
//   every second, with the same key.
//   "succeeded": the first http(s) URL of "output" (a text or a list of them).
//   When the wait runs out: POST <ai_proxy_url>/v1/predictions/<id>/cancel,
//   best effort, and the time-out failure.
//
// Deployment settings:
// - "ai_proxy_url": the proxy's address; https, or http to this machine only,
//   since the key travels with every request.
// - "ai_proxy_partial_key": "v2|<8 hex digits>|<16 of A-Z a-z 0-9 _ ->".
//   Any other form, or a missing or unsuitable URL, means "not configured"
//   and nothing is sent. The key is never logged, goes only to the proxy's
//   own host and never follows a redirect to another one.
//
// Completions run on the main thread, exactly once, unless the task is
// cancelled; a cancel aborts the request, stops the polling and asks the
// service to cancel a prediction it already started. Polls and the wait
// run on the dispatch clock.
#pragma once

#include "platform/net/RemoteTask.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QJsonObject;

namespace platform {

class HttpClient;
class Settings;

// The input of one Flux 1.1 Pro image. Fields left unset are not sent.
struct FluxInput {
    QString prompt;
    QString aspectRatio;             // "16:9", "9:16", "1:1", "4:3", "3:4"
    std::optional<int> height;
    QString outputFormat;            // "jpg", "png" or "webp"; empty: not sent
    std::optional<int> outputQuality;
    std::optional<bool> promptUpsampling;
    std::optional<int> safetyTolerance;
    std::optional<int> seed;
    std::optional<int> width;

    QJsonObject toJson() const;
};

struct PredictionError {
    enum class Kind {
        notConfigured,        // the settings are missing or unsuitable; nothing was sent
        unsuccessfulRequest,  // the proxy or the service answered with an HTTP error
        failed,               // the prediction ended "failed" or "canceled", or gave no image
        timedOut,             // not finished within the wait
        transport,            // no answer (connection, time-out of a request, size)
        badAnswer,            // an answer that is not the protocol's JSON
    };
    Kind kind = Kind::failed;
    int statusCode = 0;  // unsuccessfulRequest: the HTTP status
    QString body;        // unsuccessfulRequest: the answer's body as text
    QString description; // a short text for the user; no key, no URL query

    QString localizedDescription() const { return description; }
};

struct PredictionResult {
    QUrl imageUrl;
    std::optional<PredictionError> error;

    bool ok() const { return !error.has_value(); }
};

class PredictionClient {
public:
    using Completion = std::function<void(const PredictionResult& result)>;

    static constexpr double pollIntervalSeconds = 1.0;
    static constexpr double defaultWaitSeconds = 60.0;
    static constexpr qint64 maxAnswerBytes = 4LL * 1024 * 1024;
    static constexpr const char* fluxModel = "flux-1.1-pro";

    PredictionClient(HttpClient& http, const Settings& settings);
    ~PredictionClient();
    PredictionClient(const PredictionClient&) = delete;
    PredictionClient& operator=(const PredictionClient&) = delete;

    // Runs one Flux 1.1 Pro prediction and waits at most `waitSeconds` for it.
    RemoteTask createFluxImage(const FluxInput& input, Completion completion,
                               double waitSeconds = defaultWaitSeconds);

    // True when both settings are present and usable.
    bool isConfigured() const;
    static bool isValidPartialKey(const QString& key);

    struct Run;

private:
    HttpClient& http_;
    const Settings& settings_;
    // Lets queued polls and deadlines see that the client is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace platform
