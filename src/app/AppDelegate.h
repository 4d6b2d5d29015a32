// The application delegate: starts analytics, the cloud core and the remote
// settings at launch, names the scene configuration, and fetches the remote
// settings again whenever the application comes back to the front.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class MainViewController;

struct SceneConfiguration {
    QString name;
    QString role;
};

class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    // The one application delegate of the process, or none before it exists.
    static AppDelegate* shared();

    // The editor; it writes itself here when its view has loaded.
    QPointer<MainViewController> mvc;

    bool didFinishLaunchingWithOptions(const QVariantMap& launchOptions);
    SceneConfiguration configurationForConnectingSceneSession(const QString& sessionRole) const;
    void didDiscardSceneSessions() {}
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();

    // The name of the one scene configuration.
    static constexpr const char* sceneConfigurationName = "Default Configuration";
    // The deployment setting that holds the analytics project token.
    static constexpr const char* analyticsTokenSetting = "analytics_token";
};
