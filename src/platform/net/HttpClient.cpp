#include "platform/net/HttpClient.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QBuffer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

#include <unordered_map>

namespace platform {

namespace {

bool isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

bool isSafeHeaderValue(const QByteArray& value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

// A fixed description of a transport failure. Qt's own error strings can carry
// the whole URL, query keys included, so they are never passed on.
QString describe(QNetworkReply::NetworkError error, const QString& host)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused by %1").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed by %1").arg(host);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host %1 not found").arg(host);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("connection to %1 timed out").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("secure connection to %1 failed").arg(host);
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("network unavailable");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("too many redirects from %1").arg(host);
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("insecure redirect from %1 refused").arg(host);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("proxy failure");
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("protocol error talking to %1").arg(host);
    default:
        return QStringLiteral("network error %1 talking to %2").arg(int(error)).arg(host);
    }
}

HttpNetworkFailure failureKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return HttpNetworkFailure::hostNotFound;
    case QNetworkReply::ConnectionRefusedError:
        return HttpNetworkFailure::connectionRefused;
    case QNetworkReply::RemoteHostClosedError:
        return HttpNetworkFailure::connectionLost;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
        return HttpNetworkFailure::networkUnavailable;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpNetworkFailure::secureConnection;
    default:
        return HttpNetworkFailure::other;
    }
}

// Errors by which Qt ends an answer whose body it could not decode (its
// content errors: a decompression bomb, a damaged compressed stream).
bool isContentFailure(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return code >= 201 && code <= 299;
}

// Errors by which Qt reports an answer's status (400 is "invalid operation"),
// as opposed to failures of the transport.
bool isHttpLevel(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
           error == QNetworkReply::ProtocolInvalidOperationError;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

namespace {
// What Qt may read ahead of the caller for one reply.
constexpr qint64 readBufferBytes = 256 * 1024;
} // namespace

struct HttpClient::Handle::Pending {
    HttpClient::Impl* impl = nullptr;
    HttpRequest request;
    Completion completion;
    QPointer<QNetworkReply> reply;
    HttpResponse response;
    // Dispatch-clock time of the last movement in either direction.
    double lastActivity = 0;
    bool inactivityCheckQueued = false;
    // Qt has started sending it (it may hold a request back behind others to the same host).
    bool sent = false;
    QUrl currentUrl;
    // Why we aborted the reply ourselves (none when Qt ended it).
    HttpErrorKind abortReason = HttpErrorKind::none;
    QString abortText;
    int redirects = 0;
    bool done = false;
};

using Pending = HttpClient::Handle::Pending;

struct HttpClient::Impl {
    // Queued completions are posted to this object: they die with the client.
    QObject context;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unordered_map<Pending*, std::shared_ptr<Pending>> pending;
    bool destroying = false;

    ~Impl()
    {
        destroying = true;
        for (auto& [raw, p] : pending) {
            p->done = true;
            if (p->reply)
                QObject::disconnect(p->reply, nullptr, nullptr, nullptr);
        }
        manager.reset();
        pending.clear();
    }

    QNetworkAccessManager& nam()
    {
        if (!manager)
            manager = std::make_unique<QNetworkAccessManager>();
        return *manager;
    }

    void deliver(const std::shared_ptr<Pending>& p)
    {
        Completion completion = std::move(p->completion);
        HttpResponse response = std::move(p->response);
        pending.erase(p.get());
        if (!completion)
            return;
        QMetaObject::invokeMethod(
            &context, [completion = std::move(completion), response = std::move(response)] { completion(response); },
            Qt::QueuedConnection);
    }

    // Fails a request before anything was sent.
    Handle failNow(HttpRequest request, Completion completion, HttpErrorKind kind, const QString& text)
    {
        auto p = std::make_shared<Pending>();
        p->impl = this;
        p->request = std::move(request);
        p->completion = std::move(completion);
        p->response.error = kind;
        p->response.errorText = text;
        p->done = true;
        pending.emplace(p.get(), p);
        deliver(p);
        return Handle(p);
    }

    void abort(Pending& p, HttpErrorKind kind, const QString& text)
    {
        if (p.done || p.abortReason != HttpErrorKind::none)
            return;
        p.abortReason = kind;
        p.abortText = text;
        if (p.reply)
            p.reply->abort();
    }

    // Notes movement on the request; the inactivity check runs on the
    // dispatch clock, one queued check at a time, re-queued for the rest of
    // the limit while data keeps moving.
    void touch(const std::shared_ptr<Pending>& p)
    {
        if (p->done)
            return;
        p->lastActivity = Dispatch::now();
        queueInactivityCheck(p, p->request.timeoutMs / 1000.0);
    }

    void queueInactivityCheck(const std::shared_ptr<Pending>& p, double delay)
    {
        if (p->inactivityCheckQueued)
            return;
        p->inactivityCheckQueued = true;
        std::weak_ptr<Pending> weak = p;
        Dispatch::mainAfter(delay, [weak] {
            std::shared_ptr<Pending> q = weak.lock();
            if (!q || q->done || !q->impl)
                return;
            q->inactivityCheckQueued = false;
            const double limit = std::max(1, q->request.timeoutMs) / 1000.0;
            // A request Qt still holds back has not been silent: it has not left.
            if (!q->sent) {
                q->lastActivity = Dispatch::now();
                q->impl->queueInactivityCheck(q, limit);
                return;
            }
            const double idle = Dispatch::now() - q->lastActivity;
            if (idle + 1e-9 >= limit)
                q->impl->abort(*q, HttpErrorKind::timeout,
                               QStringLiteral("no answer from %1 in time").arg(q->currentUrl.host()));
            else
                q->impl->queueInactivityCheck(q, limit - idle);
        });
    }

    void takeBody(Pending& p)
    {
        if (!p.reply || p.abortReason != HttpErrorKind::none)
            return;
        const qint64 available = p.reply->bytesAvailable();
        if (available <= 0)
            return;
        if (p.response.body.size() + available > p.request.maxBytes) {
            abort(p, HttpErrorKind::tooLarge, QStringLiteral("answer larger than %1 bytes").arg(p.request.maxBytes));
            return;
        }
        p.response.body += p.reply->read(available);
    }

    void checkDeclaredLength(Pending& p)
    {
        if (!p.reply)
            return;
        const QVariant length = p.reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > p.request.maxBytes)
            abort(p, HttpErrorKind::tooLarge, QStringLiteral("answer larger than %1 bytes").arg(p.request.maxBytes));
    }

    // Why a redirect to `next` is refused, or an empty text when it may be followed.
    // `keepsBody`: the next hop would send the request's body again (307, 308).
    QString refuseRedirect(const Pending& p, const QUrl& next, bool keepsBody) const
    {
        const bool hasAuthorization = std::any_of(p.request.headers.cbegin(), p.request.headers.cend(), [](const auto& h) {
            return h.first.compare("Authorization", Qt::CaseInsensitive) == 0;
        });
        if (!isAllowedUrl(next))
            return QStringLiteral("redirect to a refused address");
        if (p.currentUrl.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http"))
            return QStringLiteral("redirect from https to http refused");
        if (sameOrigin(p.request.url, next))
            return {};
        if (p.request.sameOriginRedirectsOnly)
            return QStringLiteral("redirect to another host refused");
        if (hasAuthorization)
            return QStringLiteral("redirect of an authorized request to another host refused");
        if (keepsBody && !p.request.body.isEmpty())
            return QStringLiteral("redirect of a request body to another host refused");
        return {};
    }

    static void boundReadBufferAgain(QNetworkReply* reply, int turns)
    {
        QMetaObject::invokeMethod(
            reply,
            [reply, turns] {
                reply->setReadBufferSize(readBufferBytes);
                if (turns > 1)
                    boundReadBufferAgain(reply, turns - 1);
            },
            Qt::QueuedConnection);
    }

    // The standard verbs go through their own calls: a custom request with
    // a body in memory makes Qt read the whole answer ahead regardless of
    // the read buffer's size.
    QNetworkReply* send(const QNetworkRequest& qreq, const QByteArray& method, const QByteArray& body)
    {
        if (method == "GET" && body.isEmpty())
            return nam().get(qreq);
        if (method == "HEAD" && body.isEmpty())
            return nam().head(qreq);
        if (method == "DELETE" && body.isEmpty())
            return nam().deleteResource(qreq);
        if (method == "POST")
            return nam().post(qreq, body);
        if (method == "PUT")
            return nam().put(qreq, body);
        auto* device = new QBuffer;
        device->setData(body);
        device->open(QIODevice::ReadOnly);
        QNetworkReply* reply = nam().sendCustomRequest(qreq, method, device);
        device->setParent(reply);
        return reply;
    }

    // Sends the current step of the request (the first one, or a redirect).
    void start(const std::shared_ptr<Pending>& p)
    {
        QNetworkRequest qreq(p->currentUrl);
        // Redirects are followed here, not by Qt, so that each target is checked first.
        qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : p->request.headers)
            qreq.setRawHeader(name, value);

        QNetworkReply* reply = send(qreq, p->request.method, p->request.body);
        // Qt reads ahead of us into its own buffer; bounded, the socket waits
        // for us instead, so what is held stays near what the caller keeps.
        // A request with a body starts a few turns of the event loop later,
        // once the body is taken up, and the bound reaches its reader only
        // when given after that: it is given again on the next turns and as
        // the request leaves.
        reply->setReadBufferSize(readBufferBytes);
        boundReadBufferAgain(reply, 4);
        QObject::connect(reply, &QNetworkReply::requestSent, reply,
                         [reply] { reply->setReadBufferSize(readBufferBytes); });
        p->reply = reply;
        p->response.body.clear();

        std::weak_ptr<Pending> weak = p;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, weak] {
            if (auto q = weak.lock()) {
                q->sent = true;
                touch(q);
                checkDeclaredLength(*q);
            }
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, weak] {
            if (auto q = weak.lock()) {
                q->sent = true;
                touch(q);
                takeBody(*q);
            }
        });
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [this, weak](qint64, qint64) {
            if (auto q = weak.lock())
                touch(q);
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, weak] {
            if (auto q = weak.lock())
                onFinished(q);
        });
        // Qt sends at most six requests to a host at once and holds the rest
        // back: the inactivity limit runs from when this one leaves, not from
        // when it was queued. The total limit runs from the start regardless.
        const auto leaving = [this, weak] {
            if (auto q = weak.lock()) {
                q->sent = true;
                touch(q);
            }
        };
        QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply, leaving);
        QObject::connect(reply, &QNetworkReply::requestSent, reply, leaving);
        touch(p);
    }

    // Follows a redirect answer; false when `reply` is not one to follow.
    bool followRedirect(const std::shared_ptr<Pending>& p, QNetworkReply* reply, int status)
    {
        if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
            return false;
        const QByteArray location = reply->rawHeader("Location");
        if (location.isEmpty())
            return false;
        const QUrl next = p->currentUrl.resolved(QUrl::fromEncoded(location));
        if (++p->redirects > p->request.maxRedirects) {
            p->abortReason = HttpErrorKind::network;
            p->abortText = QStringLiteral("too many redirects from %1").arg(p->currentUrl.host());
            return false;
        }
        // As browsers do: 303, and 301/302 after anything but GET or HEAD, continue as a GET.
        const bool becomesGet = status == 303 || ((status == 301 || status == 302) && p->request.method != "GET" &&
                                                  p->request.method != "HEAD");
        if (const QString refused = refuseRedirect(*p, next, !becomesGet); !refused.isEmpty()) {
            p->abortReason = HttpErrorKind::invalidUrl;
            p->abortText = refused;
            return false;
        }
        if (becomesGet) {
            p->request.method = "GET";
            p->request.body.clear();
            p->request.headers.removeIf([](const auto& h) {
                return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
            });
        }
        // Credentials belong to the origin they were given for: once the
        // chain leaves it they are gone for every later hop.
        if (!sameOrigin(p->request.url, next))
            p->request.headers.removeIf([](const auto& h) { return isCredentialHeader(h.first); });
        reply->disconnect();
        reply->deleteLater();
        p->currentUrl = next;
        start(p);
        return true;
    }

    void onFinished(const std::shared_ptr<Pending>& p)
    {
        if (p->done || destroying)
            return;
        QNetworkReply* reply = p->reply;
        takeBody(*p);
        if (p->abortReason == HttpErrorKind::none) {
            const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (code.isValid() && followRedirect(p, reply, code.toInt()))
                return;
        }
        p->done = true;

        HttpResponse& r = p->response;
        r.finalUrl = reply->url();
        r.finalMethod = p->request.method;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        r.statusCode = status.isValid() ? status.toInt() : 0;
        for (const auto& pair : reply->rawHeaderPairs())
            r.headers.append(pair);

        const QString host = p->currentUrl.host();
        if (p->abortReason != HttpErrorKind::none) {
            r.error = p->abortReason;
            r.errorText = p->abortText;
            r.body.clear();
        } else if (r.statusCode >= 200 && r.statusCode <= 299 && reply->error() == QNetworkReply::NoError) {
            r.error = HttpErrorKind::none;
        } else if (r.statusCode >= 200 && r.statusCode <= 299 && isContentFailure(reply->error())) {
            // The server said yes, but the body failed on the way in: Qt stops
            // a decompression bomb or a damaged compressed stream this way.
            r.error = HttpErrorKind::badContent;
            r.errorText = QStringLiteral("the answer from %1 could not be decoded").arg(host);
            r.body.clear();
        } else if (r.statusCode >= 300 && r.statusCode <= 399 &&
                   (reply->error() == QNetworkReply::ProtocolUnknownError ||
                    reply->error() == QNetworkReply::InsecureRedirectError)) {
            // Qt itself refuses a redirect to another scheme before asking us.
            r.error = HttpErrorKind::invalidUrl;
            r.errorText = QStringLiteral("redirect to a refused address");
            r.body.clear();
        } else if (r.statusCode >= 100 && r.statusCode <= 199) {
            // No final answer came (Qt can end a broken redirect chain this way).
            r.error = HttpErrorKind::network;
            r.errorText = QStringLiteral("incomplete answer from %1").arg(host);
            r.body.clear();
        } else if (r.statusCode > 0 && isHttpLevel(reply->error())) {
            r.error = HttpErrorKind::httpStatus;
            r.errorText = QStringLiteral("%1 answered with status %2").arg(host).arg(r.statusCode);
        } else {
            r.error = HttpErrorKind::network;
            r.errorText = describe(reply->error(), host);
            r.networkFailure = failureKind(reply->error());
            r.body.clear();
        }
        if (r.error == HttpErrorKind::network && r.networkFailure == HttpNetworkFailure::none)
            r.networkFailure = HttpNetworkFailure::other;
        reply->disconnect();
        reply->deleteLater();
        p->reply = nullptr;
        deliver(p);
    }
};

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

void HttpClient::Handle::cancel()
{
    std::shared_ptr<Pending> p = pending_.lock();
    if (!p || p->done || !p->impl)
        return;
    p->impl->abort(*p, HttpErrorKind::cancelled, QStringLiteral("request cancelled"));
}

bool HttpClient::Handle::isActive() const
{
    std::shared_ptr<Pending> p = pending_.lock();
    return p && !p->done;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

bool HttpClient::isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool HttpClient::isSecureOrLoopback(const QUrl& url)
{
    if (!isAllowedUrl(url))
        return false;
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 || isLoopbackHost(url.host());
}

bool HttpClient::isCredentialHeader(const QByteArray& name)
{
    const QByteArray n = name.toLower();
    if (n == "authorization" || n == "proxy-authorization" || n == "cookie")
        return true;
    for (const char* word : {"key", "token", "secret", "session", "password", "auth"})
        if (n.contains(word))
            return true;
    return false;
}

bool HttpClient::isAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

HttpClient::Handle HttpClient::send(HttpRequest request, Completion completion)
{
    Impl& impl = *impl_;
    if (!isAllowedUrl(request.url))
        return impl.failNow(std::move(request), std::move(completion), HttpErrorKind::invalidUrl,
                            QStringLiteral("only http and https addresses are allowed"));
    request.method = request.method.toUpper();
    if (!isToken(request.method))
        return impl.failNow(std::move(request), std::move(completion), HttpErrorKind::invalidRequest,
                            QStringLiteral("invalid request method"));
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || !isSafeHeaderValue(value))
            return impl.failNow(std::move(request), std::move(completion), HttpErrorKind::invalidRequest,
                                QStringLiteral("invalid request header"));
    }

    auto p = std::make_shared<Pending>();
    p->impl = &impl;
    p->request = std::move(request);
    p->completion = std::move(completion);
    p->currentUrl = p->request.url;

    impl.pending.emplace(p.get(), p);
    std::weak_ptr<Pending> weak = p;
    const int totalMs = std::max(1, p->request.totalTimeoutMs);
    Dispatch::mainAfter(totalMs / 1000.0, [weak, totalMs] {
        std::shared_ptr<Pending> q = weak.lock();
        if (!q || q->done || !q->impl)
            return;
        q->impl->abort(*q, HttpErrorKind::timeout,
                       QStringLiteral("the request to %1 took longer than %2 s in all")
                           .arg(q->currentUrl.host())
                           .arg(totalMs / 1000.0));
    });
    impl.start(p);
    return Handle(p);
}

HttpClient::Handle HttpClient::get(const QUrl& url, Completion completion, const HttpHeaders& headers)
{
    HttpRequest r;
    r.url = url;
    r.headers = headers;
    return send(std::move(r), std::move(completion));
}

HttpClient::Handle HttpClient::postBytes(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                                         Completion completion, const HttpHeaders& headers)
{
    HttpRequest r;
    r.url = url;
    r.method = "POST";
    r.headers = headers;
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    r.body = body;
    return send(std::move(r), std::move(completion));
}

HttpClient::Handle HttpClient::postJson(const QUrl& url, const QJsonObject& body, Completion completion,
                                        const HttpHeaders& headers)
{
    return postBytes(url, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json",
                     std::move(completion), headers);
}

HttpClient::Handle HttpClient::postForm(const QUrl& url, const QList<QPair<QString, QString>>& fields,
                                        Completion completion, const HttpHeaders& headers)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return postBytes(url, body, "application/x-www-form-urlencoded", std::move(completion), headers);
}

HttpClient::Handle HttpClient::postMultipart(const QUrl& url, const QList<MultipartPart>& parts,
                                             Completion completion, const HttpHeaders& headers)
{
    QByteArray contentType;
    const QByteArray body = multipartBody(parts, contentType);
    return postBytes(url, body, contentType, std::move(completion), headers);
}

HttpClient::Handle HttpClient::download(const QUrl& url, qint64 maxBytes, Completion completion)
{
    HttpRequest r;
    r.url = url;
    r.maxBytes = maxBytes;
    return send(std::move(r), std::move(completion));
}

QByteArray HttpClient::multipartBody(const QList<MultipartPart>& parts, QByteArray& contentType)
{
    // Names go inside quoted header parameters: line breaks and quotes would
    // let a name end the header early, so they are replaced.
    auto quoted = [](QByteArray text) {
        text.replace('\r', ' ').replace('\n', ' ').replace('\0', ' ');
        text.replace('"', "%22");
        return '"' + text + '"';
    };
    auto plain = [](QByteArray text) { return text.replace('\r', ' ').replace('\n', ' ').replace('\0', ' '); };

    const QByteArray boundary =
        "----vistaloom" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QByteArray body;
    for (const MultipartPart& part : parts) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quoted(part.name);
        if (!part.fileName.isEmpty())
            body += "; filename=" + quoted(part.fileName);
        body += "\r\n";
        if (!part.contentType.isEmpty())
            body += "Content-Type: " + plain(part.contentType) + "\r\n";
        body += "\r\n";
        body += part.data;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    contentType = "multipart/form-data; boundary=" + boundary;
    return body;
}

HttpClient& Services::http()
{
    if (!http_)
        http_ = std::make_shared<HttpClient>();
    return *http_;
}

} // namespace platform
