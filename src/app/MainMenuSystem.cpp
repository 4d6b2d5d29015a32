/*
 * Builds the sidebar, help and photo import menu items and carries out their commands. The item
 * builders connect each action to one of the static commands, which look up the split view, editor
 * and menu state in KestruneManager::shared() at the moment they run, so nothing here keeps a copy
 * that could go stale. Rebuild requests take a separate path: they are counted, queued on the main
 * dispatch queue and handed to the installed builder.
 */
#include "app/MainMenuSystem.h"

#include "app/KestruneManager.h"
#include "editor/MainViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "settings/InfoViewController.h"
#include "settings/TutorialViewController.h"
#include "settings/onboarding/OnboardingViewController.h"
#include "widgets/controls/SplitViewController.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

MainMenuSystem& MainMenuSystem::main()
{
    static MainMenuSystem system;
    return system;
}

// Requests are not merged: three calls in one turn queue three blocks, so the builder runs three
// times. The block captures this, so the object must outlive the queue, as the static instance
// from main() does.
void MainMenuSystem::setNeedsRebuild()
{
    ++requests_;
    platform::Dispatch::main([this] {
        // Counted even when no builder is installed.
        ++rebuilds_;
        if (builder_)
            builder_();
    });
}

namespace {

// A missing split view counts as a hidden sidebar, so the title then reads "Show Sidebar".
bool sidebarShown()
{
    SplitViewController* split = KestruneManager::shared().splitViewController;
    return split && split->isColumnVisible(SplitViewController::Column::primary);
}

void followSplitView(QAction* item) { item->setText(MainMenuSystem::sidebarItemTitle()); }

} // namespace

QString MainMenuSystem::sidebarItemTitle()
{
    return platform::ui::localizedString(sidebarShown() ? QStringLiteral("Hide Sidebar")
                                                        : QStringLiteral("Show Sidebar"));
}

void MainMenuSystem::toggleSidebar()
{
    KestruneManager& manager = KestruneManager::shared();
    if (!manager.splitViewController)
        return;
    // The two directions need different objects: hiding needs only the coordinator, while showing
    // does nothing without an editor.
    if (sidebarShown())
        manager.hideSidebar();
    else if (MainViewController* editor = manager.mainViewController)
        editor->onShowElements();
}

QAction* MainMenuSystem::addSidebarItem(QMenu* menu)
{
    if (!menu)
        return nullptr;
    QAction* item = menu->addAction(sidebarItemTitle());
    item->setObjectName(QStringLiteral("sidebarMenuItem"));
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    followSplitView(item);
    // The item is also the connection's context, so the connection ends with it. The shortcut
    // works without opening the menu, so the title is refreshed here as well as in aboutToShow.
    QObject::connect(item, &QAction::triggered, item, [item] {
        toggleSidebar();
        followSplitView(item);
    });
    QObject::connect(menu, &QMenu::aboutToShow, item, [item] { followSplitView(item); });
    return item;
}

// Help and import ---------------------------------------------------------------------------

namespace {

// The size the help screens are presented at (fitted to the window).
constexpr QSize kHelpSheetSize(700, 890);

// Takes over the screen: without an editor it is deleted here, because callers create it before
// anyone knows whether it can be shown.
void presentOverEditor(QWidget* screen)
{
    MainViewController* editor = KestruneManager::shared().mainViewController;
    if (!editor) {
        delete screen;
        return;
    }
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = kHelpSheetSize;
    platform::ui::Presenter::present(screen, editor, options);
}

QAction* addScreenItem(QMenu* menu, const QString& title, const QString& name, void (*show)())
{
    QAction* item = menu->addAction(platform::ui::localizedString(title));
    // The object name stays untranslated, so the item can be found by name in any language.
    item->setObjectName(name);
    QObject::connect(item, &QAction::triggered, item, [show] { show(); });
    return item;
}

bool importAvailable() { return KestruneManager::shared().menuState == MenuState::editMode; }

} // namespace

void MainMenuSystem::showTutorial() { presentOverEditor(new TutorialViewController); }

void MainMenuSystem::showIntroduction()
{
    // The pages end themselves ("GET STARTED!" on the last one); nothing
    // further happens then.
    presentOverEditor(new OnboardingViewController);
}

void MainMenuSystem::showAbout() { presentOverEditor(new InfoViewController); }

void MainMenuSystem::importFromPhotos()
{
    MainViewController* editor = KestruneManager::shared().mainViewController;
    // The state is checked again because the item is disabled only while its menu is open.
    if (editor && importAvailable())
        editor->presentCustomImagePicker();
}

void MainMenuSystem::addHelpScreenItems(QMenu* menu)
{
    if (!menu)
        return;
    // An empty menu gets no separator, so it never starts with a line.
    if (!menu->actions().isEmpty())
        menu->addSeparator();
    addScreenItem(menu, QStringLiteral("Tutorial"), QStringLiteral("tutorialMenuItem"), &showTutorial);
    addScreenItem(menu, QStringLiteral("Introduction"), QStringLiteral("introductionMenuItem"), &showIntroduction);
    addScreenItem(menu, QStringLiteral("About Vistaloom"), QStringLiteral("aboutMenuItem"), &showAbout);
}

QAction* MainMenuSystem::addImportFromPhotosItem(QMenu* menu)
{
    if (!menu)
        return nullptr;
    QAction* item = addScreenItem(menu, QStringLiteral("Import from Photos\u2026"),
                                  QStringLiteral("importFromPhotosMenuItem"), &importFromPhotos);
    QObject::connect(menu, &QMenu::aboutToShow, item, [item] { item->setEnabled(importAvailable()); });
    QObject::connect(menu, &QMenu::aboutToHide, item, [item] { item->setEnabled(true); });
    return item;
}
