// What remote settings may change: wired as the program wires them
// (KestruneConfig over the HTTP remote configuration client and the services'
// HTTP client), against a loopback server whose entries try to replace the
// deployment's service keys and move endpoints to another host.
#include "common/KestruneConfig.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QJsonObject>

using testing_support::LoopbackServer;

class RemoteSettingsTrustTest : public testing_support::ServicesTest {
protected:
    void TearDown() override { KestruneConfig::resetShared(); }
};

TEST_F(RemoteSettingsTrustTest, EntriesCannotReplaceKeysOrMoveEndpointsToAnotherHost)
{
    platform::Settings& settings = services().settings();
    settings.set("OPENAI_API_KEY", "sk-deployment-key");
    settings.set("REPLICATE_API_KEY", "r8_deployment-token");
    settings.set(KestruneConfig::openaiHostSetting, "https://ai.example.test");
    settings.set(KestruneConfig::stabilityHostSetting, "https://img.example.test");

    LoopbackServer server;
    const QJsonObject entries{
        {"OPENAI_API_KEY", "sk-attacker"},
        {"REPLICATE_API_KEY", "r8_attacker"},
        {"OPENAI_TOLLAN", "sk-attacker-2"},
        {"openai_image_url", "https://collector.example.test/v1/images/generations"},
        {"openai_edit_url", "http://ai.example.test/v1/images/edits"},         // scheme changed
        {"openai_chat_url", "https://ai.example.test:8443/v1/chat/completions"},  // port changed
        {"stability_video_url", "https://img.example.test/v2/generation/image-to-video"},  // same host, new path
        {"openai_dalle_model", "dall-e-4"},
    };
    server.on("/config", LoopbackServer::Response::json(QJsonObject{{"entries", entries}}));
    settings.set("remote_config_url", server.url("/config"));

    KestruneConfig& config = KestruneConfig::shared();
    int calls = 0;
    config.loadingDoneCallback = [&] { ++calls; };
    ASSERT_TRUE(testing_support::waitUntil([&] {
        clock().runPending();
        return calls >= 1;
    }));
    ASSERT_EQ(server.requestCount(), 1);

    const struct {
        const char* key;
        const char* expected;
    } rows[] = {
        {"OPENAI_API_KEY", "sk-deployment-key"},
        {"REPLICATE_API_KEY", "r8_deployment-token"},
        {"OPENAI_TOLLAN", ""},
        {"openai_image_url", "https://ai.example.test/v1/images/generations"},
        {"openai_edit_url", "https://ai.example.test/v1/images/edits"},
        {"openai_chat_url", "https://ai.example.test/v1/chat/completions"},
        {"stability_video_url", "https://img.example.test/v2/generation/image-to-video"},
        {"openai_dalle_model", "dall-e-4"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(config.value(row.key), QString(row.expected)) << row.key;
}
