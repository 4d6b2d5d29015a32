// The collaborators of every long-lived service: dispatch, folders, settings,
// resources, notifications, user defaults and the network clients. `main()`
// installs the production set; each test installs its own set under a
// temporary root with a virtual clock, so no test touches the real home
// folder or the network. Members are created on first use.
#pragma once

#include <QString>

#include <memory>

namespace platform {

class DispatchBackend;
class Folders;
class Settings;
class Resources;
class NotificationCenter;
class UserDefaults;
class HttpClient;
class CallableClient;
class AnalyticsClient;
class RemoteConfigClient;
class PredictionClient;
class ImageModelClient;
class CloudDatabaseClient;

class Services {
public:
    Services(std::shared_ptr<DispatchBackend> dispatch, std::shared_ptr<Folders> folders,
             std::shared_ptr<Settings> settings, QString resourceRoot);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The set in force. Before any `install`, a production set is made on demand.
    static Services& current();
    static void install(std::shared_ptr<Services> services);

    // Production: the event loop, folders from VISTALOOM_HOME or XDG, the
    // settings file in the configuration folder, resources next to the executable.
    static std::shared_ptr<Services> makeProduction();
    // Everything under `root`, with the given dispatch and empty settings.
    static std::shared_ptr<Services> makeUnderRoot(const QString& root,
                                                   std::shared_ptr<DispatchBackend> dispatch);

    DispatchBackend& dispatch();
    Folders& folders();
    Settings& settings();
    Resources& resources();
    NotificationCenter& notifications();
    // User defaults in "<config>/defaults.plist".
    UserDefaults& defaults();
    HttpClient& http();
    CallableClient& callables();
    AnalyticsClient& analytics();
    RemoteConfigClient& remoteConfig();
    // Clients of the generative tools' remote services (net/).
    PredictionClient& predictions();
    ImageModelClient& imageModel();
    CloudDatabaseClient& cloudDatabase();

    void setDefaults(std::shared_ptr<UserDefaults> defaults);
    void setHttp(std::shared_ptr<HttpClient> http);
    void setCallables(std::shared_ptr<CallableClient> callables);
    void setAnalytics(std::shared_ptr<AnalyticsClient> analytics);
    void setRemoteConfig(std::shared_ptr<RemoteConfigClient> remoteConfig);
    void setPredictions(std::shared_ptr<PredictionClient> predictions);
    void setImageModel(std::shared_ptr<ImageModelClient> imageModel);
    void setCloudDatabase(std::shared_ptr<CloudDatabaseClient> cloudDatabase);

private:
    std::shared_ptr<DispatchBackend> dispatch_;
    std::shared_ptr<Folders> folders_;
    std::shared_ptr<Settings> settings_;
    QString resourceRoot_;
    std::shared_ptr<Resources> resources_;
    std::shared_ptr<NotificationCenter> notifications_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<CallableClient> callables_;
    std::shared_ptr<AnalyticsClient> analytics_;
    std::shared_ptr<RemoteConfigClient> remoteConfig_;
    std::shared_ptr<PredictionClient> predictions_;
    std::shared_ptr<ImageModelClient> imageModel_;
    std::shared_ptr<CloudDatabaseClient> cloudDatabase_;
};

} // namespace platform
