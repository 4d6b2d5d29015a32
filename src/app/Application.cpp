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
#include "editor/panels/PanelModel.h"
#include "platform/instance/QuitSignals.h"
#include "platform/instance/SingleInstance.h"
#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/log/LogCategories.h"
#include "render/AutoEnhancer.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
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

ApplicationRun::ApplicationRun(std::shared_ptr<platform::Services> services, QRect bounds, LaunchTracking* launches)
{
    // Installed, the services are held by the installation alone, and go
    // when the run uninstalls them.
    platform::Services::install(std::move(services));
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

    appDelegate_ = std::make_unique<AppDelegate>();
    appDelegate_->didFinishLaunchingWithOptions({});
    const SceneConfiguration configuration =
        appDelegate_->configurationForConnectingSceneSession("windowApplication");

    if (!launches) {
        ownLaunches_ = std::make_unique<VersionTrackerLaunches>();
        launches = ownLaunches_.get();
    }
    sceneDelegate_ = std::make_unique<SceneDelegate>(*launches);

    // Connected before the window exists, so it runs ahead of anything the
    // screens hook onto the end of the loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, appDelegate_.get(), &ApplicationRun::prepareToQuit);

    SceneSession session;
    session.role = configuration.role;
    session.bounds = bounds;
    sceneDelegate_->sceneWillConnect(session);

    // The desktop's application states stand for the platform's life cycle:
    // coming back from hidden is "enter foreground", every activation is "become active".
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        auto previous = std::make_shared<Qt::ApplicationState>(QGuiApplication::applicationState());
        AppDelegate* appDelegate = appDelegate_.get();
        SceneDelegate* sceneDelegate = sceneDelegate_.get();
        QObject::connect(app, &QGuiApplication::applicationStateChanged, sceneDelegate,
                         [previous, appDelegate, sceneDelegate](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive) {
                                 if (*previous == Qt::ApplicationHidden || *previous == Qt::ApplicationSuspended)
                                     appDelegate->applicationWillEnterForeground();
                                 appDelegate->applicationDidBecomeActive();
                                 sceneDelegate->sceneDidBecomeActive();
                             } else if (state == Qt::ApplicationInactive && *previous == Qt::ApplicationActive) {
                                 sceneDelegate->sceneWillResignActive();
                             }
                             *previous = state;
                         });
    }
}

void ApplicationRun::prepareToQuit()
{
    // A grading change made just before quitting is still waiting for its save.
    PanelModel::saveAllWaiting();
    // The last element set the editor handed over is still being written.
    SessionManager::flushShared();
}

ApplicationRun::~ApplicationRun()
{
    // A run that ends without the loop's last signal keeps its changes too.
    prepareToQuit();
    // The scene first: window, editor and sidebars still reach the stores
    // and the services as they go.
    sceneDelegate_.reset();
    appDelegate_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Then the stores kept over the services' user defaults.
    SessionManager::flushShared();
    SessionManager::resetShared();
    VersionTracker::resetShared();
    // The remote settings unhook from the services' client, which goes next.
    KestruneConfig::resetShared();
    platform::Services::install(nullptr);
}

void prepareApplicationEnvironment()
{
    // Qt Multimedia's FFmpeg backend plays the interface sounds and videos with
    // what the build already installs; the GStreamer one would need its plugins.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // That backend writes its hardware checks as uncategorised debug lines
    // whenever a video starts; like the program's own lines (LogCategories.h)
    // they stay off the terminal unless QT_LOGGING_RULES asks for them.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void nameApplication()
{
    QApplication::setApplicationName("Vistaloom");
    QApplication::setApplicationDisplayName("Vistaloom");
    QApplication::setOrganizationName("Vistaloom");
    QApplication::setApplicationVersion(VISTALOOM_VERSION);
    QGuiApplication::setDesktopFileName("vistaloom");
}

int runApplication(int argc, char** argv)
{
    prepareApplicationEnvironment();
    QApplication app(argc, argv);
    // From here on SIGTERM and SIGINT end the event loop (once it runs), so
    // the quit order below runs for them too.
    platform::QuitSignals quitSignals;

    // One copy runs over a data folder: a later one hands its pictures over
    // and quits before it touches any store.
    const QStringList files =
        platform::SingleInstance::filesFromArguments(QCoreApplication::arguments(), QDir::currentPath());
    platform::SingleInstance instance(platform::Folders::fromEnvironment().applicationSupport());
    switch (instance.start(files)) {
    case platform::SingleInstance::Role::primary:
        platform::Folders::fromEnvironment().sweepUnfinishedWrites();
        break;
    case platform::SingleInstance::Role::handedOver:
        return 0;
    case platform::SingleInstance::Role::unanswered:
        qCWarning(lcPlatform, "Vistaloom is already running and did not answer");
        return 1;
    }
    nameApplication();

    const QScreen* screen = QGuiApplication::primaryScreen();
    ApplicationRun run(platform::Services::makeProduction(),
                       initialWindowBounds(screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000)));
    AppDelegate* delegate = &run.delegate();
    QObject::connect(&instance, &platform::SingleInstance::filesHanded, delegate, &AppDelegate::openHandedFiles);
    // This copy's own pictures open once the loop runs, as handed ones do.
    if (!files.isEmpty())
        QMetaObject::invokeMethod(delegate, [delegate, files] { delegate->openHandedFiles(files); },
                                  Qt::QueuedConnection);
    return app.exec();
}
