#include "app/MainMenuSystem.h"

#include "app/KestruneManager.h"
#include "editor/MainViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/LocalizedString.h"
#include "widgets/controls/SplitViewController.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

MainMenuSystem& MainMenuSystem::main()
{
    static MainMenuSystem system;
    return system;
}

void MainMenuSystem::setNeedsRebuild()
{
    ++requests_;
    platform::Dispatch::main([this] {
        ++rebuilds_;
        if (builder_)
            builder_();
    });
}

namespace {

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
    QObject::connect(item, &QAction::triggered, item, [item] {
        toggleSidebar();
        followSplitView(item);
    });
    QObject::connect(menu, &QMenu::aboutToShow, item, [item] { followSplitView(item); });
    return item;
}
