/*
 * Keeps the one host that callers reach through shared(), and matches the split view's sidebar to
 * the editor's state. An installed host takes precedence over the plain one, which is made on
 * first demand. The sidebar methods go through guarded pointers to the editor and the split view,
 * and do nothing while no split view is set.
 */
#include "editor/EditorHost.h"

#include "editor/MainViewController.h"
#include "editor/panels/SidebarPanels.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/DeviceIdiom.h"
#include "widgets/controls/SplitViewController.h"

#include <QToolButton>

#include <memory>

namespace {

EditorHost*& installed()
{
    static EditorHost* host = nullptr;
    return host;
}

std::unique_ptr<EditorHost>& plain()
{
    static std::unique_ptr<EditorHost> host;
    return host;
}

} // namespace

EditorHost::~EditorHost()
{
    // Only the host in force clears the slot, so destroying one that was already replaced leaves
    // its successor installed.
    if (installed() == this)
        installed() = nullptr;
}

EditorHost& EditorHost::shared()
{
    if (EditorHost* host = installed())
        return *host;
    if (!plain())
        plain() = std::make_unique<EditorHost>();
    return *plain();
}

void EditorHost::install(EditorHost* host)
{
    installed() = host;
    // This destroys the plain host, so references to it from earlier shared() calls become invalid
    // and the next call makes an empty one.
    if (!host)
        plain().reset();
}

void EditorHost::updateSplitView(MainViewState state, GroupType group)
{
    SplitViewController* split = splitViewController;
    MainViewController* editor = mainViewController;
    if (!split || !editor || platform::ui::currentIdiom() != platform::ui::DeviceIdiom::pad)
        return;
    switch (state) {
    case MainViewState::lensBlurMode:
        split->setViewController(editor->sidebar_lensblur.get(), SplitViewController::Column::primary);
        break;
    case MainViewState::adjustMode:
        split->setViewController(editor->sidebar_adjustments.get(), SplitViewController::Column::primary);
        break;
    default: {
        ElementsViewController* elements = editor->sidebar_elements.get();
        // Group and state must be set before reloadElements, so that the list is rebuilt for the
        // new values.
        elements->groupType = group;
        elements->viewState = state;
        elements->reloadElements();
        split->setViewController(elements, SplitViewController::Column::primary);
        break;
    }
    }
}

void EditorHost::hideSidebar()
{
    SplitViewController* split = splitViewController;
    if (!split)
        return;
    MainViewController* editor = mainViewController;
    if (editor && split->viewController(SplitViewController::Column::secondary) == editor) {
        editor->sidebarMode = false;
        // The editor may be destroyed before the queued block runs, hence the guarded pointer.
        QPointer<MainViewController> guarded(editor);
        platform::Dispatch::main([guarded] {
            if (!guarded)
                return;
            if (guarded->displayModeButton)
                guarded->displayModeButton->show();
            guarded->setViewState(MainViewState::sceneMode);
        });
    }
    split->hideColumn(SplitViewController::Column::primary);
}
