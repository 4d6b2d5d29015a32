// The three sidebars the editor shows in the split view's primary column: the
// element library, the adjustments and the lens blur. For now the library
// shows its title and the state it was given; the adjustments and lens-blur
// sidebars have their own files.
#pragma once

#include "editor/MainViewState.h"
#include "editor/panels/AdjustmentsViewHostViewController.h"
#include "editor/panels/ElementsViewDelegate.h"
#include "editor/panels/LensBlurViewHostViewController.h"

#include <QWidget>

class QLabel;

class SidebarPanel : public QWidget {
    Q_OBJECT
public:
    SidebarPanel(const QString& title, QWidget* parent = nullptr);

    // Where the panel reports a chosen element or picture; not owned.
    ElementsViewDelegate* delegate = nullptr;

protected:
    QLabel* titleLabel_ = nullptr;
    QLabel* detailLabel_ = nullptr;
};

class ElementsViewController : public SidebarPanel {
    Q_OBJECT
public:
    explicit ElementsViewController(QWidget* parent = nullptr);

    GroupType groupType = GroupType::skies;
    MainViewState viewState = MainViewState::sceneMode;
    // False while the library is presented as a sheet instead of in the sidebar.
    bool sideBarMode = true;

    // Reloads the library for the current group and state.
    void reloadElements();
    int reloadCount() const { return reloadCount_; }

private:
    int reloadCount_ = 0;
};
