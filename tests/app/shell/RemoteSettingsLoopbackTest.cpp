// The remote settings end to end: KestruneConfig over the HTTP remote
// configuration client, against a loopback server or a closed port.
#include "common/KestruneConfig.h"
#include "platform/Services.h"
#include "platform/net/HttpRemoteConfigClient.h"
#include "platform/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QJsonObject>
#include <QTcpServer>

using testing_support::LoopbackServer;

class RemoteSettingsLoopbackTest : public testing_support::ServicesTest {
protected:
    void TearDown() override { KestruneConfig::resetShared(); }

    // Runs the main queue and the real event loop until `count` callbacks arrived.
    bool waitForCallbacks(const int& calls, int count)
    {
        return testing_support::waitUntil([&] {
            clock().runPending();
            return calls >= count;
        });
    }
};

TEST_F(RemoteSettingsLoopbackTest, FetchedEntriesOverrideDefaultsAfterActivation)
{
    LoopbackServer server;
    server.on("/config", LoopbackServer::Response::json(
                             QJsonObject{{"entries", QJsonObject{{"openai_dalle_model", "dall-e-5"}}}}));
    services().settings().set("remote_config_url", server.baseUrl() + "/config");

    KestruneConfig& config = KestruneConfig::shared();
    int calls = 0;
    config.loadingDoneCallback = [&] { ++calls; };
    ASSERT_TRUE(waitForCallbacks(calls, 1));
    EXPECT_TRUE(config.fetchComplete);
    EXPECT_EQ(config.value("openai_dalle_model"), "dall-e-5");
    EXPECT_EQ(config.value("openai_gpt_vision"), "gpt-4-vision-preview");
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().first().method, "GET");
}

TEST_F(RemoteSettingsLoopbackTest, OfflineKeepsDefaultsAndCallsBackForEveryFetch)
{
    // A port nobody listens on: every fetch fails at the connection.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    services().settings().set("remote_config_url", QString("http://127.0.0.1:%1/config").arg(closedPort));

    KestruneConfig& config = KestruneConfig::shared();
    int calls = 0;
    config.loadingDoneCallback = [&] { ++calls; };
    config.fetchRemoteConfig();
    config.fetchRemoteConfig();
    ASSERT_TRUE(waitForCallbacks(calls, 3));
    // Nothing more arrives later.
    testing_support::waitUntil([&] { clock().runPending(); return false; }, 200);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(config.value("openai_dalle_model"), "dall-e-3");
}

TEST_F(RemoteSettingsLoopbackTest, UnconfiguredServiceStillCallsBack)
{
    KestruneConfig& config = KestruneConfig::shared();
    int calls = 0;
    config.loadingDoneCallback = [&] { ++calls; };
    ASSERT_TRUE(waitForCallbacks(calls, 1));
    EXPECT_EQ(config.value("openai_gpt_model"), "gpt-4-1106-preview");
}
