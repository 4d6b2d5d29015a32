// The cloud functions client: named callables invoked with a dictionary.
//
// Protocol: `call("name", data)` posts `{"data": data}` as JSON to
// "<callable_base_url>/name". A success answer is `{"result": <any JSON>}`;
// a failure answer is `{"error": {"status": "...", "message": "...",
// "details": <any JSON>}}`, usually with a status outside 200..299.
//
// Deployment settings:
// - "callable_base_url": where the callables live (http or https). When it is
//   not set every call fails with status "FAILED_PRECONDITION" and nothing is sent.
// - "callable_auth_token" (optional): sent as "Authorization: Bearer <token>",
//   only to the base URL's own host, and only over https or to this machine,
//   so the token never crosses the network in clear. It is never logged.
//
// Completions run on the main thread, later than the call, exactly once.
// Transport failures become errors too: status "UNAVAILABLE" (network),
// "DEADLINE_EXCEEDED" (time-out), "CANCELLED", "RESOURCE_EXHAUSTED" (answer too
// large), "DATA_LOSS" (an answer whose compressed body could not be decoded)
// or "INTERNAL" (an answer that is not the protocol's JSON), with a short
// description of the failure in `details`.
#pragma once

#include "platform/net/HttpClient.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

class Settings;

struct CallableError {
    QString status;      // canonical status name, for example "INTERNAL"
    QString message;
    QJsonValue details;  // whatever the service put under "details" (null when absent)
    int httpStatus = 0;  // 0 when no HTTP answer came

    // The text a caller shows or logs: the message, else the status.
    QString localizedDescription() const;
};

struct CallableResult {
    QJsonValue data;  // the answer's "result" on success
    std::optional<CallableError> error;

    bool ok() const { return !error.has_value(); }
};

class CallableClient {
public:
    using Completion = std::function<void(const CallableResult& result)>;

    static constexpr int defaultTimeoutMs = 70000;
    static constexpr qint64 maxAnswerBytes = 32LL * 1024 * 1024;

    CallableClient(HttpClient& http, const Settings& settings);
    virtual ~CallableClient() = default;

    virtual HttpClient::Handle call(const QString& name, const QJsonObject& data, Completion completion);

    // Inactivity limit of each call, in milliseconds.
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    int timeoutMs() const { return timeoutMs_; }

    // A plain callable name: letters, digits, "_" and "-".
    static bool isValidName(const QString& name);
    // The canonical status for an HTTP status without an error body.
    static QString statusForHttp(int httpStatus);

private:
    HttpClient& http_;
    const Settings& settings_;
    int timeoutMs_ = defaultTimeoutMs;
};

} // namespace platform
