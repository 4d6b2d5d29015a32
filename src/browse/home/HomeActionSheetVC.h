// The home screen's bottom sheet of further options: a panel that slides up
// from the bottom over the presenting screen. It is dragged with the mouse
// between its displayed and full-height positions, and closes when dragged
// low enough, when the user clicks outside the panel, or with its close
// button. The sheet's scene (panel, header, close button, rows) is built by
// `HomeActionSheet::instantiateViewController`; this controller manages only
// the positions, the drag and the dismissal.
//
// Each position is a switch with an offset (`LayoutConstraint`); the panel's
// frame follows from them through `home_sheet::panelFrame`. Moves take 0.3 s
// on a tween driven by the dispatch clock.
#pragma once

#include "browse/home/HomeActionSheetGeometry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class HomeActionSheetView;
class QAbstractButton;

namespace feedback_anim {
class DispatchTween;
}

struct LayoutConstraint {
    bool isActive = false;
    double constant = 0;
};

class HomeActionSheetVC : public QWidget {
    Q_OBJECT
public:
    explicit HomeActionSheetVC(QWidget* parent = nullptr);
    ~HomeActionSheetVC() override;

    static constexpr double animationDuration = 0.3;

    // Outlets, connected by the scene.
    QPointer<HomeActionSheetView> homeActionSheetView;
    QPointer<QAbstractButton> dismissHomeActionSheetButton;
    QPointer<QWidget> homeActionSheetHeaderView;
    // As the scene makes them: every position active, offsets 0.
    LayoutConstraint alertIsHidden{true, 0};
    LayoutConstraint alertIsDisplayed{true, 0};
    LayoutConstraint alertIsFullHeight{true, 0};
    LayoutConstraint homeActionSheetHeaderViewHeight{true, 0};
    // The panel's layout apart from the positions (set by the scene).
    home_sheet::Layout sheetLayout;
    bool didAnimate = false;

    // Runs once the scene is complete: leaves only the hidden position active.
    void viewDidLoad();
    // The first call slides the panel into its displayed position.
    void viewDidLayoutSubviews();

    void moveToHidden();
    void moveToDisplayed();
    void moveToFullHeight();
    // Moves the panel (and, with `collapse`, the header to height 0) to where
    // the positions now put it, over 0.3 s; `completion` runs at the end.
    void animateLayout(bool collapse, std::function<void()> completion = {});
    // Puts the panel where the positions put it, at once.
    void layoutIfNeeded();
    // Hidden position, header collapsed, then the sheet is dismissed;
    // `then` runs once it is gone.
    void hideSheet(std::function<void()> then = {});
    void dismissHomeAlertActionSheet();

    // The drag on the panel; `translation` is the vertical distance from
    // where the drag began, positive downwards.
    enum class PanState { began, changed, ended, cancelled };
    void didPanAction(PanState state, double translation);

    home_sheet::Position activePosition() const;
    QRectF panelTargetFrame() const;
    // The panel's frame as it stands now.
    QRectF panelFrame() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePanel(const QRectF& frame, double headerHeight);

    std::unique_ptr<feedback_anim::DispatchTween> tween_;
    double restingHeaderHeight_ = 0;
    bool loaded_ = false;
    bool dragging_ = false;
    // The pointer has moved since the press: a drag rather than a click.
    bool moved_ = false;
    double dragStartY_ = 0;
    bool dismissing_ = false;
};
