/*
 * Calls a named function on a configured server: it posts {"data": ...} to the base address plus
 * the name and turns the JSON answer into either data or a CallableError. call() checks the name
 * and the base address first and reports a failure there through failLater(), so that the
 * completion still comes later. Otherwise the response goes to interpret(), which prefers the
 * error described in the body, as read by errorFromBody(), and falls back on the HTTP status or
 * the kind of transport failure.
 */
#include "platform/net/CallableClient.h"

#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>

namespace platform {

namespace {

const char* const baseUrlSetting = "callable_base_url";
const char* const authTokenSetting = "callable_auth_token";

// An httpStatus of 0 stands for a failure without an HTTP answer to quote, such as a time-out or a
// bad name.
CallableError makeError(const QString& status, const QString& message, const QJsonValue& details = QJsonValue(),
                        int httpStatus = 0)
{
    CallableError e;
    e.status = status;
    e.message = message;
    e.details = details;
    e.httpStatus = httpStatus;
    return e;
}

// Runs the completion of a call that failed before anything was sent, on a
// later turn of the main thread's event loop.
void failLater(CallableClient::Completion completion, CallableError error)
{
    if (!completion)
        return;
    // The queued connection runs the lambda on the application object's thread even when the
    // caller is already on it, so call() returns before the completion runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [completion = std::move(completion), error = std::move(error)] {
            CallableResult result;
            result.error = error;
            completion(result);
        },
        Qt::QueuedConnection);
}

// Only a JSON object counts: a body such as [1] parses but still gives ok = false and an empty
// object.
QJsonObject parseObject(const QByteArray& body, bool& ok)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    ok = parseError.error == QJsonParseError::NoError && doc.isObject();
    return ok ? doc.object() : QJsonObject();
}

// The error an answer carries. A present "error" that is not an object, or
// one without a usable status, is still an error: never one whose status
// reads "OK" because the HTTP status was 200.
std::optional<CallableError> errorFromBody(const QJsonObject& answer, int httpStatus)
{
    const QJsonValue error = answer.value(QLatin1String("error"));
    // An explicit null is the same as no error, so {"error": null, "result": 5} is a success.
    if (error.isUndefined() || error.isNull())
        return std::nullopt;
    // toObject() gives an empty object when the error is a string or a number; the status then
    // comes from the HTTP code.
    const QJsonObject e = error.toObject();
    const QJsonValue statusValue = e.value(QLatin1String("status"));
    QString status = statusValue.isString() ? statusValue.toString() : QString();
    if (status.isEmpty() || status == QLatin1String("OK"))
        status = CallableClient::statusForHttp(httpStatus);
    // Reached when the HTTP code was 200 too. For {"error": "boom"} with 200, the empty status
    // becomes "OK" and then "INTERNAL", while the message is "boom".
    if (status == QLatin1String("OK"))
        status = QStringLiteral("INTERNAL");
    // A bare string serves as the message itself. Without any message the status is repeated, so
    // {"error": {}} with 503 gives "UNAVAILABLE" for both.
    const QJsonValue messageValue = error.isString() ? error : e.value(QLatin1String("message"));
    QString message = messageValue.isString() ? messageValue.toString() : QString();
    if (message.isEmpty())
        message = status == QLatin1String("INTERNAL") ? QStringLiteral("The service answered with an error.") : status;
    QJsonValue details = e.value(QLatin1String("details"));
    // Missing details become null, so the stored value is never undefined.
    if (details.isUndefined())
        details = QJsonValue(QJsonValue::Null);
    return makeError(status, message, details, httpStatus);
}

// Turns a response into exactly one outcome: data on success, or an error with a status name. Each
// kind of transport failure maps to a fixed status, and the transport's own text goes into the
// details.
CallableResult interpret(const HttpResponse& response)
{
    CallableResult result;
    switch (response.error) {
    case HttpErrorKind::none: {
        bool ok = false;
        const QJsonObject answer = parseObject(response.body, ok);
        if (!ok) {
            result.error = makeError("INTERNAL", "Response is not valid JSON.", QJsonValue("malformed answer"),
                                     response.statusCode);
        } else if (auto error = errorFromBody(answer, response.statusCode)) {
            result.error = error;
        } else if (!answer.contains(QLatin1String("result"))) {
            result.error = makeError("INTERNAL", "Response is missing data field.", QJsonValue("no result"),
                                     response.statusCode);
        } else {
            // The test above was for the key, not its value, so {"result": null} is a success with
            // null data.
            result.data = answer.value(QLatin1String("result"));
        }
        return result;
    }
    case HttpErrorKind::httpStatus: {
        bool ok = false;
        const QJsonObject answer = parseObject(response.body, ok);
        // A failed status may still carry a proper error object, which says more than the code. A
        // body that isn't JSON, or has no error in it, falls through to the status below.
        if (ok) {
            if (auto error = errorFromBody(answer, response.statusCode)) {
                result.error = error;
                return result;
            }
        }
        // For a 404 with an HTML page, both status and message become "NOT_FOUND".
        const QString status = CallableClient::statusForHttp(response.statusCode);
        result.error = makeError(status, status, QJsonValue(response.errorText), response.statusCode);
        return result;
    }
    case HttpErrorKind::timeout:
        result.error = makeError("DEADLINE_EXCEEDED", "The request timed out.", QJsonValue(response.errorText));
        return result;
    case HttpErrorKind::cancelled:
        result.error = makeError("CANCELLED", "The request was cancelled.", QJsonValue(response.errorText));
        return result;
    case HttpErrorKind::tooLarge:
        result.error = makeError("RESOURCE_EXHAUSTED", "The answer was too large.", QJsonValue(response.errorText));
        return result;
    case HttpErrorKind::badContent:
        result.error = makeError("DATA_LOSS", "The answer could not be read.", QJsonValue(response.errorText),
                                 response.statusCode);
        return result;
    case HttpErrorKind::invalidUrl:
    case HttpErrorKind::invalidRequest:
        result.error = makeError("INVALID_ARGUMENT", "The request could not be sent.", QJsonValue(response.errorText));
        return result;
    case HttpErrorKind::network:
        // Leaves the switch for the shared "UNAVAILABLE" result below. There is no default case,
        // so a compiler that checks enum switches can point out a kind added later.
        break;
    }
    result.error = makeError("UNAVAILABLE", "The service is unavailable.", QJsonValue(response.errorText));
    return result;
}

} // namespace

// Falls back to the status name, so that an error without a message still has something to show.
QString CallableError::localizedDescription() const { return message.isEmpty() ? status : message; }

CallableClient::CallableClient(HttpClient& http, const Settings& settings)
    : http_(http), settings_(settings)
{
}

// The name becomes the last part of the address, so "a/b" or "a?x" is refused before it could
// change the path or add a query. An empty name fails too.
bool CallableClient::isValidName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(name).hasMatch();
}

// 200 is listed because errorFromBody() compares the result with "OK". Codes not listed, such as
// 418 or 502, give "UNKNOWN".
QString CallableClient::statusForHttp(int httpStatus)
{
    switch (httpStatus) {
    case 200: return "OK";
    case 400: return "INVALID_ARGUMENT";
    case 401: return "UNAUTHENTICATED";
    case 403: return "PERMISSION_DENIED";
    case 404: return "NOT_FOUND";
    case 409: return "ABORTED";
    case 429: return "RESOURCE_EXHAUSTED";
    case 499: return "CANCELLED";
    case 500: return "INTERNAL";
    case 501: return "UNIMPLEMENTED";
    case 503: return "UNAVAILABLE";
    case 504: return "DEADLINE_EXCEEDED";
    default: return "UNKNOWN";
    }
}

// Returns the handle of the request, or an empty one when the call fails its checks and nothing is
// sent. The settings are read on each call, so a change applies to the next one.
HttpClient::Handle CallableClient::call(const QString& name, const QJsonObject& data, Completion completion)
{
    if (!isValidName(name)) {
        failLater(std::move(completion), makeError("INVALID_ARGUMENT", "Invalid callable name.",
                                                   QJsonValue("a callable name uses only letters, digits, _ and -")));
        return {};
    }
    QString base = settings_.value(baseUrlSetting).trimmed();
    // Removes every trailing slash, since one is added before the name: a base ending in "api//"
    // and the name "sum" give "api/sum".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl baseUrl(base);
    if (base.isEmpty() || !HttpClient::isAllowedUrl(baseUrl)) {
        failLater(std::move(completion),
                  makeError("FAILED_PRECONDITION", "Cloud functions are not configured.",
                            QJsonValue(base.isEmpty() ? "callable_base_url is not set"
                                                      : "callable_base_url is not an http or https address")));
        return {};
    }

    HttpRequest request;
    request.url = QUrl(base + QLatin1Char('/') + name);
    request.method = "POST";
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const QString token = settings_.value(authTokenSetting);
    // The token goes along only when the base address passes this stricter check; otherwise the
    // call is still sent, but without the header.
    if (!token.isEmpty() && HttpClient::isSecureOrLoopback(baseUrl))
        request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8()));
    request.body = QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
    // The call's time-out bounds the whole call, not only a silence: a server
    // that trickles a byte at a time cannot hold it longer.
    request.timeoutMs = timeoutMs_;
    request.totalTimeoutMs = timeoutMs_;
    request.maxBytes = maxAnswerBytes;
    // Asks for no redirects, so that the POST and its token stay with the configured address.
    request.maxRedirects = 0;

    // The handler holds the completion and not this client, so it doesn't depend on the client's
    // lifetime.
    return http_.send(std::move(request), [completion = std::move(completion)](const HttpResponse& response) {
        if (completion)
            completion(interpret(response));
    });
}

// Created on first use with the shared HTTP client and settings, then kept.
CallableClient& Services::callables()
{
    if (!callables_)
        callables_ = std::make_shared<CallableClient>(http(), settings());
    return *callables_;
}

} // namespace platform
