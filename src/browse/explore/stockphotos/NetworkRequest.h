// One GET to a remote service as a self-finishing operation: it builds the
// request from its overridable parts, sends it through the HTTP client and
// sorts the answer by status. It ends exactly once, completed (no error) or
// failed (`error` set, the operation cancelled too).
//
// Statuses: `successCodes` (200..298) hand the body to `handleReplyBody`;
// `failureCodes` (400..498) fail with the HTTP error of that status; any other
// status fails with the "NetworkService" error. Transport failures fail with
// their URL-loading error. Query values are percent-encoded, so "&", "=", "+"
// or "#" in a search text cannot change the request.
#pragma once

#include "browse/explore/stockphotos/ConcurrentOperation.h"
#include "platform/net/HttpClient.h"

#include <QUrl>
#include <QVariantMap>

#include <optional>

class NetworkRequest : public ConcurrentOperation {
public:
    // Half-open range of statuses: lower ≤ s < upper.
    struct StatusRange {
        int lower = 0;
        int upper = 0;
        bool contains(int status) const { return status >= lower && status < upper; }
    };
    static constexpr qint64 maxReplyBytes = 8LL * 1024 * 1024;

    double timeoutInterval = 30.0;  // seconds
    StatusRange successCodes{200, 299};
    StatusRange failureCodes{400, 499};

    virtual QString endpointPath() const { return {}; }
    // The address the request goes to, before its query; none when there is none.
    virtual std::optional<QUrl> makeURLComponents() const { return QUrl(); }
    virtual std::optional<QVariantMap> queryParameters() const { return std::nullopt; }
    virtual std::optional<platform::HttpHeaders> headerFields() const { return std::nullopt; }
    // None when no http(s) request can be made of the parts above.
    virtual std::optional<platform::HttpRequest> makeURLRequest() const;
    // The body of an answer with a success status. Default: complete.
    virtual void handleReplyBody(const QByteArray& body);

    void main() override;
    void cancel() override;

    // "key=value&" for each entry, values percent-encoded (only letters,
    // digits, ".", "-" and "_" stay as they are), integers in decimal.
    static QString makeQueryString(const std::optional<QVariantMap>& parameters);

protected:
    // Executing off, finished on; nothing when the request has already ended.
    void complete();
    // Sets `error`, cancels, then ends as `complete` does.
    void fail(const StockPhotoError& failure);
    bool hasEnded() const { return ended_; }

private:
    void handleResponse(const platform::HttpResponse& response);

    platform::HttpClient::Handle task_;
    bool ended_ = false;
};
