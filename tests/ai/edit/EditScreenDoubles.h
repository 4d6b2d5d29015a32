// Doubles the image-edit screen tests share: analytics that keep each event
// with its model, a callable client that counts the replies it hands on,
// and a PNG reply for the loopback server.
#pragma once

#include "platform/net/AnalyticsClient.h"
#include "platform/net/CallableClient.h"
#include "support/LoopbackServer.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>

namespace edit_test {

class RecordingAnalytics final : public platform::AnalyticsClient {
public:
    using AnalyticsClient::AnalyticsClient;
    void track(const QString& event, const QVariantMap& properties) override
    {
        events.append(event + QLatin1Char(' ') + properties.value("model").toString());
    }
    QStringList events;
};

class CountingCallables final : public platform::CallableClient {
public:
    using CallableClient::CallableClient;
    platform::HttpClient::Handle call(const QString& name, const QJsonObject& data, Completion completion) override
    {
        return CallableClient::call(name, data, [this, completion](const platform::CallableResult& result) {
            ++replies;
            completion(result);
        });
    }
    int replies = 0;
};

inline testing_support::LoopbackServer::Response pngResponse(const QImage& image)
{
    testing_support::LoopbackServer::Response r;
    r.contentType = "image/png";
    QBuffer buffer(&r.body);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return r;
}

} // namespace edit_test
