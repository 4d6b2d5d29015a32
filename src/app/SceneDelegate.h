// Connects the application's one window: builds the dark window, creates the
// editor, shows the welcome screen on the very first launch and otherwise the
// main interface (the split view with a sidebar beside the editor on the
// tablet idiom, the editor alone elsewhere).
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QUrl>

#include <memory>

class AppWindow;
class LaunchTracking;
class MainViewController;
class SplitViewController;
class WelcomeViewController;

// What the platform tells about a connecting scene.
struct SceneSession {
    QString role = QStringLiteral("windowApplication");
    bool isWindowScene = true;
    bool hasDesktopTitleBar = true;
    QRect bounds = QRect(0, 0, 1440, 900);
};

class SceneDelegate : public QObject {
    Q_OBJECT
public:
    explicit SceneDelegate(LaunchTracking& launches);
    ~SceneDelegate() override;

    // Declared in this order so the window goes first, then what it showed.
    std::unique_ptr<MainViewController> mvc0;
    std::unique_ptr<SplitViewController> splitView;
    std::unique_ptr<WelcomeViewController> welcome;
    std::unique_ptr<AppWindow> window;

    void sceneWillConnect(const SceneSession& session);
    void showWelcome();
    void showMainInterface();
    // Builds the split view, or returns none when there is no editor.
    SplitViewController* makeSplitView();

    void sceneDidBecomeActive();
    void sceneOpenURLContexts(const QList<QUrl>& urls);
    void sceneDidDisconnect() {}
    void sceneWillResignActive() {}
    void sceneWillEnterForeground() {}
    void sceneDidEnterBackground() {}

private:
    void installMainInterface();

    LaunchTracking& launches_;
};
