// The analytics wrapper: off sends nothing; on, each operation sends its
// event with exactly one property, "model", as text; and, through the real
// client, the events reach the analytics host as sent.
#include "settings/KestruneAnalytics.h"

#include "platform/Services.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using testing_support::LoopbackServer;

namespace {

struct Sent {
    QString event;
    QVariantMap properties;
};

class RecordingAnalytics : public platform::AnalyticsClient {
public:
    using AnalyticsClient::AnalyticsClient;
    void track(const QString& event, const QVariantMap& properties) override { sent.append({event, properties}); }
    QList<Sent> sent;
};

class KestruneAnalyticsTest : public testing_support::ServicesTest {
protected:
    void TearDown() override { KestruneAnalytics::shared().enabled = true; }
    KestruneAnalytics& analytics() { return KestruneAnalytics::shared(); }
};

// Every operation once, in the order of the table below.
void sendEveryOperation(KestruneAnalytics& analytics)
{
    analytics.trackCreate("flux");
    analytics.trackCreate("flux_fill");
    analytics.trackVideo("veo3");
    analytics.trackUpscale();
    analytics.trackAnalyze();
    analytics.trackImagen();
    analytics.trackDalle();
    analytics.trackLeonardo();
    analytics.trackLuma();
    analytics.trackRunway();
    analytics.track("create", "remix_flux_kontext");
}

TEST_F(KestruneAnalyticsTest, EachOperationSendsItsEventWithOnlyTheModel)
{
    auto client = std::make_shared<RecordingAnalytics>(services().http(), services().settings());
    services().setAnalytics(client);
    ASSERT_TRUE(analytics().enabled);
    sendEveryOperation(analytics());

    const QList<QPair<QString, QString>> expected = {
        {"create", "flux"},   {"create", "flux_fill"}, {"video", "veo3"},  {"create", "upscale"},
        {"analyze", "gpt4-vision"}, {"create", "imagen"}, {"create", "dalle"}, {"create", "leonardo"},
        {"create", "luma"},   {"video", "runway"},     {"create", "remix_flux_kontext"},
    };
    ASSERT_EQ(client->sent.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const Sent& sent = client->sent[i];
        EXPECT_EQ(sent.event, expected[i].first) << i;
        EXPECT_EQ(sent.properties.keys(), QStringList{"model"}) << i;
        EXPECT_EQ(sent.properties.value("model").typeId(), QMetaType::QString) << i;
        EXPECT_EQ(sent.properties.value("model").toString(), expected[i].second) << i;
    }
}

TEST_F(KestruneAnalyticsTest, OffSendsNothing)
{
    auto client = std::make_shared<RecordingAnalytics>(services().http(), services().settings());
    services().setAnalytics(client);
    analytics().enabled = false;
    sendEveryOperation(analytics());
    EXPECT_TRUE(client->sent.isEmpty());
}

// The wrapper over the client the program starts, sending to an analytics host
// on this machine: two results in a row make two events, nothing de-duplicated;
// switched off, nothing is queued or sent.
TEST_F(KestruneAnalyticsTest, EventsReachTheAnalyticsHostThroughTheRealClient)
{
    LoopbackServer server;
    server.on("/track", LoopbackServer::Response::json(QJsonObject{{"status", 1}}));
    services().settings().set("analytics_url", server.url("/track"));
    platform::AnalyticsClient& client = services().analytics();
    client.initialize("0123456789abcdef0123456789abcdef", false, 60);

    analytics().enabled = false;
    analytics().trackCreate("flux");
    EXPECT_EQ(client.queuedCount(), 0);

    analytics().enabled = true;
    analytics().trackCreate("flux");
    analytics().trackCreate("flux");
    client.flush();
    ASSERT_TRUE(testing_support::waitUntil([&] { return server.requestCount() >= 1; }));

    const QJsonArray events = server.lastRequest().json()["events"].toArray();
    ASSERT_EQ(events.size(), 2);
    for (const QJsonValue& event : events) {
        EXPECT_EQ(event["event"].toString(), "create");
        EXPECT_EQ(event["properties"].toObject(), (QJsonObject{{"model", "flux"}}));
    }
    EXPECT_EQ(server.requestCount(), 1);
}

} // namespace
