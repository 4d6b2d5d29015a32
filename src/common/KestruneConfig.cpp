/*
 * Builds the defaults table from the deployment settings, registers it with the remote config
 * client, then fetches and activates remote values. The constructor does this in a fixed order:
 * defaults, fetch, update listener. Reads go through value(), which chooses between the client's
 * current string and the table kept in defaults_. Client callbacks that use the object check a
 * weak pointer to alive_ first and return once it has expired.
 */
#include "common/KestruneConfig.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/net/RemoteConfigClient.h"
#include "platform/settings/Settings.h"

#include <QUrl>

using platform::debugLog;

namespace {

// A function-local static behind a reference lets shared() fill and resetShared() clear the same
// pointer.
std::unique_ptr<KestruneConfig>& sharedInstance()
{
    static std::unique_ptr<KestruneConfig> instance;
    return instance;
}

// "https://host" + "/v1/..." with one slash between them; empty without a host.
QString endpoint(const QString& host, const char* path)
{
    // Without a host the result stays empty instead of a bare path, and value() then refuses any
    // remote URL for that key.
    if (host.isEmpty())
        return {};
    QString base = host;
    while (base.endsWith('/'))
        base.chop(1);
    return base + QLatin1String(path);
}

} // namespace

QString remoteConfigKeyText(RemoteConfigKey key)
{
    // The enum value is the list index, so keys() must keep the enum's order: openai_gpt_model is
    // 8 and sits ninth in the list.
    return KestruneConfig::keys().at(int(key));
}

const QStringList& KestruneConfig::keys()
{
    static const QStringList all = {
        "OPENAI_API_KEY",     "OPENAI_TOLLAN",        "OPENAI_MERRIK",       "STABILITY_API_KEY",
        "UBERDUCK_API",       "UBERDUCK_SECRET",      "ELEVENLABS_API",      "REPLICATE_API_KEY",
        "openai_gpt_model",   "openai_gpt_old_model", "openai_gpt_vision",   "openai_dalle_model",
        "openai_image_url",   "openai_edit_url",      "openai_chat_url",     "stability_image_url2",
        "stability_image_url", "stability_remix_url", "stability_video_url",
    };
    return all;
}

const QStringList& KestruneConfig::deploymentOnlyKeys()
{
    static const QStringList secrets = {"OPENAI_API_KEY", "OPENAI_TOLLAN",  "OPENAI_MERRIK",  "STABILITY_API_KEY",
                                        "UBERDUCK_API",   "UBERDUCK_SECRET", "ELEVENLABS_API", "REPLICATE_API_KEY"};
    return secrets;
}

const QStringList& KestruneConfig::endpointKeys()
{
    static const QStringList urls = {"openai_image_url",    "openai_edit_url",     "openai_chat_url",
                                     "stability_image_url2", "stability_image_url", "stability_remix_url",
                                     "stability_video_url"};
    return urls;
}

QHash<QString, QString> KestruneConfig::defaultValues(const platform::Settings& deployment)
{
    QHash<QString, QString> d;
    // Secrets: supplied by the deployment only.
    for (const QString& key : deploymentOnlyKeys())
        d.insert(key, deployment.value(key));
    d.insert("openai_gpt_model", "gpt-4-1106-preview");
    d.insert("openai_gpt_old_model", "gpt-3.5-turbo");
    d.insert("openai_gpt_vision", "gpt-4-vision-preview");
    d.insert("openai_dalle_model", "dall-e-3");
    const QString openaiHost = deployment.value(openaiHostSetting);
    d.insert("openai_image_url", endpoint(openaiHost, "/v1/images/generations"));
    d.insert("openai_edit_url", endpoint(openaiHost, "/v1/images/edits"));
    d.insert("openai_chat_url", endpoint(openaiHost, "/v1/chat/completions"));
    const QString stabilityHost = deployment.value(stabilityHostSetting);
    d.insert("stability_image_url2", endpoint(stabilityHost, "/v2beta/stable-image/generate/core"));
    d.insert("stability_image_url", endpoint(stabilityHost, "/v1/generation/stable-diffusion-xl-1024-v1-0/text-to-image"));
    d.insert("stability_remix_url", endpoint(stabilityHost, "/v2beta/stable-image/control/structure"));
    d.insert("stability_video_url", endpoint(stabilityHost, "/v2alpha/generation/image-to-video"));
    return d;
}

KestruneConfig& KestruneConfig::shared()
{
    // The services current at the first call are used; later calls return the same object until
    // resetShared() drops it.
    auto& instance = sharedInstance();
    if (!instance) {
        platform::Services& services = platform::Services::current();
        instance = std::make_unique<KestruneConfig>(services.remoteConfig(), services.settings());
    }
    return *instance;
}

void KestruneConfig::resetShared() { sharedInstance().reset(); }

KestruneConfig::KestruneConfig(platform::RemoteConfigClient& client, const platform::Settings& deployment)
    : client_(client), alive_(std::make_shared<bool>(true))
{
    // Defaults go first, since value() and the fetch completion may be used as soon as the fetch
    // starts.
    registerRemoteConfigDefaults(deployment);
    fetchRemoteConfig();
    std::weak_ptr<bool> weak = alive_;
    listenerToken_ = client_.addOnConfigUpdateListener(
        [this, weak](std::optional<QSet<QString>> update, std::optional<QString> error) {
            if (weak.expired())
                return;
            handleConfigUpdate(update, error);
        });
}

KestruneConfig::~KestruneConfig()
{
    // The listener is removed while alive_ still exists; alive_ is released after this body, which
    // expires the weak pointers held by pending completions.
    client_.removeListener(listenerToken_);
}

void KestruneConfig::registerRemoteConfigDefaults(const platform::Settings& deployment)
{
    defaults_ = defaultValues(deployment);
    // The table is also kept here because value() needs the deployment's entry even when the
    // client holds a remote one for the same key.
    client_.setDefaults(defaults_);
}

void KestruneConfig::fetchRemoteConfig()
{
    std::weak_ptr<bool> weak = alive_;
    client_.fetch([this, weak](platform::RemoteConfigClient::FetchStatus, std::optional<QString> error) {
        if (weak.expired())
            return;
        handleFetchResult(std::move(error));
    });
}

void KestruneConfig::handleFetchResult(std::optional<QString> error)
{
    std::weak_ptr<bool> weak = alive_;
    // Shared ending for success and failure, so fetchComplete means the attempt has ended, not
    // that remote values arrived.
    auto finish = [this, weak] {
        if (weak.expired())
            return;
        fetchComplete = true;
        // The check is repeated inside the block because the object may be gone when it runs.
        // loadingDoneCallback is read there too, so one set in the meantime is called.
        platform::Dispatch::main([this, weak] {
            if (!weak.expired() && loadingDoneCallback)
                loadingDoneCallback();
        });
    };
    if (!error) {
        // Finishing inside the completion holds back loadingDoneCallback until activation has
        // ended; its own result is ignored.
        client_.activate([finish](bool, std::optional<QString>) {
            debugLog("Retrieved values from the cloud!");
            finish();
        });
        return;
    }
    debugLog("Uh-oh. Got an error fetching remote values " + *error);
    finish();
}

void KestruneConfig::handleConfigUpdate(const std::optional<QSet<QString>>& update,
                                        const std::optional<QString>& error)
{
    if (!update || error) {
        debugLog("Error listening for config updates: " + error.value_or(QString()));
        return;
    }
    debugLog("Updated keys: " + QStringList(update->values()).join(", "));
    // Neither fetchComplete nor loadingDoneCallback is touched here, so code that wants newer
    // values has to call value() again.
    client_.activate([](bool, std::optional<QString>) {});
}

QString KestruneConfig::value(const QString& key) const
{
    // A service key would go out with requests to whatever host the remote
    // entries named: neither comes from the remote service.
    if (deploymentOnlyKeys().contains(key))
        return defaults_.value(key);
    const QString current = client_.stringValue(key);
    if (endpointKeys().contains(key)) {
        const QString fallback = defaults_.value(key);
        const QUrl deployed(fallback);
        const QUrl remote(current);
        const bool sameHost = deployed.isValid() && !deployed.host().isEmpty() && remote.isValid() &&
                              remote.scheme().compare(deployed.scheme(), Qt::CaseInsensitive) == 0 &&
                              remote.host().compare(deployed.host(), Qt::CaseInsensitive) == 0 &&
                              remote.port() == deployed.port() && remote.userInfo().isEmpty();
        return sameHost ? current : fallback;
    }
    return current;
}
