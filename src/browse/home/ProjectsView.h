// The projects browser of the PROJECTS tab: a black screen with a title bar
// (the folder button copies the projects folder's path, the mode button
// switches between two grid densities) over a scrolling painted grid of the
// library's projects, newest first. A tap opens the project in the detail
// pager 0.1 s later; a tile's context menu copies the project's prompt or
// deletes the project after a confirmation. The browser owns its project
// list store and refreshes it 0.2 s after each time it comes on screen and
// 0.2 s after the video job model reports a finished job; while a job runs a
// busy tile stands above the grid.
#pragma once

#include "browse/home/ProjectDetailView2.h"
#include "browse/home/ProjectsGridLayout.h"
#include "storage/DocumentStore.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class BusyThumbnail;
class ModelManager;
class ProjectsGrid;
class QLabel;
class QVBoxLayout;
class QMenu;
class QScrollArea;
class QToolButton;

class ProjectsView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    ProjectsView(Action onRecreate, Action onEditProject, Action onCreateVideo, Action onUpscale,
                 ModelManager& model, QWidget* parent = nullptr);
    ~ProjectsView() override;

    // Handed unchanged to the detail pager; the browser calls none of them.
    Action onRecreate, onEditProject, onCreateVideo, onUpscale;

    // The current video job, observed.
    QPointer<ModelManager> model;
    DocumentStore store;
    ProjectsViewMode projectsViewMode = ProjectsViewMode::grid2;
    QString viewModeIcon = QStringLiteral("square.grid.2x2");
    // The row whose deletion waits for confirmation.
    DocumentRow selectedProject;
    bool showingAlert = false;
    bool showMessage = false;
    QString projectsPath;
    bool isShowingProject = false;

    // The mode button: grid2 and grid3 swap; list stays.
    void toggleViewMode();
    // The folder button: the Documents path to the pasteboard, then a message.
    void copyProjectsPath();
    // A tap on a tile: the pager shows the row 0.1 s later.
    void openProject(const DocumentRow& row);
    void setShowingProject(bool showing);

    // The tile's context menu ("Copy Prompt", the red "Delete"); the caller
    // shows it. Owned by the view.
    QMenu* tileMenu(const DocumentRow& row);
    // Puts the project's prompt on the pasteboard once its package has been
    // read (on a global queue); the pasteboard stays as it was when the
    // package has no readable image properties.
    void copyPrompt(const DocumentRow& row);
    // Asks "Delete Project?"; Delete removes the package from the library and
    // the row from the store.
    void askToDelete(const DocumentRow& row);

    ProjectsGrid* grid() const { return grid_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QToolButton* folderButton() const { return folderButton_; }
    QToolButton* modeButton() const { return modeButton_; }
    bool isTablet() const { return tablet_; }
    // The detail pager while it is shown.
    ProjectDetailView2* pager() const { return pager_; }
    // The busy tile; null while no video job runs.
    BusyThumbnail* busyThumbnail() const { return busy_; }

signals:
    void isShowingProjectChanged(bool showing);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTitleBar();
    void layoutTitleBar();
    // Shows, updates or removes the busy tile and answers a change of the
    // job's completion flag.
    void modelChanged();

    bool tablet_;
    ProjectsGrid* grid_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* titleBar_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* folderButton_ = nullptr;
    QToolButton* modeButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QVBoxLayout* stack_ = nullptr;
    BusyThumbnail* busy_ = nullptr;
    bool lastComplete_ = false;
    QPointer<ProjectDetailView2> pager_;
};
