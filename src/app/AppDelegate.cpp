/*
 * Sets up the application's services at launch, builds the menu bar and passes commands and opened
 * pictures to the editor. Menu items are made from the menuCommands table; choosing one goes
 * through perform, which asks canPerformAction and then calls a small handler that forwards to the
 * editor or opens a web address. The editor is reached through `mvc`, a guarded pointer that is
 * null before the editor registers and after it is destroyed, so handlers test it first. The menu
 * bar is rebuilt through a callback given to MainMenuSystem, and pictures that arrive before the
 * editor is visible wait in a list until openKeptHandedFiles is called.
 */
#include "app/AppDelegate.h"

#include "app/AppWindow.h"
#include "app/KestruneManager.h"
#include "app/CreateMenu.h"
#include "app/MainMenuSystem.h"
#include "common/KestruneConfig.h"
#include "editor/MainViewController.h"
#include "model/ElementStore.h"
#include "platform/Services.h"
#include "platform/cloud/CloudCore.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/settings/Settings.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/StringsTable.h"
#include "settings/KestruneAnalytics.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include <utility>

namespace {
// Does not own the delegate: the constructor sets it and the destructor clears it.
AppDelegate* theDelegate = nullptr;
}

AppDelegate::AppDelegate()
{
    theDelegate = this;
    // The editor reports its load and destruction to the coordinator, which
    // keeps `mvc`; so the coordinator is in force whenever a delegate is.
    KestruneManager::shared();
}

AppDelegate::~AppDelegate()
{
    // Only the delegate currently in force clears the pointer. If A is made, then B, and A is
    // destroyed, shared() still gives B.
    if (theDelegate == this)
        theDelegate = nullptr;
}

AppDelegate* AppDelegate::shared() { return theDelegate; }

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap&)
{
    platform::Services& services = platform::Services::current();
    // The string table is loaded before the menu bar is built further down, since the menu titles
    // are looked up through localizedString at that moment.
    platform::ui::loadLocalizationTable(services.resources());
    // The choice is read once here: with analytics disabled at launch, this method leaves the
    // client uninitialized.
    if (KestruneAnalytics::shared().enabled)
        services.analytics().initialize(services.settings().value(analyticsTokenSetting), true, 60.0);

    platform::CloudCore::configure();

    KestruneConfig& config = KestruneConfig::shared();
    // Both callbacks below can run after the delegate is gone, so they hold it through a guarded
    // pointer instead of `this`.
    QPointer<AppDelegate> self(this);
    config.loadingDoneCallback = [self] {
        if (self)
            platform::debugLog("configComplete");
    };

    // The window is made when the scene connects; the menu bar goes on it
    // once the event loop runs.
    platform::Dispatch::main([self] {
        if (!self)
            return;
        // The first AppWindow found gets the menu bar. If there is none by the time this runs, no
        // menu bar is installed from here.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<AppWindow*>(widget)) {
                self->installMenuBar(window);
                break;
            }
        }
    });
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

// Menu bar ----------------------------------------------------------------------------------

namespace {

// Marks the menu items whose availability follows the menu state.
constexpr const char* actionProperty = "vistaloomMenuAction";
constexpr const char* groupProperty = "menuIdentifier";

} // namespace

QString AppDelegate::menuIdentifier(const QString& suffix) const
{
    // No separator is added, so the suffix must bring its own leading dot: prefix "a.b" with
    // ".menus.help" gives "a.b.menus.help". An empty setting falls back to the built-in prefix.
    QString prefix = platform::Services::current().settings().value(QStringLiteral("app_identifier_prefix"));
    if (prefix.isEmpty())
        prefix = QStringLiteral("com.vistaloom");
    return prefix + suffix;
}

void AppDelegate::openHandedFiles(const QStringList& files)
{
    // Before installMenuBar has run there is no menu window, so the active window is used, if
    // there is one. This comes before the test for an empty list: a call without files still
    // brings the window forward.
    if (QWidget* window = menuWindow_ ? menuWindow_.data() : QApplication::activeWindow()) {
        // Only the minimized bit is cleared, so a maximized or full-screen window keeps that
        // state. Raising alone would not restore a minimized window.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        window->activateWindow();
    }
    if (files.isEmpty())
        return;
    platform::platformLog(QStringLiteral("Opening %1").arg(files.join(QStringLiteral(", "))));
    MainViewController* editor = mvc.data();
    // The editor is made at the start but shown only after the welcome
    // screen of a first start; a question asked in it before would go unseen.
    if (!editor || !editor->isVisible()) {
        platform::platformLog(QStringLiteral("Keeping the pictures until the editor is shown"));
        // Appending keeps pictures from several calls in the order they came. They stay here until
        // openKeptHandedFiles is called with the editor visible.
        keptHandedFiles_.append(files);
        return;
    }
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    // The pictures are asked for in the editor: what covers it (the home
    // sheet at a start, a browser) goes first, so its question shows.
    QPointer<MainViewController> target(editor);
    // Shared by both branches below. It may run only after a dismissal has finished, by which time
    // the editor can be gone, hence the guarded pointer.
    const auto hand = [target, urls] {
        if (!target)
            return;
        QMimeData data;
        data.setUrls(urls);
        // The pictures land in the middle of the editor. Dividing by 2.0 keeps the half: an editor
        // of 1001 by 700 gives the point (500.5, 350).
        target->dropInteractionPerformDrop(data, QPointF(target->width() / 2.0, target->height() / 2.0));
    };
    // With something presented over the editor, `hand` is passed on as the dismissal's follow-up;
    // otherwise it runs at once.
    if (platform::ui::Presenter::topmostPresented(editor))
        platform::ui::Presenter::dismiss(platform::ui::Presenter::presentedScreen(editor), false, hand);
    else
        hand();
}

void AppDelegate::openKeptHandedFiles()
{
    // This is the same visibility condition that openHandedFiles uses, so pictures are not taken
    // out of the list only to be put back.
    if (!mvc || !mvc->isVisible() || keptHandedFiles_.isEmpty())
        return;
    // The list is emptied before the pictures are handed on, so they cannot open twice. It also
    // gives openHandedFiles a separate list, which matters because that method may append to
    // keptHandedFiles_.
    openHandedFiles(std::exchange(keptHandedFiles_, QStringList()));
}

void AppDelegate::installMenuBar(QMainWindow* window)
{
    menuWindow_ = window;
    QPointer<AppDelegate> self(this);
    // MainMenuSystem keeps this callback for later rebuilds. Once the delegate or the window is
    // gone, it does nothing.
    MainMenuSystem::main().setBuilder([self] {
        if (self && self->menuWindow_)
            self->buildMenuWithBuilder(self->menuWindow_->menuBar());
    });
    // The builder is only stored above, so the first menu bar is built directly. A null window
    // registers the callback but builds nothing.
    if (window)
        buildMenuWithBuilder(window->menuBar());
}

void AppDelegate::buildMenuWithBuilder(QMenuBar* builder)
{
    if (!builder)
        return;
    platform::debugLog(QStringLiteral("buildMenuWithBuilder"));
    // The method runs again for each rebuild; without this, every run would append another full
    // set of menus.
    builder->clear();
    // The state is read once, and it decides which Edit menu is made. Going in or out of text
    // editing therefore needs a rebuild, while the enabled state of items is worked out each time
    // a menu opens.
    const MenuState state = KestruneManager::shared().menuState;

    // Adds the commands of one group in table order, with a separator in front unless the menu is
    // still empty. A suffix that matches no command adds no items.
    const auto addGroup = [this](QMenu* menu, const QString& suffix) {
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        for (const MenuCommand& command : menuCommands()) {
            if (command.groupSuffix != suffix)
                continue;
            // "Zoom In" is shown as written in the table; the other command titles go through the
            // localized strings.
            const QString title = command.title == QLatin1String("Zoom In")
                                      ? command.title
                                      : platform::ui::localizedString(command.title);
            QAction* action = menu->addAction(title);
            action->setShortcut(command.key);
            action->setToolTip(command.discoverabilityTitle);
            action->setStatusTip(command.discoverabilityTitle);
            // The command is stored as a number so that followState can recover it. Items without
            // this property, such as Quit or Minimize, are not disabled there.
            action->setProperty(actionProperty, int(command.action));
            action->setProperty(groupProperty, menuIdentifier(suffix));
            // The lambda outlives the loop, so it captures the value and not the loop's reference
            // to the command.
            const MenuAction which = command.action;
            QObject::connect(action, &QAction::triggered, this, [this, which] { perform(which); });
        }
    };
    const auto followState = [this](QMenu* menu) {
        // The actions are read when the menu opens, so items added after followState was called
        // are covered too.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
            for (QAction* action : menu->actions()) {
                const QVariant which = action->property(actionProperty);
                if (which.isValid())
                    action->setEnabled(canPerformAction(MenuAction(which.toInt())));
            }
        });
        // Closed menus keep their keys live; the handlers check availability.
        QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
            for (QAction* action : menu->actions())
                action->setEnabled(true);
        });
    };

    QMenu* appMenu = builder->addMenu(QStringLiteral("Vistaloom"));
    addGroup(appMenu, QStringLiteral(".menus.preferences"));
    appMenu->addSeparator();
    // The platform's own last item of the application menu: the loop ends
    // and the quit order runs, as when the window is closed.
    QAction* quit = appMenu->addAction(platform::ui::localizedString(QStringLiteral("Quit Vistaloom")));
    // Ctrl+Q: the platform's standard Quit key is unset on some platforms.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // On macOS, Qt uses this role to place the item in the system's application menu.
    quit->setMenuRole(QAction::QuitRole);
    quit->setObjectName(QStringLiteral("quitMenuItem"));
    // The queued connection lets the menu finish handling the click before the application is told
    // to quit.
    QObject::connect(quit, &QAction::triggered, appMenu, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    followState(appMenu);

    QMenu* file = builder->addMenu(platform::ui::localizedString(QStringLiteral("File")));
    for (const char* suffix : {".menus.newMenu", ".menus.openMenu", ".menus.saveMenu", ".menus.exportMenu"})
        addGroup(file, QString::fromLatin1(suffix));
    file->addSeparator();
    MainMenuSystem::addImportFromPhotosItem(file);
    followState(file);

    QMenu* edit = builder->addMenu(platform::ui::localizedString(QStringLiteral("Edit")));
    addGroup(edit, QStringLiteral(".menus.undoRedo"));
    // While text is being edited, the editor's own copy and paste commands give way to the
    // standard ones, so that they act on the text and not on the drawing.
    if (state != MenuState::editModeText) {
        addGroup(edit, QStringLiteral(".menus.copyPaste"));
    } else {
        // The standard Edit menu, working on the focused text.
        edit->addSeparator();
        const auto addStandard = [edit](const QString& title, QKeySequence::StandardKey key, const char* slot) {
            QAction* action = edit->addAction(platform::ui::localizedString(title));
            action->setShortcut(QKeySequence(key));
            // With this context the key is live only while the menu widget itself has the focus. A
            // focused text field thus goes on handling Ctrl+C itself, without the menu item
            // competing for it.
            action->setShortcutContext(Qt::WidgetShortcut);
            // The slot is looked up by name in whichever widget has the focus at the click.
            // Nothing happens when no widget has it or when the focused one has no such slot.
            QObject::connect(action, &QAction::triggered, edit, [slot] {
                if (QWidget* focus = QApplication::focusWidget())
                    QMetaObject::invokeMethod(focus, slot);
            });
        };
        addStandard(QStringLiteral("Cut"), QKeySequence::Cut, "cut");
        addStandard(QStringLiteral("Copy"), QKeySequence::Copy, "copy");
        addStandard(QStringLiteral("Paste"), QKeySequence::Paste, "paste");
        addStandard(QStringLiteral("Delete"), QKeySequence::Delete, "del");
        addStandard(QStringLiteral("Select All"), QKeySequence::SelectAll, "selectAll");
    }
    followState(edit);

    addCreateMenu(builder);

    QMenu* view = builder->addMenu(platform::ui::localizedString(QStringLiteral("View")));
    QAction* fullScreen = view->addAction(platform::ui::localizedString(QStringLiteral("Enter Full Screen")));
    // Null when the menu bar's parent is not a main window; full screen and Minimize then do
    // nothing.
    QPointer<QMainWindow> window = qobject_cast<QMainWindow*>(builder->parentWidget());
    // XOR flips just the full-screen bit: a maximized window becomes maximized plus full screen,
    // and the second click leaves it maximized again.
    QObject::connect(fullScreen, &QAction::triggered, view, [window] {
        if (window)
            window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
    });
    addGroup(view, QStringLiteral(".menus.sizeMenu"));
    view->addSeparator();
    MainMenuSystem::addSidebarItem(view);
    followState(view);

    QMenu* windowMenu = builder->addMenu(platform::ui::localizedString(QStringLiteral("Window")));
    QAction* minimize = windowMenu->addAction(platform::ui::localizedString(QStringLiteral("Minimize")));
    QObject::connect(minimize, &QAction::triggered, windowMenu, [window] {
        if (window)
            window->showMinimized();
    });
    addGroup(windowMenu, QStringLiteral(".menus.layers"));
    followState(windowMenu);

    QMenu* help = builder->addMenu(QStringLiteral("Help"));
    help->setObjectName(menuIdentifier(QStringLiteral(".menus.help")));
    addGroup(help, QStringLiteral(".menus.help"));
    addGroup(help, QStringLiteral(".menus.social"));
    MainMenuSystem::addHelpScreenItems(help);
    followState(help);
}

namespace {

// The deployment setting a link command opens, or nullptr for other commands.
const char* linkSettingOf(MenuAction action)
{
    // A new link command needs a case here, or canPerformAction will not look at its address.
    switch (action) {
    case MenuAction::onMoreApps: return AppDelegate::moreAppsSetting;
    case MenuAction::checkUpdate: return AppDelegate::latestVersionSetting;
    case MenuAction::onInstagram: return AppDelegate::instagramSetting;
    default: return nullptr;
    }
}

// A link command is there only while its address is set to a web address.
bool linkIsSet(const char* setting)
{
    // An unset value makes an invalid URL and fails. A host is required as well, so a bare scheme
    // or any scheme other than the two below leaves the command unavailable.
    const QUrl url(platform::Services::current().settings().value(QString::fromLatin1(setting)));
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
           && !url.host().isEmpty();
}

} // namespace

bool AppDelegate::canPerformAction(MenuAction action) const
{
    // The address is tested first and can only rule a command out; one that passes must still be
    // allowed by the menu state and the undo and redo stacks.
    if (const char* setting = linkSettingOf(action); setting && !linkIsSet(setting))
        return false;
    // The stacks are read afresh on each call, so availability follows the latest edit without any
    // notification.
    const ElementStore& store = ElementStore::shared();
    return menuActionAvailable(action, KestruneManager::shared().menuState, store.undoStack.isEmpty(),
                               store.redoStack.isEmpty());
}

void AppDelegate::perform(MenuAction action)
{
    // Menu items are enabled while their menu is closed, so a shortcut can arrive for a command
    // that is not available now. This check is what stops it.
    if (!canPerformAction(action))
        return;
    // There is no default case, which lets compilers warn when a new MenuAction has no handler.
    switch (action) {
    case MenuAction::onAppSettings: onAppSettings(); break;
    case MenuAction::onFileOpen: onFileOpen(); break;
    case MenuAction::onFileNew: onFileNew(); break;
    case MenuAction::onSave: onSave(); break;
    case MenuAction::onExportImage: onExportImage(); break;
    case MenuAction::onEditCopy: onEditCopy(); break;
    case MenuAction::onEditPaste: onEditPaste(); break;
    case MenuAction::onUndo2: onUndo2(); break;
    case MenuAction::onRedo2: onRedo2(); break;
    case MenuAction::increaseSize: increaseSize(); break;
    case MenuAction::sizeToFit: sizeToFit(); break;
    case MenuAction::decreaseSize: decreaseSize(); break;
    case MenuAction::onLayers: onLayers(); break;
    case MenuAction::onMoreApps: onMoreApps(); break;
    case MenuAction::checkUpdate: checkUpdate(); break;
    case MenuAction::onInstagram: onInstagram(); break;
    case MenuAction::onOpen: onOpen(); break;
    case MenuAction::onSaveAs: onSaveAs(); break;
    case MenuAction::onExportProject: onExportProject(); break;
    case MenuAction::onDuplicate: onDuplicate(); break;
    case MenuAction::onHelp: onHelp(); break;
    }
}

void AppDelegate::onAppSettings()
{
    // Without an editor the command is silently dropped; the forwarding handlers below follow the
    // same rule.
    if (mvc)
        mvc->onAppSettings();
}

// Leads to the same editor method as onOpen, so the two commands behave alike once they are run.
void AppDelegate::onFileOpen()
{
    if (mvc)
        mvc->onOpen();
}

void AppDelegate::onFileNew()
{
    if (mvc)
        mvc->onFileNew();
}

void AppDelegate::onSave()
{
    if (mvc)
        mvc->onSave();
}

void AppDelegate::onExportImage()
{
    if (mvc)
        mvc->onExportImage();
}

void AppDelegate::onEditCopy()
{
    if (mvc)
        mvc->onEditCopy();
}

void AppDelegate::onEditPaste()
{
    // Checks the state itself as well, so a direct call that bypasses perform pastes nothing
    // outside plain edit mode.
    if (KestruneManager::shared().menuState == MenuState::editMode && mvc)
        mvc->onEditPaste();
}

void AppDelegate::onUndo2()
{
    if (mvc)
        mvc->onUndo();
}

void AppDelegate::onRedo2()
{
    if (mvc)
        mvc->onRedo();
}

void AppDelegate::increaseSize()
{
    if (mvc)
        mvc->onIncreaseSize();
}

void AppDelegate::sizeToFit()
{
    if (mvc)
        mvc->onZoomToFit();
}

void AppDelegate::decreaseSize()
{
    if (mvc)
        mvc->onDecreaseSize();
}

void AppDelegate::onLayers()
{
    if (mvc)
        mvc->onLayers();
}

void AppDelegate::onOpen()
{
    if (mvc)
        mvc->onOpen();
}

void AppDelegate::onSaveAs()
{
    if (mvc)
        mvc->onSaveAs();
}

void AppDelegate::onExportProject()
{
    if (mvc)
        mvc->onExportProject();
}

void AppDelegate::onDuplicate()
{
    if (mvc)
        mvc->onDuplicate();
}

void AppDelegate::openSettingURL(const char* setting)
{
    // The setting is read at each call, so a changed address takes effect at once. Nothing is
    // validated here: the check in linkIsSet applies only to link commands that come through
    // perform.
    platform::ui::openLink(QUrl(platform::Services::current().settings().value(QString::fromLatin1(setting))));
}

void AppDelegate::onMoreApps() { openSettingURL(moreAppsSetting); }

void AppDelegate::checkUpdate() { openSettingURL(latestVersionSetting); }

void AppDelegate::onInstagram() { openSettingURL(instagramSetting); }

void AppDelegate::onHelp() { openSettingURL(helpSetting); }
