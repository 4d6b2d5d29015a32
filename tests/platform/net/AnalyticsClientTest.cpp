// The analytics client: nothing leaves without a token or URL; with both,
// events batch up and go out at the flush interval on the virtual clock.
#include "platform/net/AnalyticsClient.h"

#include "platform/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>

using platform::AnalyticsClient;
using testing_support::LoopbackServer;
using testing_support::waitUntil;

namespace {

const QString token = "0123456789abcdef0123456789abcdef";

// Each test gets a fresh fixture, so the server's request count starts at zero. Two kinds of time
// are in play: clock() is virtual and moves only the flush interval, while the waits for the
// server take real time.
class AnalyticsClientTest : public testing_support::ServicesTest {
protected:
    // The default is a working URL whose answer accepts the batch; tests that need something else
    // replace the setting or the route.
    void SetUp() override
    {
        services().settings().set("analytics_url", server.url("/track"));
        server.on("/track", LoopbackServer::Response::json(QJsonObject{{"status", 1}}));
    }

    AnalyticsClient& analytics() { return services().analytics(); }

    // The count is the total since the server started, not the number of new requests, so a test
    // waiting for its second request passes 2.
    bool requestArrives(int count = 1)
    {
        return waitUntil([&] { return server.requestCount() >= count; });
    }

    // Gives a request that should not come a short real-time chance to arrive.
    bool noRequestArrives(int count = 1)
    {
        return !waitUntil([&] { return server.requestCount() >= count; }, 200);
    }

    LoopbackServer server;
};

TEST_F(AnalyticsClientTest, WithoutATokenNothingIsEverSent)
{
    // Automatic events are on here, so the launch event must be held back as well as the tracked
    // one.
    analytics().initialize("", true, 60);
    analytics().track("create", {{"model", "flux"}});
    analytics().flush();
    // Ten flush intervals of 60 s.
    clock().advance(600);
    EXPECT_TRUE(noRequestArrives());
    EXPECT_FALSE(analytics().isInitialized());
    // Without a token events are dropped, not kept for later; compare the missing URL below, where
    // they wait.
    EXPECT_EQ(analytics().queuedCount(), 0);
}

TEST_F(AnalyticsClientTest, WithoutAUrlEventsWaitAndNothingIsSent)
{
    services().settings().set("analytics_url", "");
    // Automatic events are off, so the queue holds just what the test tracks.
    analytics().initialize(token, false, 60);
    analytics().track("create", {{"model", "flux"}});
    analytics().flush();
    clock().advance(120);
    EXPECT_TRUE(noRequestArrives());
    EXPECT_EQ(analytics().queuedCount(), 1);

    // A URL that is not a web address counts like no URL: the flush sends nothing and the event
    // stays queued.
    services().settings().set("analytics_url", "file:///tmp/events");
    analytics().flush();
    EXPECT_TRUE(noRequestArrives());

    services().settings().set("analytics_url", server.url("/track"));
    analytics().flush();
    ASSERT_TRUE(requestArrives());
    // Exactly one event after the earlier flushes that could not send: they neither lost it nor
    // queued it twice.
    EXPECT_EQ(server.lastRequest().json()["events"].toArray().size(), 1);
}

TEST_F(AnalyticsClientTest, EventsGoOutTogetherAtTheFlushInterval)
{
    analytics().initialize(token, false, 60);
    analytics().track("create", {{"model", "flux"}, {"count", 2}});
    clock().advance(30);
    analytics().track("remix", {{"style", "noir"}});
    // 30 + 29 = 59 s, one short of the interval. The second event, tracked at 30 s, must not
    // restart the wait, or the batch would go out at 90 s.
    clock().advance(29);
    EXPECT_TRUE(noRequestArrives());

    clock().advance(1);
    ASSERT_TRUE(requestArrives());
    const LoopbackServer::Request seen = server.lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    const QJsonObject body = seen.json().toObject();
    EXPECT_EQ(body["token"].toString(), token);
    const QJsonArray events = body["events"].toArray();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0]["event"].toString(), "create");
    EXPECT_EQ(events[0]["properties"].toObject(), (QJsonObject{{"model", "flux"}, {"count", 2}}));
    // The value depends on when the test runs, so only its sign is checked.
    EXPECT_GT(events[0]["time"].toDouble(), 0);
    EXPECT_EQ(events[1]["event"].toString(), "remix");
    EXPECT_EQ(events[1]["properties"].toObject(), (QJsonObject{{"style", "noir"}}));

    // Nothing queued: later intervals send nothing.
    ASSERT_TRUE(waitUntil([&] { return !analytics().isSending(); }));
    // Read only once sending has ended: the server counts a request before the client has handled
    // its answer.
    EXPECT_EQ(analytics().queuedCount(), 0);
    clock().advance(300);
    // One request has already arrived, so 2 asks whether another follows within these five
    // intervals.
    EXPECT_TRUE(noRequestArrives(2));
}

TEST_F(AnalyticsClientTest, AutomaticEventsAddTheLaunchEvent)
{
    analytics().initialize(token, true, 60);
    // No event is tracked here, so whatever the flush sends was added by initialize.
    analytics().flush();
    ASSERT_TRUE(requestArrives());
    const QJsonArray events = server.lastRequest().json()["events"].toArray();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0]["event"].toString(), "app_open");
}

TEST_F(AnalyticsClientTest, FailedSendsAreRetriedRejectedOnesDropped)
{
    LoopbackServer::Response unavailable = LoopbackServer::Response::text("down", 503);
    LoopbackServer::Response ok = LoopbackServer::Response::json(QJsonObject{{"status", 1}});
    LoopbackServer::Response rejected = LoopbackServer::Response::text("bad token", 400);
    // The answers run 503, then 200, then 400 for each later request. The counter sits behind a
    // shared pointer because the captures of a lambda are const by default, and so that copies of
    // the handler share one count.
    server.on("/track", [=, n = std::make_shared<int>(0)](const LoopbackServer::Request&) {
        const int i = (*n)++;
        return i == 0 ? unavailable : i == 1 ? ok : rejected;
    });

    analytics().initialize(token, false, 60);
    analytics().track("first");
    analytics().flush();
    ASSERT_TRUE(requestArrives(1));
    ASSERT_TRUE(waitUntil([&] { return !analytics().isSending(); }));
    EXPECT_EQ(analytics().queuedCount(), 1);  // kept after 503

    analytics().track("second");
    // No explicit flush: the kept batch must be retried by the interval alone.
    clock().advance(60);
    ASSERT_TRUE(requestArrives(2));
    const QJsonArray retried = server.lastRequest().json()["events"].toArray();
    ASSERT_EQ(retried.size(), 2);
    // The kept event goes ahead of the newer one, so a retry preserves the order of tracking.
    EXPECT_EQ(retried[0]["event"].toString(), "first");
    EXPECT_EQ(retried[1]["event"].toString(), "second");

    ASSERT_TRUE(waitUntil([&] { return !analytics().isSending(); }));
    EXPECT_EQ(analytics().queuedCount(), 0);
    analytics().track("third");
    analytics().flush();
    ASSERT_TRUE(requestArrives(3));
    ASSERT_TRUE(waitUntil([&] { return !analytics().isSending(); }));
    EXPECT_EQ(analytics().queuedCount(), 0);  // a 4xx answer drops the batch
}

// A redirect that turns the POST into a GET elsewhere (301, 302, 303) ends
// with a 200 from a page that never saw the events: the batch stays queued.
// A 307 carries the POST on and delivers it.
TEST_F(AnalyticsClientTest, ARedirectThatDropsThePostKeepsTheBatch)
{
    // The landing page answers 200 although it takes no events, so the final status alone cannot
    // tell the client that the batch was delivered.
    server.on("/landing", LoopbackServer::Response::text("welcome"));
    server.on("/moved", LoopbackServer::Response::json(QJsonObject{{"status", 1}}));
    struct Row {
        int status;
        const char* target;
        int queuedAfter;
    };
    // The queue grows by the kept batch after each redirect to a GET; the 307
    // delivers everything kept so far.
    const Row rows[] = {{301, "/landing", 1}, {302, "/landing", 2}, {303, "/landing", 3}, {307, "/moved", 0}};
    analytics().initialize(token, false, 60);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        // A separate path per status keeps each row's redirect apart from the others.
        const QString path = QStringLiteral("/track-%1").arg(row.status);
        server.on(path, LoopbackServer::Response::redirect(server.url(row.target), row.status));
        services().settings().set("analytics_url", server.url(path));
        const int before = server.requestCount();
        analytics().track("event");
        analytics().flush();
        // Each row makes two requests, the POST that is redirected and the one that follows it, so
        // the total before the rows is 0, 2, 4 and 6.
        ASSERT_TRUE(requestArrives(before + 2));
        ASSERT_TRUE(waitUntil([&] { return !analytics().isSending(); }));
        EXPECT_EQ(analytics().queuedCount(), row.queuedAfter);
        // Shows that the redirect was followed, so a kept batch is not just the result of stopping
        // at the first answer.
        EXPECT_EQ(server.lastRequest().path, row.target);
    }
}

} // namespace
