// The prediction-service client against scripted proxies on 127.0.0.1, with
// the virtual clock driving the polls and the wait.
#include "platform/net/PredictionClient.h"

#include "platform/Services.h"
#include "platform/settings/Settings.h"
#include "RemoteTestSupport.h"
#include "support/LoopbackServer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <atomic>

using platform::FluxInput;
using platform::PredictionClient;
using platform::PredictionError;
using platform::PredictionResult;
using testing_support::LoopbackServer;

namespace {

// Drives the prediction client through its whole exchange: a POST creates the prediction, GETs
// poll it by id once a second, and a POST to its cancel path ends it early. The server's answers
// arrive in real time, but polls and the 60-second wait run on the virtual clock, so tests
// alternate between waiting for traffic and advancing time. Advancing before the next poll is
// scheduled would upset the timing, which is why waitForPollScheduled() comes before each step. As
// completions add to calls, a test that starts repeatedly resets it first.
const char* const goodKey = "v2|0a1B2c3D|Abc_def-GHIjkl09";

// Builds an answer with a fixed id, so later requests go to paths under pred42.
QJsonObject prediction(const QString& status, const QJsonValue& output = QJsonValue(), const QString& error = {})
{
    QJsonObject o{{"id", "pred42"}, {"status", status}};
    // The default QJsonValue() is null and not undefined, so an answer built without an output
    // still carries "output": null. Only an explicitly undefined value leaves the field out.
    if (!output.isUndefined())
        o.insert("output", output);
    if (!error.isEmpty())
        o.insert("error", error);
    return o;
}

class PredictionClientTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // The extra slash checks joining: the path expected below is /v1/predictions, with no
        // doubled slash.
        services().settings().set("ai_proxy_url", server.baseUrl() + "/");
        services().settings().set("ai_proxy_partial_key", goodKey);
    }

    // Sets four fields and leaves the others unset, which the check of the posted body relies on.
    static FluxInput input()
    {
        FluxInput in;
        in.prompt = "a lighthouse at dusk";
        in.aspectRatio = "3:4";
        in.outputFormat = "png";
        in.safetyTolerance = 5;
        return in;
    }

    // Starts a prediction; `result` and `calls` fill in when it completes.
    platform::RemoteTask start(const FluxInput& in = input())
    {
        return services().predictions().createFluxImage(in, [this](const PredictionResult& r) {
            ++calls;
            result = r;
        });
    }

    // The count includes the creating POST, so the first poll is request 2. It runs from the start
    // of the test or the last clearRequests().
    bool waitForRequests(int count)
    {
        return remote_test::pump(clock(), [&] { return server.requestCount() >= count; });
    }

    // Waits until the answer to the last poll arrived and the next poll is due in a second.
    bool waitForPollScheduled()
    {
        return remote_test::pump(clock(), [&] {
            // A scheduled task alone is not enough, since the overall wait also has a deadline on
            // this clock. At time 0 that deadline is due at 60, beyond the limit of 1.000001, so
            // the check stays false until a poll is due at 1. A negative value is taken as nothing
            // scheduled, and the 1e-6 absorbs rounding.
            const double due = clock().nextDueTime();
            return due >= 0 && due <= clock().now() + PredictionClient::pollIntervalSeconds + 1e-6;
        });
    }

    bool waitForResult() { return remote_test::pump(clock(), [&] { return calls > 0; }); }

    // Polls answer `processing` until `succeedOnPoll`, then succeed (0: never).
    void scriptPolls(int succeedOnPoll)
    {
        server.on("/v1/predictions", LoopbackServer::Response::json(prediction("starting")));
        server.on("/v1/predictions/pred42", [this, succeedOnPoll](const LoopbackServer::Request&) {
            // With succeedOnPoll at 2, the first poll makes n 1 and answers processing, and the
            // second makes it 2 and succeeds. The output begins with a number and a text that is
            // no address, so the client has to pass over both and take the first usable URL.
            const int n = ++polls;
            if (succeedOnPoll > 0 && n >= succeedOnPoll)
                return LoopbackServer::Response::json(
                    prediction("succeeded", QJsonArray{42, "not a url", "https://cdn.example.com/out/1.png",
                                                       "https://cdn.example.com/out/2.png"}));
            return LoopbackServer::Response::json(prediction("processing"));
        });
        server.on("/v1/predictions/pred42/cancel", LoopbackServer::Response::json(prediction("canceled")));
    }

    LoopbackServer server;
    // Counts polls alone, unlike the server's request count, which also includes the create and
    // cancel requests.
    std::atomic<int> polls{0};
    int calls = 0;
    PredictionResult result;
};

TEST_F(PredictionClientTest, RunsStartingProcessingSucceededOnceASecond)
{
    scriptPolls(2);
    start();
    ASSERT_TRUE(waitForRequests(1));

    const LoopbackServer::Request create = server.requests().at(0);
    EXPECT_EQ(create.method, "POST");
    EXPECT_EQ(create.path, "/v1/predictions");
    EXPECT_EQ(create.header("authorization"), QString("Bearer ") + goodKey);
    EXPECT_EQ(create.header("content-type"), "application/json");
    const QJsonObject body = create.json().toObject();
    EXPECT_EQ(body.value("model").toString(), "flux-1.1-pro");
    // Only the fields that were set: no width, height, seed, quality or upsampling.
    EXPECT_EQ(body.value("input").toObject(), (QJsonObject{{"prompt", "a lighthouse at dusk"},
                                                           {"aspect_ratio", "3:4"},
                                                           {"output_format", "png"},
                                                           {"safety_tolerance", 5}}));

    // Nothing is polled before a second has passed.
    ASSERT_TRUE(waitForPollScheduled());
    // The create answer has been handled by now, since a poll is scheduled, yet no poll has gone
    // out.
    EXPECT_EQ(server.requestCount(), 1);
    clock().advance(1.0);
    ASSERT_TRUE(waitForRequests(2));
    // Waits for the first poll's answer to be processed. Advancing earlier would move the clock
    // before the second poll had been scheduled.
    ASSERT_TRUE(waitForPollScheduled());
    EXPECT_EQ(calls, 0);
    clock().advance(1.0);
    ASSERT_TRUE(waitForResult());
    remote_test::settle(clock());
    // Five more seconds would leave room for five polls; the total of three requests below shows
    // that success ended the polling.
    clock().advance(5.0);
    remote_test::settle(clock());

    EXPECT_EQ(calls, 1);
    // The text after << is evaluated only when the assertion fails, so error is not touched on
    // success.
    ASSERT_TRUE(result.ok()) << result.error->description.toStdString();
    EXPECT_EQ(result.imageUrl, QUrl("https://cdn.example.com/out/1.png"));
    const QList<LoopbackServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 3);
    // Request 0 is the create call checked above; 1 and 2 are the polls, which must carry the key
    // as well.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(seen.at(i).method, "GET");
        EXPECT_EQ(seen.at(i).path, "/v1/predictions/pred42");
        EXPECT_EQ(seen.at(i).header("authorization"), QString("Bearer ") + goodKey);
    }
}

TEST_F(PredictionClientTest, FailuresByAnswer)
{
    struct Row {
        const char* name;
        LoopbackServer::Response answer;
        PredictionError::Kind kind;
        // Zero where the HTTP answer itself succeeded and the failure lies in its content.
        int status;
        QString body;
    };
    // Each of these answers the creating POST, so the client must recognise an end state before it
    // has polled at all. A file: address does not count as a result, and the id "../admin" is
    // refused because it would become part of the poll path.
    const Row rows[] = {
        {"failed", LoopbackServer::Response::json(prediction("failed", {}, "NSFW content detected")),
         PredictionError::Kind::failed, 0, {}},
        {"canceled", LoopbackServer::Response::json(prediction("canceled")), PredictionError::Kind::failed, 0, {}},
        {"succeeded without a URL",
         LoopbackServer::Response::json(prediction("succeeded", QJsonArray{"file:///tmp/x.png"})),
         PredictionError::Kind::failed, 0, {}},
        {"500 with a body", LoopbackServer::Response::text("{\"detail\":\"upstream exploded\"}", 500),
         PredictionError::Kind::unsuccessfulRequest, 500, "{\"detail\":\"upstream exploded\"}"},
        {"422", LoopbackServer::Response::text("Invalid input: aspect_ratio", 422),
         PredictionError::Kind::unsuccessfulRequest, 422, "Invalid input: aspect_ratio"},
        {"not JSON", LoopbackServer::Response::text("<html>proxy</html>"), PredictionError::Kind::badAnswer, 0, {}},
        {"id that is no path component",
         LoopbackServer::Response::json(QJsonObject{{"id", "../admin"}, {"status", "starting"}}),
         PredictionError::Kind::badAnswer, 0, {}},
    };
    for (const Row& row : rows) {
        server.on("/v1/predictions", row.answer);
        calls = 0;
        // Makes the count below belong to this row alone: one creating POST and no poll.
        server.clearRequests();
        start();
        ASSERT_TRUE(waitForResult()) << row.name;
        remote_test::settle(clock());
        EXPECT_EQ(calls, 1) << row.name;
        ASSERT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(result.error->kind, row.kind) << row.name;
        EXPECT_EQ(result.error->statusCode, row.status) << row.name;
        EXPECT_EQ(result.error->body, row.body) << row.name;
        EXPECT_FALSE(result.error->localizedDescription().isEmpty()) << row.name;
        // Only this row carries an error text from the service; the other rows of the same kind
        // have none to compare.
        if (row.kind == PredictionError::Kind::failed && QString(row.name) == "failed") {
            EXPECT_EQ(result.error->description, "NSFW content detected");
        }
        EXPECT_EQ(server.requestCount(), 1) << row.name << ": nothing is polled after the end";
        // Runs whatever this row left on the virtual clock, so that no timer reaches into the next
        // row.
        clock().runAll();
    }
}

TEST_F(PredictionClientTest, StillRunningAtTheWaitTimesOutAndCancels)
{
    scriptPolls(0);
    start();
    ASSERT_TRUE(waitForRequests(1));
    // Polls go on, one a second, for the whole wait.
    for (int second = 1; second < 60; ++second) {
        // Second 1 brings request 2, the first poll after the create call, and second 59 brings
        // request 60. The clock then stands one second short of the limit.
        ASSERT_TRUE(waitForPollScheduled()) << second;
        clock().advance(1.0);
        ASSERT_TRUE(waitForRequests(second + 1)) << second;
    }
    // Lets the answer to the last poll arrive, so the zero below holds with that answer already
    // processed.
    remote_test::settle(clock());
    EXPECT_EQ(calls, 0);
    clock().advance(1.0);
    ASSERT_TRUE(waitForResult());
    // The completion and the cancel request are separate events, so the result may come before the
    // request reaches the server. The isEmpty() test guards last().
    ASSERT_TRUE(remote_test::pump(clock(), [&] {
        return !server.requests().isEmpty() && server.requests().last().path == "/v1/predictions/pred42/cancel";
    }));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->kind, PredictionError::Kind::timedOut);
    EXPECT_EQ(result.error->description, "The prediction did not finish within 60 seconds.");
    const LoopbackServer::Request cancel = server.requests().last();
    EXPECT_EQ(cancel.method, "POST");
    EXPECT_EQ(cancel.header("authorization"), QString("Bearer ") + goodKey);

    // Nothing more: no completion, no poll.
    const int seen = server.requestCount();
    // Ten seconds would leave room for ten more polls if a timer had survived the time-out.
    clock().advance(10.0);
    remote_test::settle(clock());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(server.requestCount(), seen);
}

TEST_F(PredictionClientTest, CancelStopsPollingAndAsksTheServiceToCancel)
{
    scriptPolls(0);
    platform::RemoteTask task = start();
    ASSERT_TRUE(waitForPollScheduled());
    clock().advance(1.0);
    ASSERT_TRUE(waitForRequests(2));
    // The first poll has been answered and the next is only scheduled, so the cancel falls between
    // two polls.
    ASSERT_TRUE(waitForPollScheduled());
    task.cancel();
    // The create call and one poll make two requests, so the third, at index 2, has to be the
    // cancel request.
    ASSERT_TRUE(waitForRequests(3));
    EXPECT_EQ(server.requests().at(2).path, "/v1/predictions/pred42/cancel");
    // Passes both the next poll and the 60-second limit, so a leftover timer of either kind would
    // show as a request or a completion.
    clock().advance(120.0);
    remote_test::settle(clock());
    EXPECT_EQ(server.requestCount(), 3);
    EXPECT_EQ(calls, 0);
}

TEST_F(PredictionClientTest, UnusableSettingsSendNothing)
{
    struct Row {
        const char* name;
        QString url;  // "@": the loopback server's base URL
        QString key;
    };
    // Each bad key departs from goodKey in one respect: "v2", then eight hex digits, then sixteen
    // characters from a limited set, with nothing after them. Plain http is refused for another
    // machine, although the loopback server in the other tests is reached that way.
    const Row rows[] = {
        {"no key", "@", ""},
        {"old version tag", "@", "v1|0a1B2c3D|Abc_def-GHIjkl09"},
        {"seven hex digits", "@", "v2|0a1B2c3|Abc_def-GHIjkl09"},
        {"not hex", "@", "v2|0a1B2c3G|Abc_def-GHIjkl09"},
        {"fifteen characters", "@", "v2|0a1B2c3D|Abc_def-GHIjkl0"},
        {"a character outside the set", "@", "v2|0a1B2c3D|Abc_def-GHIjkl0."},
        {"trailing text", "@", QString(goodKey) + "|x"},
        {"no URL", "", goodKey},
        {"plain http to another machine", "http://192.0.2.1:9", goodKey},
        {"not http", "ftp://127.0.0.1", goodKey},
    };
    for (const Row& row : rows) {
        // Only rows holding "@" receive the server's address; the empty and foreign addresses pass
        // through unchanged.
        services().settings().set("ai_proxy_url", QString(row.url).replace("@", server.baseUrl()));
        services().settings().set("ai_proxy_partial_key", row.key);
        EXPECT_FALSE(services().predictions().isConfigured()) << row.name;
        calls = 0;
        start();
        // Even a refusal that needs no network has to arrive later, so callers see the same order
        // of events in every case.
        EXPECT_EQ(calls, 0) << row.name << ": completion ran inside the call";
        ASSERT_TRUE(waitForResult()) << row.name;
        ASSERT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(result.error->kind, PredictionError::Kind::notConfigured) << row.name;
        // "Abc_def" begins the last part of the keys used here, so this shows that the message
        // does not repeat the rejected key.
        EXPECT_FALSE(result.error->description.contains("Abc_def")) << row.name;
    }
    remote_test::settle(clock());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(PredictionClientTest, KeyNeverFollowsARedirectToAnotherHost)
{
    LoopbackServer elsewhere;
    elsewhere.on("/v1/predictions", LoopbackServer::Response::json(prediction("starting")));
    // Clients commonly turn a POST into a GET on 301 and 302, while 307 and 308 keep the method.
    // Testing both kinds shows that neither form reaches the second server.
    for (int status : {301, 302, 307, 308}) {
        server.on("/v1/predictions",
                  LoopbackServer::Response::redirect(elsewhere.url("/v1/predictions"), status));
        calls = 0;
        start();
        ASSERT_TRUE(waitForResult()) << status;
        remote_test::settle(clock());
        ASSERT_FALSE(result.ok()) << status;
        // The redirect itself has to be reported as a transport failure, not read as an answer
        // from the service.
        EXPECT_EQ(result.error->kind, PredictionError::Kind::transport) << status;
    }
    // Checked once after the loop, so it covers all four statuses.
    EXPECT_EQ(elsewhere.requestCount(), 0);
}

} // namespace
