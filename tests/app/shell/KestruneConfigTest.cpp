/*
 * Checks how the configuration registers its defaults, fetches remote values and reports that
 * loading is done. The fake client holds every fetch until the test completes it, and the virtual
 * clock holds the queued callback, so each stage can be looked at separately. Creating a
 * `KestruneConfig` already starts one fetch, which is why the tests can complete a fetch without
 * asking for one. Each test makes its own configuration over the fixture's client and settings,
 * which outlive it.
 */
#include "FakeRemoteConfigClient.h"
#include "common/KestruneConfig.h"
#include "platform/settings/Settings.h"
#include "support/TestEnvironment.h"

class KestruneConfigTest : public testing_support::ServicesTest {
protected:
    FakeRemoteConfigClient client;
    platform::Settings deployment;
};

TEST_F(KestruneConfigTest, RegistersNineteenDefaultsAndFetchesAtCreation)
{
    // The settings are filled in before the configuration is created, because its constructor
    // builds the defaults from them. One host ends in a slash and the other does not; the
    // addresses expected below have a single slash after the host either way.
    deployment.set("OPENAI_API_KEY", "sk-deployment-value");
    deployment.set(KestruneConfig::openaiHostSetting, "https://ai.example.test/");
    deployment.set(KestruneConfig::stabilityHostSetting, "https://img.example.test");
    KestruneConfig config(client, deployment);

    EXPECT_EQ(client.defaults.size(), 19);
    EXPECT_EQ(client.pendingFetches.size(), 1);
    EXPECT_EQ(client.listeners.size(), 1);
    EXPECT_FALSE(config.fetchComplete);

    const struct {
        const char* key;
        const char* value;
    } rows[] = {
        {"OPENAI_API_KEY", "sk-deployment-value"},
        {"OPENAI_TOLLAN", ""},
        {"openai_gpt_model", "gpt-4-1106-preview"},
        {"openai_gpt_old_model", "gpt-3.5-turbo"},
        {"openai_gpt_vision", "gpt-4-vision-preview"},
        {"openai_dalle_model", "dall-e-3"},
        {"openai_image_url", "https://ai.example.test/v1/images/generations"},
        {"openai_edit_url", "https://ai.example.test/v1/images/edits"},
        {"openai_chat_url", "https://ai.example.test/v1/chat/completions"},
        {"stability_image_url2", "https://img.example.test/v2beta/stable-image/generate/core"},
        {"stability_image_url", "https://img.example.test/v1/generation/stable-diffusion-xl-1024-v1-0/text-to-image"},
        {"stability_remix_url", "https://img.example.test/v2beta/stable-image/control/structure"},
        {"stability_video_url", "https://img.example.test/v2alpha/generation/image-to-video"},
    };
    // These 13 rows check values as a caller reads them, while nothing has been activated and the
    // defaults still answer. The loop over `keys()` then checks that every key has a default,
    // including those without a row.
    for (const auto& row : rows)
        EXPECT_EQ(config.value(row.key), QString(row.value)) << row.key;
    for (const QString& key : KestruneConfig::keys())
        EXPECT_TRUE(client.defaults.contains(key)) << qPrintable(key);
    EXPECT_EQ(remoteConfigKeyText(RemoteConfigKey::stability_video_url), "stability_video_url");
}

TEST_F(KestruneConfigTest, OfflineKeepsDefaultsAndCallsBackOncePerFetchOnTheMainQueue)
{
    KestruneConfig config(client, deployment);
    int calls = 0;
    config.loadingDoneCallback = [&] { ++calls; };
    config.fetchRemoteConfig();
    config.fetchRemoteConfig();
    // One fetch from the constructor and two asked for here: overlapping fetches are not merged,
    // and each gives its own callback.
    ASSERT_EQ(client.pendingFetches.size(), 3);

    for (int i = 0; i < 3; ++i)
        client.completeFetch(QString("The Internet connection appears to be offline."));
    // A failed fetch counts as complete too, so whoever waits for loading is not held up when
    // offline.
    EXPECT_TRUE(config.fetchComplete);
    EXPECT_EQ(calls, 0) << "the callback is queued, not called inside the completion";
    clock().runPending();
    EXPECT_EQ(calls, 3);
    // Nothing was activated, so the default model is still the one read.
    EXPECT_EQ(client.activations, 0);
    EXPECT_EQ(config.value("openai_dalle_model"), "dall-e-3");
}

TEST_F(KestruneConfigTest, SuccessfulFetchActivatesEvenWithoutChanges)
{
    KestruneConfig config(client, deployment);
    int calls = 0;
    config.loadingDoneCallback = [&] { ++calls; };
    // This completes the fetch begun by the constructor; the callback was set in time because that
    // fetch was still pending.
    client.completeFetch(std::nullopt, {{"openai_dalle_model", "dall-e-4"}});
    config.fetchRemoteConfig();
    client.completeFetch(std::nullopt, {{"openai_dalle_model", "dall-e-4"}});
    clock().runPending();
    // The second fetch brings the same values, so its activation reports no change. It must still
    // activate and call back, or a caller waiting for loading to end would hear nothing.
    EXPECT_EQ(client.activations, 2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(config.value("openai_dalle_model"), "dall-e-4");
    EXPECT_EQ(config.value("openai_gpt_model"), "gpt-4-1106-preview") << "a key the service lacks reads as its default";
}

TEST_F(KestruneConfigTest, UpdateListenerActivatesAndIgnoresErrors)
{
    KestruneConfig config(client, deployment);
    // New values are placed at the service without a fetch, as when it announces an update. The
    // listener takes the changed keys and an error: the call with an error must leave the values
    // alone, and only the second call activates.
    client.fetched = {{"openai_gpt_model", "gpt-next"}};
    client.listeners.first()(std::nullopt, QString("stream closed"));
    EXPECT_EQ(client.activations, 0);
    client.listeners.first()(QSet<QString>{"openai_gpt_model"}, std::nullopt);
    EXPECT_EQ(client.activations, 1);
    EXPECT_EQ(config.value("openai_gpt_model"), "gpt-next");
}

TEST_F(KestruneConfigTest, CompletionAfterTheObjectIsGoneIsIgnored)
{
    auto config = std::make_unique<KestruneConfig>(client, deployment);
    bool called = false;
    config->loadingDoneCallback = [&] { called = true; };
    // The client still holds the completion of the constructor's fetch after the configuration is
    // destroyed. Running it must neither touch the dead object nor activate, and `runAll` shows
    // that no callback was left queued.
    config.reset();
    client.completeFetch(std::nullopt, {{"a", "b"}});
    clock().runAll();
    EXPECT_FALSE(called);
    EXPECT_EQ(client.activations, 0);
}
