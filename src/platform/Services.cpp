#include "platform/Services.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"

namespace platform {

namespace {

std::shared_ptr<Services>& installed()
{
    static std::shared_ptr<Services> services;
    return services;
}

} // namespace

Services::Services(std::shared_ptr<DispatchBackend> dispatch, std::shared_ptr<Folders> folders,
                   std::shared_ptr<Settings> settings, QString resourceRoot)
    : dispatch_(std::move(dispatch)), folders_(std::move(folders)), settings_(std::move(settings)),
      resourceRoot_(std::move(resourceRoot))
{
}

Services::~Services() = default;

Services& Services::current()
{
    if (!installed())
        install(makeProduction());
    return *installed();
}

void Services::install(std::shared_ptr<Services> services)
{
    installed() = std::move(services);
    if (installed())
        Dispatch::setBackend(installed()->dispatch_);
}

std::shared_ptr<Services> Services::makeProduction()
{
    auto folders = std::make_shared<Folders>(Folders::fromEnvironment());
    folders->ensure();
    auto settings = std::make_shared<Settings>(Settings::load(folders->config() + "/vistaloom.conf"));
    return std::make_shared<Services>(makeEventLoopDispatch(), folders, settings, Resources::defaultRoot());
}

std::shared_ptr<Services> Services::makeUnderRoot(const QString& root, std::shared_ptr<DispatchBackend> dispatch)
{
    auto folders = std::make_shared<Folders>(Folders::underRoot(root));
    folders->ensure();
    return std::make_shared<Services>(std::move(dispatch), folders, std::make_shared<Settings>(),
                                      Resources::defaultRoot());
}

DispatchBackend& Services::dispatch() { return *dispatch_; }
Folders& Services::folders() { return *folders_; }
Settings& Services::settings() { return *settings_; }

Resources& Services::resources()
{
    if (!resources_)
        resources_ = std::make_shared<Resources>(resourceRoot_);
    return *resources_;
}

NotificationCenter& Services::notifications()
{
    if (!notifications_)
        notifications_ = std::make_shared<NotificationCenter>();
    return *notifications_;
}

void Services::setDefaults(std::shared_ptr<UserDefaults> defaults) { defaults_ = std::move(defaults); }
void Services::setHttp(std::shared_ptr<HttpClient> http) { http_ = std::move(http); }
void Services::setCallables(std::shared_ptr<CallableClient> callables) { callables_ = std::move(callables); }
void Services::setAnalytics(std::shared_ptr<AnalyticsClient> analytics) { analytics_ = std::move(analytics); }
void Services::setRemoteConfig(std::shared_ptr<RemoteConfigClient> remoteConfig)
{
    remoteConfig_ = std::move(remoteConfig);
}

void Services::setPredictions(std::shared_ptr<PredictionClient> predictions) { predictions_ = std::move(predictions); }
void Services::setImageModel(std::shared_ptr<ImageModelClient> imageModel) { imageModel_ = std::move(imageModel); }
void Services::setCloudDatabase(std::shared_ptr<CloudDatabaseClient> cloudDatabase)
{
    cloudDatabase_ = std::move(cloudDatabase);
}

// defaults(), http(), callables(), analytics(), remoteConfig(), predictions(),
// imageModel() and cloudDatabase() are defined next to the classes they
// create (defaults/ and net/), which know how to build them.

} // namespace platform
