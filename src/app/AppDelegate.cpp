#include "app/AppDelegate.h"

#include "app/KestruneConfig.h"
#include "editor/MainViewController.h"
#include "platform/Services.h"
#include "platform/cloud/CloudCore.h"
#include "platform/log/Log.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/settings/Settings.h"
#include "settings/KestruneAnalytics.h"

namespace {
AppDelegate* theDelegate = nullptr;
}

AppDelegate::AppDelegate() { theDelegate = this; }

AppDelegate::~AppDelegate()
{
    if (theDelegate == this)
        theDelegate = nullptr;
}

AppDelegate* AppDelegate::shared() { return theDelegate; }

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap&)
{
    platform::Services& services = platform::Services::current();
    if (KestruneAnalytics::shared().enabled)
        services.analytics().initialize(services.settings().value(analyticsTokenSetting), true, 60.0);

    platform::CloudCore::configure();

    KestruneConfig& config = KestruneConfig::shared();
    QPointer<AppDelegate> self(this);
    config.loadingDoneCallback = [self] {
        if (self)
            platform::debugLog("configComplete");
    };
    return true;
}

SceneConfiguration AppDelegate::configurationForConnectingSceneSession(const QString& sessionRole) const
{
    return SceneConfiguration{QString::fromLatin1(sceneConfigurationName), sessionRole};
}

void AppDelegate::applicationWillEnterForeground()
{
    platform::debugLog("applicationWillEnterForeground");
    KestruneConfig::shared().fetchRemoteConfig();
}

void AppDelegate::applicationDidBecomeActive()
{
    platform::debugLog("applicationDidBecomeActive");
    KestruneConfig::shared().fetchRemoteConfig();
}
