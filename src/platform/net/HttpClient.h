// The program's HTTP client, over Qt Network.
//
// Rules every request follows:
// - Only absolute http and https URLs are sent. Anything else (file:, ftp:,
//   data:, relative) fails with `invalidUrl` and nothing goes out.
// - Redirects are followed only to http or https, never from https down to
//   http, at most `maxRedirects` times. The client follows redirects itself,
//   checking each target first; 303, and 301/302 after a method other than
//   GET or HEAD, continue as a GET without a body. When a redirect leaves the
//   request's own origin (scheme, host and port):
//     - a request that carries an "Authorization" header is refused;
//     - every other credential header (cookies, proxy credentials, API keys
//       and tokens, see `isCredentialHeader`) is dropped before the next hop;
//     - a request that would carry its body on (307, 308) is refused, since a
//       body can hold a token too;
//     - with `sameOriginRedirectsOnly`, any such redirect is refused.
// - A response whose Content-Length or received body exceeds `maxBytes` is
//   aborted at once with `tooLarge`.
// - `timeoutMs` is an inactivity limit: the request fails with `timeout` when
//   nothing moves in either direction for that long. `totalTimeoutMs` bounds
//   the whole request, redirects included, however steadily data trickles in.
//   Both run on the dispatch clock (`Dispatch::mainAfter`, `Dispatch::now`).
// - The completion always runs later on the main thread's event loop, never
//   inside the call that started or cancelled the request, and exactly once
//   (unless the client itself is destroyed first).
// - Nothing is logged: no URL query, header, key or body.
// A status outside 200..299 completes with `httpStatus`, keeping the status,
// headers and body so that callers can read an error answer. A 2xx answer
// whose body could not be decoded (damaged or over-large compressed data)
// completes with `badContent`, never as a success or a status error.
// Use the client from the main thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QJsonObject;

namespace platform {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    static constexpr int defaultTimeoutMs = 60000;
    static constexpr int defaultTotalTimeoutMs = 10 * 60000;
    static constexpr qint64 defaultMaxBytes = 64LL * 1024 * 1024;

    QUrl url;
    QByteArray method = "GET";
    HttpHeaders headers;
    QByteArray body;
    int timeoutMs = defaultTimeoutMs;            // inactivity limit
    int totalTimeoutMs = defaultTotalTimeoutMs;  // limit of the whole request
    qint64 maxBytes = defaultMaxBytes;
    int maxRedirects = 5;
    // Refuse every redirect that leaves the request's own origin.
    bool sameOriginRedirectsOnly = false;
};

enum class HttpErrorKind {
    none,
    invalidUrl,      // not an absolute http(s) URL, or a redirect to one that is refused
    invalidRequest,  // a header name or value with line breaks, an unknown method
    timeout,
    tooLarge,
    cancelled,
    network,         // connection, TLS, protocol or redirect-count failure
    httpStatus,      // an answer with a status outside 200..299
    badContent,      // a 2xx answer whose body could not be decoded
};

// What kind of transport failure a `network` error was.
enum class HttpNetworkFailure {
    none,
    hostNotFound,        // the host name could not be looked up
    connectionRefused,   // the host answered, but nothing listens on the port
    connectionLost,      // the connection closed before the answer was complete
    networkUnavailable,  // no route or no usable network
    secureConnection,    // the TLS handshake failed
    other,               // protocol errors, too many redirects, anything else
};

struct HttpResponse {
    HttpErrorKind error = HttpErrorKind::none;
    // A short description of the failure, safe to show or log (no body, no headers).
    QString errorText;
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    QUrl finalUrl;  // after redirects
    // The method of the last hop: a 303, or a 301/302 after a POST, turns it into a GET.
    QByteArray finalMethod;
    HttpNetworkFailure networkFailure = HttpNetworkFailure::none;  // set with `network`

    bool ok() const { return error == HttpErrorKind::none; }
    // The first header of that name, compared without case; empty when absent.
    QByteArray header(const QByteArray& name) const;
};

struct MultipartPart {
    QByteArray name;
    QByteArray fileName;     // empty for a plain field
    QByteArray contentType;  // empty for a plain field
    QByteArray data;
};

class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse& response)>;

    // Identifies one request; `cancel` makes it complete with `cancelled`.
    // Cancelling a finished request, or through an empty handle, does nothing.
    class Handle {
    public:
        Handle() = default;
        void cancel();
        bool isActive() const;

        struct Pending;
        explicit Handle(std::weak_ptr<Pending> pending) : pending_(std::move(pending)) {}

    private:
        std::weak_ptr<Pending> pending_;
    };

    HttpClient();
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    virtual Handle send(HttpRequest request, Completion completion);

    Handle get(const QUrl& url, Completion completion, const HttpHeaders& headers = {});
    Handle postJson(const QUrl& url, const QJsonObject& body, Completion completion,
                    const HttpHeaders& headers = {});
    // "application/x-www-form-urlencoded" from name/value pairs.
    Handle postForm(const QUrl& url, const QList<QPair<QString, QString>>& fields, Completion completion,
                    const HttpHeaders& headers = {});
    Handle postBytes(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                     Completion completion, const HttpHeaders& headers = {});
    Handle postMultipart(const QUrl& url, const QList<MultipartPart>& parts, Completion completion,
                         const HttpHeaders& headers = {});
    // A GET whose body may be at most `maxBytes`.
    Handle download(const QUrl& url, qint64 maxBytes, Completion completion);

    // Builds a "multipart/form-data" body; returns it and sets `contentType`.
    static QByteArray multipartBody(const QList<MultipartPart>& parts, QByteArray& contentType);
    // True for an absolute http or https URL with a host.
    static bool isAllowedUrl(const QUrl& url);
    // True for an https URL, or an http one whose host is this machine
    // (localhost or a loopback address): where a secret may be sent.
    static bool isSecureOrLoopback(const QUrl& url);
    static bool isLoopbackHost(const QString& host);
    // Headers that carry credentials: Authorization, Proxy-Authorization,
    // Cookie, and any name that speaks of a key, token, secret, session or
    // password (x-api-key, xi-api-key, x-auth-token, ...). Compared without case.
    static bool isCredentialHeader(const QByteArray& name);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
