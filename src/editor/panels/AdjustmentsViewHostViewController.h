// The editor's adjustments sidebar: the adjustments view filling the host,
// which the split view shows in its sidebar column.
#pragma once

#include "editor/panels/ElementsViewDelegate.h"

#include <QWidget>

class AdjustmentsView;

class AdjustmentsViewHostViewController : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentsViewHostViewController(QWidget* parent = nullptr);

    // Set by the editor to itself; the panel does not call it. Not owned.
    ElementsViewDelegate* delegate = nullptr;

    AdjustmentsView* adjustmentsView() const { return view_; }

private:
    AdjustmentsView* view_ = nullptr;
};
