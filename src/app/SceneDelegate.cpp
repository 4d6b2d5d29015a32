/*
 * Turns a connecting window scene into a visible interface and owns what is shown in it. The
 * editor is made before the launch count decides between the welcome screen and the main
 * interface, and finishing the welcome screen leads into the same installation step as a later
 * launch. The window, split view and welcome screen are handed around as raw pointers, while the
 * unique pointers here keep them alive.
 */
#include "app/SceneDelegate.h"

#include "ai/image/KestruneUser.h"
#include "app/AppWindow.h"
#include "app/KestruneManager.h"
#include "app/LaunchTracking.h"
#include "common/KestruneConfig.h"
#include "app/AppDelegate.h"
#include "editor/MainViewController.h"
#include "editor/panels/SidebarPanels.h"
#include "platform/log/Log.h"
#include "platform/ui/DeviceIdiom.h"
#include "settings/WelcomeViewController.h"
#include "widgets/controls/SplitViewController.h"

SceneDelegate::SceneDelegate(LaunchTracking& launches) : launches_(launches) {}

SceneDelegate::~SceneDelegate()
{
    // The split view has the editor as its secondary column and delegate, so it is released before
    // the editor.
    window.reset();
    splitView.reset();
    welcome.reset();
    mvc0.reset();
}

void SceneDelegate::sceneWillConnect(const SceneSession& session)
{
    // For any other scene `window` and `mvc0` stay null, and `installMainInterface` then returns
    // at once.
    if (!session.isWindowScene)
        return;

    window = std::make_unique<AppWindow>();
    window->resize(session.bounds.size());
    window->setTintColor(Qt::white);

    KestruneManager::shared();
    KestruneUser::shared().load();

    mvc0 = std::make_unique<MainViewController>();
    window->setOverrideUserInterfaceStyle(AppWindow::InterfaceStyle::dark);

    launches_.track();
    // Read after `track()` and kept in a local, so the welcome and main branches below act on one
    // answer.
    const bool firstLaunch = launches_.isFirstLaunchEver();
    if (firstLaunch)
        showWelcome();

    if (session.hasDesktopTitleBar)
        window->hideTitleAndToolbar();

    if (!firstLaunch)
        installMainInterface();
}

void SceneDelegate::showWelcome()
{
    welcome = std::make_unique<WelcomeViewController>();
    // `welcome` is not reset when it finishes: this callback runs from inside that object, which
    // lives on until the delegate is destroyed.
    welcome->onDone = [this] { showMainInterface(); };
    window->setRootViewController(welcome.get());
    window->makeKeyAndVisible();
}

void SceneDelegate::showMainInterface() { installMainInterface(); }

void SceneDelegate::installMainInterface()
{
    if (!window)
        return;
    if (platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad) {
        // Without an editor there is no split view, and the window keeps whatever root it had.
        if (SplitViewController* split = makeSplitView()) {
            window->setRootViewController(split);
            window->makeKeyAndVisible();
            KestruneManager::shared().splitViewController = split;
        }
    } else {
        window->setRootViewController(mvc0.get());
        window->makeKeyAndVisible();
    }
    // Pictures handed over while the welcome screen showed.
    if (AppDelegate* app = AppDelegate::shared())
        QMetaObject::invokeMethod(app, &AppDelegate::openKeptHandedFiles, Qt::QueuedConnection);
}

SplitViewController* SceneDelegate::makeSplitView()
{
    if (!mvc0) {
        platform::debugLog("mvc0 == nil");
        return nullptr;
    }
    auto split = std::make_unique<SplitViewController>(SplitViewController::Style::doubleColumn);
    split->primaryBackgroundStyle = SplitViewController::BackgroundStyle::none;
    split->preferredDisplayMode = SplitViewController::DisplayMode::oneBesideSecondary;
    split->preferredSplitBehavior = SplitViewController::SplitBehavior::tile;
    split->setViewController(mvc0->sidebar_adjustments.get(), SplitViewController::Column::primary);
    split->setViewController(mvc0.get(), SplitViewController::Column::secondary);
    // In a 1440-point window the preferred 450 leaves 990 for the editor; the two minimums add up
    // to 800.
    split->setPreferredPrimaryColumnWidth(450);
    split->setMinimumPrimaryColumnWidth(320);
    split->setMaximumPrimaryColumnWidth(640);
    // The editor's top bar needs this much to keep every button apart.
    split->setMinimumSecondaryColumnWidth(480);
    split->displayModeButtonVisibility = SplitViewController::ButtonVisibility::never;
    split->delegate = mvc0.get();
    split->setAttribute(Qt::WA_TranslucentBackground);
    split->setAutoFillBackground(false);
    splitView = std::move(split);
    // Ownership stays in `splitView`; the caller gets a borrowed pointer.
    return splitView.get();
}

void SceneDelegate::sceneDidBecomeActive()
{
    platform::debugLog("sceneDidBecomeActive");
    KestruneConfig::shared().fetchRemoteConfig();
}

void SceneDelegate::sceneOpenURLContexts(const QList<QUrl>& urls)
{
    const QUrl url = urls.isEmpty() ? QUrl() : urls.first();
    platform::debugLog("scene openURLContexts:  url = " + url.toString());
}
