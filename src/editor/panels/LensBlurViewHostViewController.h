// The editor's lens-blur sidebar: the lens-blur view filling the host, which
// the split view shows in its sidebar column in the lens-blur state.
#pragma once

#include "editor/panels/ElementsViewDelegate.h"

#include <QWidget>

class LensBlurView;

class LensBlurViewHostViewController : public QWidget {
    Q_OBJECT
public:
    explicit LensBlurViewHostViewController(QWidget* parent = nullptr);

    // Set by the editor to itself; the panel does not call it. Not owned.
    ElementsViewDelegate* delegate = nullptr;

    LensBlurView* lensBlurView() const { return view_; }

private:
    LensBlurView* view_ = nullptr;
};
