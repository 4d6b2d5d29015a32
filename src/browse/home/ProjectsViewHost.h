// The host of the projects browser, the tab bar's second tab. It embeds the
// browser over its whole area and supplies the browser's actions: editing a
// project opens the package named by the shared user's temporary file URL in
// the editor and closes the tab bar; recreating and making a video go to the
// delegate; upscaling opens the upscale screen over the host.
#pragma once

#include <QWidget>

class ProjectDelegate;
class ProjectsView;

class ProjectsViewHost : public QWidget {
    Q_OBJECT
public:
    explicit ProjectsViewHost(QWidget* parent = nullptr);
    ProjectDelegate* delegate = nullptr;

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    ProjectsView* projectsView() const { return view_; }

    // Asks the delegate to generate again from the last prompt (the pager's
    // Recreate sets it to the shown project's prompt first).
    void onRecreate();
    // Opens the package on a global queue; the rest runs on the main queue.
    // A package without a photo changes nothing (the editor's next save
    // would otherwise write over a damaged package).
    void onEditProject();
    void onCreateVideo();
    void onUpscale();

private:
    ProjectsView* view_ = nullptr;
};
