// A request to the stock-photo service: the service's address from the
// shared picker configuration with the request's path, the access key in the
// "Authorization" header, and the body parsed as JSON (an object or an array).
#pragma once

#include "browse/explore/stockphotos/NetworkRequest.h"

#include <QJsonValue>

#include <optional>

class UnsplashRequest : public NetworkRequest {
public:
    // The parsed answer; none until one was parsed.
    std::optional<QJsonValue> jsonResponse;

    // None when the configured address is not an absolute URL.
    std::optional<QUrl> makeURLComponents() const override;
    std::optional<platform::HttpHeaders> headerFields() const override;
    void handleReplyBody(const QByteArray& body) override;
    // Default: fail when `error` is set, else complete.
    virtual void handleJSONReply();
};
