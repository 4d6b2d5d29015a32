// The cloud functions client against a scripted server on 127.0.0.1: request
// shape, results, error answers, transport failures and refused calls.
#include "platform/net/CallableClient.h"

#include "platform/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>

using platform::CallableClient;
using platform::CallableResult;
using testing_support::LoopbackServer;
using testing_support::waitUntil;

namespace {

class CallableClientTest : public testing_support::ServicesTest {
protected:
    // The function name is appended to this base: "create_audio" is requested as /fn/create_audio.
    void SetUp() override { services().settings().set("callable_base_url", server.url("/fn/")); }

    // Makes one call and waits for its completion, checking on the way that it runs exactly once
    // and never before call returns. Refused calls go through here too, so they must also complete
    // later. If no completion comes, the expectations fail and the result is a default one.
    CallableResult call(const QString& name, const QJsonObject& data = {})
    {
        int calls = 0;
        CallableResult result;
        services().callables().call(name, data, [&](const CallableResult& r) {
            ++calls;
            result = r;
        });
        EXPECT_EQ(calls, 0) << "completion ran inside call";
        EXPECT_TRUE(waitUntil([&] { return calls > 0; }));
        // The condition is never true, so this spends the full 30 ms letting a second completion
        // show itself.
        waitUntil([] { return false; }, 30);
        EXPECT_EQ(calls, 1);
        return result;
    }

    LoopbackServer server;
};

TEST_F(CallableClientTest, PostsDataAndReturnsTheResult)
{
    server.on("/fn/get_image_analyze",
              LoopbackServer::Response::json(QJsonObject{{"result", QJsonObject{{"response", "a red fox"}}}}));
    const QJsonObject data{{"image", "data:image/png;base64,AAAA"}, {"n", 1}};
    const CallableResult result = call("get_image_analyze", data);

    // The message is built only when the check fails, which is when there is an error to read.
    ASSERT_TRUE(result.ok()) << result.error->localizedDescription().toStdString();
    EXPECT_EQ(result.data.toObject().value("response").toString(), "a red fox");
    ASSERT_EQ(server.requestCount(), 1);
    const LoopbackServer::Request seen = server.lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/fn/get_image_analyze");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    // The arguments travel wrapped in a "data" object, not as the body itself.
    EXPECT_EQ(seen.json().toObject(), (QJsonObject{{"data", data}}));
    // No token is set in this test, so the header must be absent.
    EXPECT_TRUE(seen.header("authorization").isEmpty());
}

TEST_F(CallableClientTest, ResultMayBeAnyJsonValue)
{
    // A null result is still a success; only a missing "result" key is an error, as the next test
    // shows.
    const QJsonValue values[] = {QJsonValue("text"), QJsonValue(42), QJsonValue(QJsonArray{1, "two"}),
                                 QJsonValue(QJsonValue::Null)};
    for (const QJsonValue& value : values) {
        // One queued answer for each call, so each value meets its own request.
        server.enqueue(LoopbackServer::Response::json(QJsonObject{{"result", value}}));
        const CallableResult result = call("anything");
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.data, value);
    }
}

TEST_F(CallableClientTest, ErrorAnswersCarryStatusMessageAndDetails)
{
    struct Row {
        const char* name;
        LoopbackServer::Response answer;
        QString status;
        QString message;
        QJsonValue details;  // undefined: any non-empty text
        int httpStatus;
    };
    const QJsonObject details{{"reason", "blocked"}, {"code", 7}};
    // The status comes from the error body when it is usable text. Otherwise the HTTP code
    // decides: 429 gives RESOURCE_EXHAUSTED and 503 gives UNAVAILABLE. With a 200 there is no
    // failure code to go by, so it becomes INTERNAL.
    const Row rows[] = {
        {"error body with 400",
         LoopbackServer::Response::json(
             QJsonObject{{"error", QJsonObject{{"status", "INVALID_ARGUMENT"}, {"message", "bad prompt"}, {"details", details}}}},
             400),
         "INVALID_ARGUMENT", "bad prompt", details, 400},
        {"error body with 200",
         LoopbackServer::Response::json(QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "boom"}}}}),
         "INTERNAL", "boom", QJsonValue(QJsonValue::Null), 200},
        {"error body without status",
         LoopbackServer::Response::json(QJsonObject{{"error", QJsonObject{{"message", "slow down"}}}}, 429),
         "RESOURCE_EXHAUSTED", "slow down", QJsonValue(QJsonValue::Null), 429},
        {"html error page", LoopbackServer::Response::text("<html>oops</html>", 503), "UNAVAILABLE", "UNAVAILABLE",
         QJsonValue(QJsonValue::Undefined), 503},
        {"success that is not JSON", LoopbackServer::Response::text("not json"), "INTERNAL", {},
         QJsonValue(QJsonValue::Undefined), 200},
        {"success without result", LoopbackServer::Response::json(QJsonObject{{"data", 1}}), "INTERNAL", {},
         QJsonValue(QJsonValue::Undefined), 200},
        // Failures dressed as success: the status never reads "OK".
        {"empty error with 200", LoopbackServer::Response::json(QJsonObject{{"error", QJsonObject{}}}), "INTERNAL",
         "The service answered with an error.", QJsonValue(QJsonValue::Null), 200},
        {"numeric status with 200",
         LoopbackServer::Response::json(QJsonObject{{"error", QJsonObject{{"status", 13}, {"message", 5}}}}),
         "INTERNAL", "The service answered with an error.", QJsonValue(QJsonValue::Null), 200},
        {"status OK inside an error",
         LoopbackServer::Response::json(QJsonObject{{"error", QJsonObject{{"status", "OK"}, {"message", "odd"}}}}),
         "INTERNAL", "odd", QJsonValue(QJsonValue::Null), 200},
        {"error text beside a result",
         LoopbackServer::Response::json(QJsonObject{{"error", "quota used up"}, {"result", 1}}), "INTERNAL",
         "quota used up", QJsonValue(QJsonValue::Null), 200},
    };
    for (const Row& row : rows) {
        server.enqueue(row.answer);
        const CallableResult result = call("create_video_runway");
        ASSERT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(result.error->status, row.status) << row.name;
        // An empty message in a row means that its wording is left open; the description must
        // still say something.
        if (!row.message.isEmpty()) {
            EXPECT_EQ(result.error->message, row.message) << row.name;
        }
        EXPECT_FALSE(result.error->localizedDescription().isEmpty()) << row.name;
        if (row.details.isUndefined()) {
            EXPECT_FALSE(result.error->details.toString().isEmpty()) << row.name;
        } else {
            // A null in the row is a real expectation: an error body without details must give
            // null, not made-up text.
            EXPECT_EQ(result.error->details, row.details) << row.name;
        }
        EXPECT_EQ(result.error->httpStatus, row.httpStatus) << row.name;
        // An error leaves no data behind, even in the last row, where the answer also holds a
        // result of 1.
        EXPECT_TRUE(result.data.isNull() || result.data.isUndefined()) << row.name;
    }
}

TEST_F(CallableClientTest, TransportFailuresCarryDetails)
{
    {
        // The server ends with this block, after its address is stored, so nothing listens there
        // when the call is made and the connection fails.
        LoopbackServer gone;
        services().settings().set("callable_base_url", gone.baseUrl());
    }
    const CallableResult refused = call("get_video_pika");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error->status, "UNAVAILABLE");
    EXPECT_FALSE(refused.error->details.toString().isEmpty());

    services().settings().set("callable_base_url", server.baseUrl());
    LoopbackServer::Response slow = LoopbackServer::Response::json(QJsonObject{{"result", 1}});
    // 20 s against a limit of 150 ms, so the answer cannot come before the timeout.
    slow.delayMs = 20000;
    server.on("/get_video_pika", slow);
    services().callables().setTimeoutMs(150);
    // The inactivity limit runs on the dispatch clock: move it past 150 ms
    // once the server holds the request.
    int calls = 0;
    // Written out instead of using the helper, which only waits in real time and would not move
    // the virtual clock that the limit runs on.
    CallableResult late;
    services().callables().call("get_video_pika", {}, [&](const CallableResult& r) {
        ++calls;
        late = r;
    });
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() > 0; }));
    const double stalledAt = clock().now();
    // Each step moves the clock 0.05 s and then gives the completion up to 20 ms of real time to
    // run. The limit falls due around the third step; the bound of 2 virtual seconds ends the loop
    // after about 40 steps if it never does.
    while (calls == 0 && clock().now() - stalledAt < 2.0) {
        clock().advance(0.05);
        waitUntil([&] { return calls > 0; }, 20);
    }
    // Comes before the assertions, because a failed ASSERT returns at once and would leave the
    // held request waiting.
    server.releaseStalled();
    ASSERT_EQ(calls, 1);
    // Repeated additions of 0.05 can round to just under 0.15, which the 1e-9 allows for.
    EXPECT_GE(clock().now() - stalledAt, 0.15 - 1e-9) << "ended before the limit";
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error->status, "DEADLINE_EXCEEDED");
    EXPECT_FALSE(late.error->details.toString().isEmpty());
}

TEST_F(CallableClientTest, UnconfiguredOrBadBaseFailsWithoutARequest)
{
    // An empty base and two schemes other than HTTP: each is a fault of the settings, so the
    // status is FAILED_PRECONDITION instead of a transport error.
    for (const QString& base : {QString(), QString("file:///tmp/fn"), QString("ftp://127.0.0.1/fn")}) {
        services().settings().set("callable_base_url", base);
        const CallableResult result = call("get_image_luma");
        ASSERT_FALSE(result.ok()) << base.toStdString();
        EXPECT_EQ(result.error->status, "FAILED_PRECONDITION");
        EXPECT_FALSE(result.error->details.toString().isEmpty());
    }
    // Counted after all the bases, so it covers every refused call at once.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(CallableClientTest, OnlyPlainNamesAreCalled)
{
    // Besides the empty name, each one holds a character that would change the URL or need
    // encoding in it: a slash, a dot, a space, a query or fragment mark, a percent sign or a
    // letter outside ASCII. The base is valid here, so the refusal can only come from the name.
    for (const QString name : {"", "../admin", "a/b", "a b", "a?x=1", "na%2Fme", "caf\u00e9", "x#y"}) {
        const CallableResult result = call(name);
        ASSERT_FALSE(result.ok()) << name.toStdString();
        EXPECT_EQ(result.error->status, "INVALID_ARGUMENT") << name.toStdString();
    }
    EXPECT_EQ(server.requestCount(), 0);
    // Letters of either case, digits, underscores and hyphens are accepted.
    EXPECT_TRUE(CallableClient::isValidName("create_video_pixverse_replicate"));
    EXPECT_TRUE(CallableClient::isValidName("get-Video-2"));
}

TEST_F(CallableClientTest, AuthTokenGoesToTheBaseHost)
{
    // Set after the services exist and before the call, so the client has to pick the token up
    // from the settings.
    services().settings().set("callable_auth_token", "tok-123");
    server.on("/fn/create_audio", LoopbackServer::Response::json(QJsonObject{{"result", QJsonObject{}}}));
    ASSERT_TRUE(call("create_audio").ok());
    EXPECT_EQ(server.lastRequest().header("authorization"), "Bearer tok-123");
}

} // namespace
