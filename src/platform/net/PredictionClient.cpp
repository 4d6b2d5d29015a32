/*
 * Creates a prediction at a remote service and polls it until it succeeds, fails or runs out of
 * time, then reports the address of the resulting image without downloading it. Each call gets its
 * own run object, which sends a request, reads the status in the answer and either finishes or
 * schedules the next poll. A deadline closure owns the run between requests, while the poll and
 * cancel hooks refer to it weakly. Whichever of answer, deadline or cancellation comes first
 * settles the shared task state, and later events are ignored.
 */
#include "platform/net/PredictionClient.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/HttpClient.h"
#include "platform/settings/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace platform {

namespace {

const char* const urlSetting = "ai_proxy_url";
const char* const keySetting = "ai_proxy_partial_key";

PredictionError makeError(PredictionError::Kind kind, const QString& description, int status = 0,
                          const QString& body = {})
{
    PredictionError e;
    e.kind = kind;
    e.description = description;
    e.statusCode = status;
    e.body = body;
    return e;
}

// A prediction id goes into the next URL's path: one plain component only.
bool isPlainId(const QString& id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return plain.match(id).hasMatch();
}

// The first http(s) URL of an "output" value: a text, or a list of texts.
QUrl firstImageUrl(const QJsonValue& output)
{
    // A single value is wrapped in a list so that both forms share one loop. Entries that are not
    // texts or not acceptable addresses are skipped: in [5, "note", an https address] the third is
    // returned. With no match the result is an empty URL, which the caller must test for.
    QJsonArray candidates;
    if (output.isArray())
        candidates = output.toArray();
    else
        candidates.append(output);
    for (const QJsonValue& v : candidates) {
        if (!v.isString())
            continue;
        const QUrl url(v.toString(), QUrl::StrictMode);
        if (HttpClient::isAllowedUrl(url))
            return url;
    }
    return {};
}

QString baseUrlOf(const Settings& settings)
{
    QString base = settings.value(urlSetting).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace

// The tests on optional numbers and flags ask whether a value is set, so a seed of 0 or a flag of
// false is still sent. Empty texts are left out, except the prompt, which goes out in any case.
QJsonObject FluxInput::toJson() const
{
    QJsonObject o;
    o.insert("prompt", prompt);
    if (!aspectRatio.isEmpty())
        o.insert("aspect_ratio", aspectRatio);
    if (height)
        o.insert("height", *height);
    if (!outputFormat.isEmpty())
        o.insert("output_format", outputFormat);
    if (outputQuality)
        o.insert("output_quality", *outputQuality);
    if (promptUpsampling)
        o.insert("prompt_upsampling", *promptUpsampling);
    if (safetyTolerance)
        o.insert("safety_tolerance", *safetyTolerance);
    if (seed)
        o.insert("seed", *seed);
    if (width)
        o.insert("width", *width);
    return o;
}

// The state of one prediction from creation to result. It must be owned by a shared_ptr, since its
// methods call shared_from_this() and weak_from_this().
struct PredictionClient::Run : std::enable_shared_from_this<Run> {
    HttpClient* http = nullptr;
    // Expires with the client's own token. `http` is a plain pointer, so this is checked before
    // each request goes through it.
    std::weak_ptr<int> alive;
    std::shared_ptr<RemoteTask::State> state = std::make_shared<RemoteTask::State>();
    Completion completion;
    QString base;
    QByteArray authorization;
    // Empty until the first usable answer arrives, then fixed for the rest of the run.
    QString id;

    HttpRequest request(const QString& path, const QByteArray& method, const QByteArray& body = {}) const
    {
        HttpRequest r;
        r.url = QUrl(base + path);
        r.method = method;
        r.headers.append(qMakePair(QByteArray("Authorization"), authorization));
        // A POST gets its content type even with an empty body; the polling GET carries neither
        // type nor body.
        if (!body.isEmpty() || method == "POST") {
            r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
            r.body = body;
        }
        r.maxBytes = maxAnswerBytes;
        r.sameOriginRedirectsOnly = true;
        return r;
    }

    void finish(PredictionResult result)
    {
        if (state->isOver())
            return;
        state->finished = true;
        // Once the run has ended, a late cancel of the task must not ask the service to cancel a
        // settled prediction.
        state->onCancel = nullptr;
        if (completion)
            completion(result);
    }

    void fail(const PredictionError& error)
    {
        PredictionResult result;
        result.error = error;
        finish(std::move(result));
    }

    void send(HttpRequest r)
    {
        // If the client is gone the polling just stops here without a result; the deadline then
        // ends the run as timed out.
        if (alive.expired() || state->isOver())
            return;
        // The strong reference keeps the run alive while its request is under way.
        auto self = shared_from_this();
        state->http = http->send(std::move(r), [self](const HttpResponse& response) { self->onAnswer(response); });
    }

    // Best effort: nobody waits for the answer.
    void sendCancel()
    {
        // Without an id there is nothing to name in the path, so a run stopped before its first
        // answer sends no cancel. The request bypasses send(), which would drop it when the task
        // is already over.
        if (id.isEmpty() || alive.expired())
            return;
        http->send(request("/v1/predictions/" + id + "/cancel", "POST", "{}"), nullptr);
    }

    // Handles the answer to the creating request and to each poll alike. A new poll is scheduled
    // only from here, so a run has at most one creating or polling request open at a time. A
    // typical run sees "starting", then "processing" a few times, then "succeeded".
    void onAnswer(const HttpResponse& response)
    {
        if (state->isOver())
            return;
        if (response.error == HttpErrorKind::httpStatus) {
            fail(makeError(PredictionError::Kind::unsuccessfulRequest,
                           QStringLiteral("The prediction service answered with status %1.").arg(response.statusCode),
                           response.statusCode, QString::fromUtf8(response.body)));
            return;
        }
        if (!response.ok()) {
            fail(makeError(PredictionError::Kind::transport, response.errorText));
            return;
        }
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
            fail(makeError(PredictionError::Kind::badAnswer, "The prediction service sent an unreadable answer."));
            return;
        }
        const QJsonObject answer = doc.object();
        const QString answerId = answer.value("id").toString();
        // The id is checked before it is stored because it becomes part of the next path. Later
        // answers must repeat the same id: after "abc", an answer for "abd" ends the run as a bad
        // answer.
        if (!isPlainId(answerId) || (!id.isEmpty() && answerId != id)) {
            fail(makeError(PredictionError::Kind::badAnswer, "The prediction service sent no usable prediction id."));
            return;
        }
        id = answerId;
        const QString status = answer.value("status").toString();
        if (status == QLatin1String("starting") || status == QLatin1String("processing")) {
            std::weak_ptr<Run> weak = weak_from_this();
            Dispatch::mainAfter(pollIntervalSeconds, [weak] {
                if (auto self = weak.lock())
                    self->send(self->request("/v1/predictions/" + self->id, "GET"));
            });
            // The poll's closure holds only a weak reference; the deadline keeps the run alive.
            return;
        }
        if (status == QLatin1String("succeeded")) {
            const QUrl url = firstImageUrl(answer.value("output"));
            // A success without a usable address counts as a failed prediction, so a result
            // without an error always has an image address.
            if (url.isEmpty()) {
                fail(makeError(PredictionError::Kind::failed, "The prediction gave no image."));
                return;
            }
            PredictionResult result;
            result.imageUrl = url;
            finish(std::move(result));
            return;
        }
        if (status == QLatin1String("failed") || status == QLatin1String("canceled")) {
            QString text = answer.value("error").toString();
            // The service's own error text is preferred; the fixed sentences step in when it is
            // missing, empty or not a string.
            if (text.isEmpty())
                text = status == QLatin1String("failed") ? "The prediction failed." : "The prediction was canceled.";
            fail(makeError(PredictionError::Kind::failed, text));
            return;
        }
        fail(makeError(PredictionError::Kind::badAnswer, "The prediction service sent an unknown status."));
    }
};

PredictionClient::PredictionClient(HttpClient& http, const Settings& settings) : http_(http), settings_(settings) {}

PredictionClient::~PredictionClient() = default;

bool PredictionClient::isValidPartialKey(const QString& key)
{
    static const QRegularExpression form(QStringLiteral("^v2\\|[0-9A-Fa-f]{8}\\|[A-Za-z0-9_-]{16}$"));
    return form.match(key).hasMatch();
}

// Stricter than a plain address check, because every request of a run carries the key: https or
// this machine only. A query is refused since paths are appended to the base as text.
bool PredictionClient::isConfigured() const
{
    const QString base = baseUrlOf(settings_);
    return !base.isEmpty() && HttpClient::isSecureOrLoopback(QUrl(base)) && QUrl(base).query().isEmpty() &&
           isValidPartialKey(settings_.value(keySetting));
}

RemoteTask PredictionClient::createFluxImage(const FluxInput& input, Completion completion, double waitSeconds)
{
    auto run = std::make_shared<Run>();
    run->http = &http_;
    run->alive = alive_;
    run->completion = std::move(completion);

    if (!isConfigured()) {
        // The closure holds the run, which nothing else owns on this path, and lets the caller
        // receive the task before the failure is reported.
        Dispatch::main([run] {
            run->fail(makeError(PredictionError::Kind::notConfigured, "The prediction service is not configured."));
        });
        return RemoteTask(run->state);
    }
    run->base = baseUrlOf(settings_);
    run->authorization = "Bearer " + settings_.value(keySetting).toUtf8();

    std::weak_ptr<Run> weak = run;
    // A weak reference, because the run owns the state that stores this hook; a strong one would
    // form a cycle until finish() clears it.
    run->state->onCancel = [weak] {
        if (auto self = weak.lock())
            self->sendCancel();
    };
    // The deadline holds the run until it passes; a finished run ignores it.
    Dispatch::mainAfter(waitSeconds, [run, waitSeconds] {
        if (run->state->isOver())
            return;
        // The aborted request completes later, after the run has finished, and is ignored.
        run->state->http.cancel();
        // Sent before fail(), while the run is still open, so the service can stop work on a
        // prediction nobody will collect.
        run->sendCancel();
        run->fail(makeError(PredictionError::Kind::timedOut,
                            QStringLiteral("The prediction did not finish within %1 seconds.").arg(waitSeconds)));
    });

    const QJsonObject body{{"model", QString::fromLatin1(fluxModel)}, {"input", input.toJson()}};
    // Sent last, when the cancel hook and the deadline are both in place to stop the run.
    run->send(run->request("/v1/predictions", "POST", QJsonDocument(body).toJson(QJsonDocument::Compact)));
    return RemoteTask(run->state);
}

// Created on the first call and reused afterwards; it refers to the HTTP client and settings
// without owning them.
PredictionClient& Services::predictions()
{
    if (!predictions_)
        predictions_ = std::make_shared<PredictionClient>(http(), settings());
    return *predictions_;
}

} // namespace platform
