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

} // namespace

QRect initialWindowBounds(const QRect& available)
{
    const int width = std::max(1024, int(available.width() * 0.85));
    const int height = std::max(700, int(available.height() * 0.85));
    return QRect(0, 0, std::min(width, std::max(available.width(), 1024)),
                 std::min(height, std::max(available.height(), 700)));
}

struct ProgramSession::State {
    AppDelegate appDelegate;
    VersionTrackerLaunches launches;
    SceneDelegate sceneDelegate{launches};
    Qt::ApplicationState previous = QGuiApplication::applicationState();
};

ProgramSession::ProgramSession()
{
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

    state_ = std::make_unique<State>();
    AppDelegate& appDelegate = state_->appDelegate;
    SceneDelegate& sceneDelegate = state_->sceneDelegate;
    appDelegate.didFinishLaunchingWithOptions({});
    const SceneConfiguration configuration = appDelegate.configurationForConnectingSceneSession("windowApplication");

    SceneSession session;
    session.role = configuration.role;
    const QScreen* screen = QGuiApplication::primaryScreen();
    session.bounds = initialWindowBounds(screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000));
    sceneDelegate.sceneWillConnect(session);

    // The desktop's application states stand for the platform's life cycle:
    // coming back from hidden is "enter foreground", every activation is "become active".
    State* state = state_.get();
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &appDelegate,
                     [state](Qt::ApplicationState now) {
                         if (now == Qt::ApplicationActive) {
                             if (state->previous == Qt::ApplicationHidden || state->previous == Qt::ApplicationSuspended)
                                 state->appDelegate.applicationWillEnterForeground();
                             state->appDelegate.applicationDidBecomeActive();
                             state->sceneDelegate.sceneDidBecomeActive();
                         } else if (now == Qt::ApplicationInactive && state->previous == Qt::ApplicationActive) {
                             state->sceneDelegate.sceneWillResignActive();
                         }
                         state->previous = now;
                     });
}

ProgramSession::~ProgramSession()
{
    state_.reset();
    // The last element set the editor handed over is still being written.
    SessionManager::flushShared();
    // The remote settings unhook from the services' client, which goes next.
    KestruneConfig::resetShared();
}

AppWindow* ProgramSession::window() const
{
    return state_ ? state_->sceneDelegate.window.get() : nullptr;
}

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
    int code = 0;
    {
        ProgramSession program;
        code = app.exec();
    }
    platform::Services::install(nullptr);
    return code;
}
