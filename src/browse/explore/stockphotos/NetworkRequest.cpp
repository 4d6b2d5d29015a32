// See NetworkRequest.h.
#include "browse/explore/stockphotos/NetworkRequest.h"

#include "platform/Services.h"
#include "platform/log/Log.h"

#include <QJsonDocument>

#include <memory>

QString NetworkRequest::makeQueryString(const std::optional<QVariantMap>& parameters)
{
    if (!parameters)
        return {};
    QString query;
    // The map iterates in key order, so equal parameters give equal queries. Number 2 for `page`
    // and text "red car" for `query` give "page=2&query=red%20car&".
    for (auto it = parameters->begin(); it != parameters->end(); ++it) {
        const QVariant& value = it.value();
        QString text;
        // Only text values are percent-encoded, "~" included (as %7E); keys and other values go in
        // as they are.
        if (value.typeId() == QMetaType::QString)
            text = QString::fromLatin1(QUrl::toPercentEncoding(value.toString(), QByteArray(), "~"));
        else
            text = value.toString();
        query += it.key() + QLatin1Char('=') + text + QLatin1Char('&');
    }
    return query;
}

std::optional<platform::HttpRequest> NetworkRequest::makeURLRequest() const
{
    const std::optional<QVariantMap> parameters = queryParameters();
    const std::optional<QUrl> components = makeURLComponents();
    if (!components || !components->isValid())
        return std::nullopt;
    QUrl url = *components;
    const QString query = makeQueryString(parameters);
    // In strict mode an illegal character in the query makes the URL invalid, which the check
    // below turns into no request.
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    if (!url.isValid() || !platform::HttpClient::isAllowedUrl(url))
        return std::nullopt;
    platform::HttpRequest request;
    request.url = url;
    request.timeoutMs = int(timeoutInterval * 1000);
    request.maxBytes = maxReplyBytes;
    return request;
}

// The base ignores the body. An override has to end in `complete` or `fail` itself, since nothing
// after this call finishes the operation.
void NetworkRequest::handleReplyBody(const QByteArray&) { complete(); }

void NetworkRequest::main()
{
    std::optional<platform::HttpRequest> request = makeURLRequest();
    if (!request) {
        fail(StockPhotoError::make(StockPhotoError::Kind::invalidURL));
        return;
    }
    request->headers = headerFields().value_or(platform::HttpHeaders{});
    request->method = "GET";
    // The callback does not keep the operation alive; a reply that arrives after its end is
    // dropped. This needs the operation to be owned by a `shared_ptr`, otherwise no reply is
    // handled.
    std::weak_ptr<Operation> weak = weak_from_this();
    task_ = platform::Services::current().http().send(*request, [weak](const platform::HttpResponse& response) {
        if (auto self = std::static_pointer_cast<NetworkRequest>(weak.lock()))
            self->handleResponse(response);
    });
}

void NetworkRequest::cancel()
{
    task_.cancel();
    ConcurrentOperation::cancel();
}

void NetworkRequest::handleResponse(const platform::HttpResponse& response)
{
    using platform::HttpErrorKind;
    // A bad status is let through here, because the code below sorts it by its number.
    if (response.error != HttpErrorKind::none && response.error != HttpErrorKind::httpStatus) {
        fail(StockPhotoError::transport(response));
        return;
    }
    const int status = response.statusCode;
    if (status <= 0) {
        fail(StockPhotoError::make(StockPhotoError::Kind::noHTTPResponse));
        return;
    }
    if (successCodes.contains(status)) {
        handleReplyBody(response.body);
        return;
    }
    // Codes in neither set are reported as a different kind of error from the listed failures.
    if (!failureCodes.contains(status)) {
        fail(StockPhotoError::networkServiceStatus(status));
        return;
    }
    // The body is parsed only for the debug log; the error carries just the status.
    const QJsonDocument json = QJsonDocument::fromJson(response.body);
    if (!json.isNull())
        platform::debugLog(QString::fromUtf8(json.toJson(QJsonDocument::Compact)));
    fail(StockPhotoError::httpStatus(status));
}

void NetworkRequest::complete()
{
    // The first ending wins: a late reply or second failure changes neither the flags nor `error`.
    if (ended_)
        return;
    ended_ = true;
    setExecuting(false);
    setFinished(true);
}

void NetworkRequest::fail(const StockPhotoError& failure)
{
    if (ended_)
        return;
    // Set before `complete`, whose announcement of finished is the cue to read it. The cancel also
    // makes operations that depend on this one cancel themselves when they start.
    error = failure;
    cancel();
    complete();
}
