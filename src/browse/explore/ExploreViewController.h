// The explore module's plain view controller: a screen with nothing of its
// own, for a layout that wants one to hold the explore views.
#pragma once

#include <QWidget>

class ExploreViewController : public QWidget {
    Q_OBJECT
public:
    explicit ExploreViewController(QWidget* parent = nullptr);
};
