// Screens of the PROJECTS tab.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "browse/home/ProjectsViewHost.h"

namespace screenshots {

void registerProjectsScreens(ScreenRegistry& registry)
{
    // The tab's host over nine projects (two of them videos), in the denser
    // of the two grids, after its delayed refresh.
    registry.registerScreen(QStringLiteral("projects"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        if (writeProjects(9) != 9)
            return nullptr;
        return std::make_unique<ProjectsViewHost>();
    });
}

} // namespace screenshots
