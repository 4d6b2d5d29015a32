// The application's remote settings: 19 string keys with built-in defaults,
// fetched and activated at start and again whenever the application becomes
// active. Service keys and API hosts are deployment settings, never written
// in the source, and the remote service cannot change them: a remote value
// for a service key is ignored, and a remote endpoint URL counts only when it
// stays on the deployment's host (same scheme, host and port) — a different
// path there is fine. Model names and other plain values come from remote.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class RemoteConfigClient;
class Settings;
}

// Every key of the remote settings. Nothing in the program switches on it;
// it names the keys in one place.
enum class RemoteConfigKey {
    OPENAI_API_KEY,
    OPENAI_TOLLAN,
    OPENAI_MERRIK,
    STABILITY_API_KEY,
    UBERDUCK_API,
    UBERDUCK_SECRET,
    ELEVENLABS_API,
    REPLICATE_API_KEY,
    openai_gpt_model,
    openai_gpt_old_model,
    openai_gpt_vision,
    openai_dalle_model,
    openai_image_url,
    openai_edit_url,
    openai_chat_url,
    stability_image_url2,
    stability_image_url,
    stability_remix_url,
    stability_video_url,
};

QString remoteConfigKeyText(RemoteConfigKey key);

class KestruneConfig {
public:
    static KestruneConfig& shared();
    // Drops the shared instance (tests, between service sets).
    static void resetShared();

    explicit KestruneConfig(platform::RemoteConfigClient& client, const platform::Settings& deployment);
    ~KestruneConfig();

    std::function<void()> loadingDoneCallback;
    bool fetchComplete = false;

    void fetchRemoteConfig();
    // The string value of `key`: the activated remote value, else the default,
    // with service keys and endpoint hosts kept to the deployment (see above).
    QString value(const QString& key) const;
    // The keys whose values only the deployment sets.
    static const QStringList& deploymentOnlyKeys();
    // The keys that hold endpoint URLs on a deployment host.
    static const QStringList& endpointKeys();

    // The defaults table: fixed model names, and the deployment's keys and
    // API hosts (empty when the deployment does not configure them).
    static QHash<QString, QString> defaultValues(const platform::Settings& deployment);
    static const QStringList& keys();
    // The deployment setting names that supply the two API hosts.
    static constexpr const char* openaiHostSetting = "openai_api_host";
    static constexpr const char* stabilityHostSetting = "stability_api_host";

private:
    void registerRemoteConfigDefaults(const platform::Settings& deployment);
    void handleFetchResult(std::optional<QString> error);
    void handleConfigUpdate(const std::optional<QSet<QString>>& update, const std::optional<QString>& error);

    platform::RemoteConfigClient& client_;
    // The registered defaults: what deployment-only keys and endpoint hosts are.
    QHash<QString, QString> defaults_;
    // Completions hold this weakly: a settings object gone by then is skipped.
    std::shared_ptr<bool> alive_;
    int listenerToken_ = 0;
};
