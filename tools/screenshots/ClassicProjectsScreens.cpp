// Screens of the classic projects browser.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "browse/home/ProjectsViewController.h"
#include "storage/DocumentManager.h"
#include "storage/PDLEntry.h"

namespace screenshots {

void registerClassicProjectsScreens(ScreenRegistry& registry)
{
    // The browser over ten projects in edit mode, three of them marked.
    registry.registerScreen(QStringLiteral("ClassicProjectsEditMode"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        if (writeProjects(10) != 10)
            return nullptr;
        auto browser = std::make_unique<ProjectsViewController>();
        const QList<std::shared_ptr<PDLEntry>> rows = DocumentManager::sharedDocumentManager().getSortedObjects();
        for (int k : {1, 2, 6})
            rows[k]->isSelected = true;
        browser->editMode = true;
        browser->updateEditMode();
        return browser;
    }, QSize(1500, 1200));

    // The same browser in its ordinary mode.
    registry.registerScreen(QStringLiteral("ClassicProjects"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        if (writeProjects(10) != 10)
            return nullptr;
        return std::make_unique<ProjectsViewController>();
    }, QSize(1500, 1200));
}

} // namespace screenshots
