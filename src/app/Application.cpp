#include "app/Application.h"
#include "common/KestruneConfig.h"
#include "model/SessionManager.h"

#include "app/AppDelegate.h"
#include "app/AppWindow.h"
#include "app/KestruneManager.h"
#include "app/LaunchTracking.h"
#include "app/SceneDelegate.h"
#include "app/VideoProjects.h"
#include "common/VersionTracker.h"
#include "editor/panels/LayersViewController.h"
#include "platform/Services.h"
#include "render/AutoEnhancer.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// The launch history kept by the version tracker.
class VersionTrackerLaunches final : public LaunchTracking {
public:
    void track() override { VersionTracker::shared().track(); }
    bool isFirstLaunchEver() const override { return VersionTracker::shared().isFirstLaunchEver(); }
};

QRect initialWindowBounds()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000);
    const int width = std::max(1024, int(available.width() * 0.85));
    const int height = std::max(700, int(available.height() * 0.85));
    return QRect(0, 0, std::min(width, std::max(available.width(), 1024)),
                 std::min(height, std::max(available.height(), 700)));
}

} // namespace

int runApplication(int argc, char** argv)
{
    // Qt Multimedia's FFmpeg backend plays the interface sounds and videos with
    // what the build already installs; the GStreamer one would need its plugins.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vistaloom");
    QApplication::setApplicationDisplayName("Vistaloom");
    QApplication::setOrganizationName("Vistaloom");
    QApplication::setApplicationVersion(VISTALOOM_VERSION);
    QGuiApplication::setDesktopFileName("vistaloom");

    platform::Services::install(platform::Services::makeProduction());
    // The render core answers for the document model and draws through one reused context.
    KestruneCore::installAsRenderCore();
    KestruneCore::shared().context = std::make_shared<RenderContext>();
    // Enhance in the adjustments panel asks this provider.
    AutoEnhancementProvider::install(std::make_shared<AutoEnhancer>());
    // The editor's layers command opens this panel.
    LayersViewController::registerWithEditor();
    // Finished video jobs make their projects through the coordinator.
    installVideoProjectCreator();
    // The screens below app/ reach the coordinator through the interfaces it
    // installs as (Coordinator, EditorHost); it is in force before any screen is made.
    KestruneManager::shared();

    AppDelegate appDelegate;
    appDelegate.didFinishLaunchingWithOptions({});
    const SceneConfiguration configuration = appDelegate.configurationForConnectingSceneSession("windowApplication");
    Q_UNUSED(configuration);

    VersionTrackerLaunches launches;
    SceneDelegate sceneDelegate(launches);
    SceneSession session;
    session.role = configuration.role;
    session.bounds = initialWindowBounds();
    sceneDelegate.sceneWillConnect(session);

    // The desktop's application states stand for the platform's life cycle:
    // coming back from hidden is "enter foreground", every activation is "become active".
    Qt::ApplicationState previous = QGuiApplication::applicationState();
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &appDelegate,
                     [&](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             if (previous == Qt::ApplicationHidden || previous == Qt::ApplicationSuspended)
                                 appDelegate.applicationWillEnterForeground();
                             appDelegate.applicationDidBecomeActive();
                             sceneDelegate.sceneDidBecomeActive();
                         } else if (state == Qt::ApplicationInactive && previous == Qt::ApplicationActive) {
                             sceneDelegate.sceneWillResignActive();
                         }
                         previous = state;
                     });

    const int code = app.exec();
    // The last element set the editor handed over is still being written.
    SessionManager::flushShared();
    // The remote settings unhook from the services' client, which goes next.
    KestruneConfig::resetShared();
    platform::Services::install(nullptr);
    return code;
}
