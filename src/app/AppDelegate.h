// The application delegate: starts analytics, the cloud core and the remote
// settings at launch, names the scene configuration, and fetches the remote
// settings again whenever the application comes back to the front.
#pragma once

#include "app/MenuCommands.h"
#include "common/SharedConstants.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class MainViewController;
class QMainWindow;
class QMenuBar;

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

    // The menu bar. It is installed on the main window once the event loop
    // runs, and built again whenever the main menu system is asked to rebuild.
    void installMenuBar(QMainWindow* window);
    // Builds the menu bar for the current menu state.
    void buildMenuWithBuilder(QMenuBar* builder);
    // Availability for the current menu state and undo stacks.
    bool canPerformAction(MenuAction action) const;
    // Runs the handler of an available action.
    void perform(MenuAction action);
    // The identifier of a menu group: the application's identifier prefix
    // (setting "app_identifier_prefix") followed by the suffix.
    QString menuIdentifier(const QString& suffix) const;

    // Pictures another launch of the program (or this one's command line)
    // asked to open: the window comes forward and they open in the editor
    // as dropped files do (the open project is saved first). Before the
    // editor shows (behind the welcome screen of a first start) they are
    // kept, and open once it does.
    void openHandedFiles(const QStringList& files);
    // The editor shows now: pictures kept for it open.
    void openKeptHandedFiles();

    // Handlers: forward to the editor, or open a web page.
    void onAppSettings();
    void onFileOpen();
    void onFileNew();
    void onSave();
    void onExportImage();
    void onEditCopy();
    void onEditPaste();
    void onUndo2();
    void onRedo2();
    void increaseSize();
    void sizeToFit();
    void decreaseSize();
    void onLayers();
    void onMoreApps();
    void checkUpdate();
    void onInstagram();
    void onOpen();
    void onSaveAs();
    void onExportProject();
    void onDuplicate();
    void onHelp();

    // The deployment settings holding the four web addresses.
    static constexpr const char* moreAppsSetting = "more_apps_url";
    static constexpr const char* latestVersionSetting = "latest_version_url";
    static constexpr const char* instagramSetting = "instagram_url";
    static constexpr const char* helpSetting = kHelpSetting;

    // The name of the one scene configuration.
    static constexpr const char* sceneConfigurationName = "Default Configuration";
    // The deployment setting that holds the analytics project token.
    static constexpr const char* analyticsTokenSetting = "analytics_token";

private:
    // Pictures handed over before the editor existed, in the order they came.
    QStringList keptHandedFiles_;
    void openSettingURL(const char* setting);
    QPointer<QMainWindow> menuWindow_;
};
