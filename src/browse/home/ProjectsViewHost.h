// The host of the projects browser, the tab bar's second tab. This first form
// shows the library's projects, newest first, and a close button.
#pragma once

#include "ai/image/StandInScreen.h"

class ProjectDelegate;
class QListWidget;

class ProjectsViewHost : public StandInScreen {
    Q_OBJECT
public:
    explicit ProjectsViewHost(QWidget* parent = nullptr);
    ProjectDelegate* delegate = nullptr;

    QListWidget* list = nullptr;
    void reload();

protected:
    void showEvent(QShowEvent* event) override;
};
