// What the editor and the screens above it ask of the application around the
// editor: the editor in front, the main window's split view and the sidebar
// that follows the editor's state, the root tab bar and the application
// delegate that sends menu commands to the editor. app/ installs its
// coordinator as the host at start-up (and wherever a test makes one); until
// then a plain host keeps the editor and split view it is given and presents
// nothing.
#pragma once

#include "editor/MainViewState.h"

#include <QPointer>

class MainViewController;
class SplitViewController;

class EditorHost {
public:
    EditorHost() = default;
    virtual ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // The host in force: the installed one, else the plain one.
    static EditorHost& shared();
    // Makes `host` the one in force; it is not owned and must stay alive
    // until replaced. nullptr goes back to a fresh plain host.
    static void install(EditorHost* host);

    QPointer<MainViewController> mainViewController;
    QPointer<SplitViewController> splitViewController;

    // On the pad, puts the sidebar that belongs to `state` into the split
    // view's primary column (the elements list shows `group`).
    void updateSplitView(MainViewState state, GroupType group);
    // Hides the sidebar; when the editor is the split view's secondary column
    // it leaves sidebar mode and goes back to the scene on the next main-queue turn.
    void hideSidebar();

    // The editor finished loading, or is going away: the application delegate
    // sends its menu commands to the editor while it is loaded.
    virtual void editorDidLoad(MainViewController* editor) { (void)editor; }
    virtual void editorWillBeDestroyed(MainViewController* editor) { (void)editor; }
    // Presents the root tab bar over `editor` as the Open command does.
    virtual void presentTabBar(MainViewController* editor) { (void)editor; }
};
