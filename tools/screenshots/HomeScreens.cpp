// Screens of the HOME tab.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "browse/home/HomeView.h"
#include "browse/home/HomeViewHostViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "widgets/controls/ToolIconButton.h"

#include <QPointer>

namespace screenshots {

void registerHomeScreens(ScreenRegistry& registry)
{
    // The tab's host over twelve recent projects, after its delayed refresh.
    registry.registerScreen(QStringLiteral("home"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        if (writeProjects(12) != 12)
            return nullptr;
        auto host = std::make_unique<HomeViewHostViewController>();
        host->loadViewIfNeeded();
        return host;
    });

    // The home screen with its bottom sheet of options slid in, as the home
    // navigation bar's more-options button opens it.
    registry.registerScreen(QStringLiteral("home-action-sheet"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        if (writeProjects(6) != 6)
            return nullptr;
        auto host = std::make_unique<HomeViewHostViewController>();
        host->loadViewIfNeeded();
        auto* bar = new HomeNavigationBar(host.get());
        bar->homeTableVC = host->homeView();
        QPointer<HomeNavigationBar> guard(bar);
        // Once the window is on screen.
        platform::Dispatch::mainAfter(0.7, [guard] {
            if (guard)
                guard->showMoreOptions();
        });
        return host;
    }, ScreenRegistry::defaultSize, 1.5);
}

} // namespace screenshots
