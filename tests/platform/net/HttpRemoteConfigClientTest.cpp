// Remote settings over HTTP against a scripted server on 127.0.0.1: fetch and
// activate, defaults, refused answers, update listeners, missing URL.
#include "platform/net/HttpRemoteConfigClient.h"

#include "platform/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>

using platform::RemoteConfigClient;
using FetchStatus = platform::RemoteConfigClient::FetchStatus;
using testing_support::LoopbackServer;
using testing_support::waitUntil;

namespace {

// Wraps the table in the "entries" object that the client requires at the top level of an answer.
LoopbackServer::Response entries(const QJsonObject& table)
{
    return LoopbackServer::Response::json(QJsonObject{{"entries", table}});
}

// Drives the services' remote settings client against the scripted server. The helpers turn its
// callbacks into return values: fetch needs both the event loop and the dispatch clock to move,
// activate only the clock.
class HttpRemoteConfigClientTest : public testing_support::ServicesTest {
protected:
    void SetUp() override { services().settings().set("remote_config_url", server.url("/config")); }

    RemoteConfigClient& config() { return services().remoteConfig(); }

    std::pair<FetchStatus, std::optional<QString>> fetch()
    {
        std::optional<std::pair<FetchStatus, std::optional<QString>>> result;
        config().fetch([&](FetchStatus status, std::optional<QString> error) { result = {status, error}; });
        EXPECT_FALSE(result) << "fetch completed inside the call";
        // The condition itself runs the clock's pending work on each check, because waiting on the
        // network alone would not deliver a result queued there.
        EXPECT_TRUE(waitUntil([&] {
            clock().runPending();
            return result.has_value();
        }));
        // If no answer came, noFetchYet is returned, which matches neither the success nor the
        // failure that tests look for.
        return result.value_or(std::make_pair(FetchStatus::noFetchYet, std::optional<QString>()));
    }

    bool activate()
    {
        std::optional<bool> changed;
        config().activate([&](bool c, std::optional<QString> error) {
            EXPECT_FALSE(error);
            changed = c;
        });
        clock().runPending();
        EXPECT_TRUE(changed.has_value());
        // False normally means that activation changed nothing; an activation that never answered
        // has already failed the check above.
        return changed.value_or(false);
    }

    LoopbackServer server;
};

TEST_F(HttpRemoteConfigClientTest, ActivatedValuesWinOverDefaults)
{
    config().setDefaults({{"openai_gpt_model", "gpt-default"}, {"openai_dalle_model", "dall-e-3"}});
    // One value of each JSON kind, to show how each reads back through stringValue.
    server.on("/config", entries({{"openai_gpt_model", "gpt-remote"},
                                  {"count", 12},
                                  {"ratio", 0.5},
                                  {"flag", true},
                                  {"list", QJsonArray{1, "x"}},
                                  {"nothing", QJsonValue::Null}}));

    const auto [status, error] = fetch();
    ASSERT_EQ(status, FetchStatus::success) << error.value_or("").toStdString();
    EXPECT_EQ(server.lastRequest().method, "GET");
    EXPECT_EQ(config().stringValue("openai_gpt_model"), "gpt-default") << "fetched values are not active yet";

    EXPECT_TRUE(activate());
    EXPECT_EQ(config().stringValue("openai_gpt_model"), "gpt-remote");
    // The answer has no such key, so activation leaves the default visible.
    EXPECT_EQ(config().stringValue("openai_dalle_model"), "dall-e-3");
    // Values that are not strings are turned into text: 12 reads as "12", true as "true", and a
    // list as compact JSON. Null reads as an empty string, just like an unknown key.
    EXPECT_EQ(config().stringValue("count"), "12");
    EXPECT_EQ(config().stringValue("ratio"), "0.5");
    EXPECT_EQ(config().stringValue("flag"), "true");
    EXPECT_EQ(config().stringValue("list"), "[1,\"x\"]");
    EXPECT_EQ(config().stringValue("nothing"), "");
    EXPECT_EQ(config().stringValue("unknown_key"), "");
    EXPECT_FALSE(activate()) << "a second activation changes nothing";
}

TEST_F(HttpRemoteConfigClientTest, RefusedAnswersFailAndKeepValues)
{
    config().setDefaults({{"openai_chat_url", "https://default.example/chat"}});
    // Puts a fetched value in force first, so that each refused answer below has both an active
    // value and a default it could wrongly disturb.
    server.enqueue(entries({{"openai_gpt_model", "kept"}}));
    ASSERT_EQ(fetch().first, FetchStatus::success);
    ASSERT_TRUE(activate());

    // Well-formed JSON with the right shape, 35 bytes over 1 MiB in total, so only its size can
    // get it refused.
    QByteArray huge = "{\"entries\":{\"openai_gpt_model\":\"";
    huge += QByteArray(1024 * 1024, 'z');
    huge += "\"}}";
    struct Row {
        const char* name;
        LoopbackServer::Response answer;
    };
    // The server error row carries a valid table, so the status 500 alone must be enough to refuse
    // it.
    const Row rows[] = {
        {"not json", LoopbackServer::Response::text("openai_gpt_model=evil")},
        {"truncated json", LoopbackServer::Response::text("{\"entries\":{\"openai_gpt_model\":")},
        {"array", LoopbackServer::Response::json(QJsonArray{1, 2})},
        {"entries not an object", LoopbackServer::Response::json(QJsonObject{{"entries", "evil"}})},
        {"no entries", LoopbackServer::Response::json(QJsonObject{{"openai_gpt_model", "evil"}})},
        {"server error", LoopbackServer::Response::json(QJsonObject{{"entries", QJsonObject{{"openai_gpt_model", "evil"}}}}, 500)},
        {"oversized", LoopbackServer::Response::text(huge)},
    };
    for (const Row& row : rows) {
        server.enqueue(row.answer);
        const auto [status, error] = fetch();
        EXPECT_EQ(status, FetchStatus::failure) << row.name;
        EXPECT_FALSE(error.value_or("").isEmpty()) << row.name;
        // Activation reports no change, which shows that the failed fetch left nothing behind to
        // be activated later.
        EXPECT_FALSE(activate()) << row.name;
        EXPECT_EQ(config().stringValue("openai_gpt_model"), "kept") << row.name;
        EXPECT_EQ(config().stringValue("openai_chat_url"), "https://default.example/chat") << row.name;
    }
}

TEST_F(HttpRemoteConfigClientTest, ListenersHearChangedKeys)
{
    QList<QSet<QString>> heard;
    // Adds one set of keys per notification, so the size of the list is the number of times the
    // listener was called.
    const int token = config().addOnConfigUpdateListener([&](std::optional<QSet<QString>> keys, std::optional<QString> error) {
        EXPECT_FALSE(error);
        ASSERT_TRUE(keys);
        heard.append(*keys);
    });

    server.enqueue(entries({{"a", "1"}, {"b", "2"}}));
    ASSERT_EQ(fetch().first, FetchStatus::success);
    // The listener is told when the fetch succeeds, before anything is activated.
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0], (QSet<QString>{"a", "b"}));
    activate();

    // The same table as the one just activated, so there is no difference to report.
    server.enqueue(entries({{"a", "1"}, {"b", "2"}}));
    ASSERT_EQ(fetch().first, FetchStatus::success);
    EXPECT_EQ(heard.size(), 1) << "nothing changed, nothing heard";

    server.enqueue(entries({{"a", "1"}, {"b", "3"}, {"c", "new"}}));
    ASSERT_EQ(fetch().first, FetchStatus::success);
    ASSERT_EQ(heard.size(), 2);
    // Only differences from the active values are named: b went from 2 to 3 and c is new, while a
    // is unchanged.
    EXPECT_EQ(heard[1], (QSet<QString>{"b", "c"}));
    activate();

    server.enqueue(entries({{"b", "3"}, {"c", "new"}}));  // "a" removed remotely
    ASSERT_EQ(fetch().first, FetchStatus::success);
    ASSERT_EQ(heard.size(), 3);
    // A key that disappears counts as changed, although the new answer no longer mentions it.
    EXPECT_EQ(heard[2], (QSet<QString>{"a"}));

    config().removeListener(token);
    // This answer does differ from the active values, so the unchanged count below is due to the
    // removal of the listener.
    server.enqueue(entries({{"b", "4"}}));
    ASSERT_EQ(fetch().first, FetchStatus::success);
    EXPECT_EQ(heard.size(), 3);
}

TEST_F(HttpRemoteConfigClientTest, MissingUrlFailsLaterWithoutARequest)
{
    // Overrides the address stored by SetUp. The server keeps running, so a request sent anyway
    // would be counted.
    services().settings().set("remote_config_url", "");
    config().setDefaults({{"openai_gpt_model", "gpt-default"}});
    std::optional<std::pair<FetchStatus, std::optional<QString>>> result;
    config().fetch([&](FetchStatus status, std::optional<QString> error) { result = {status, error}; });
    EXPECT_FALSE(result) << "completed inside fetch";
    // No network is involved, so running the clock's pending work once is enough to deliver the
    // failure.
    clock().runPending();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, FetchStatus::failure);
    EXPECT_EQ(result->second.value_or(""), "remote settings not configured");
    EXPECT_FALSE(activate());
    EXPECT_EQ(config().stringValue("openai_gpt_model"), "gpt-default");
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace
