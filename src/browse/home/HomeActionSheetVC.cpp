/*
 * Runs the sheet's panel: its entry from the bottom edge, dragging, and closing. The active flags
 * and constants of three positions describe where the panel should be, and the geometry functions
 * turn them into a target frame. Changing them moves nothing by itself; either layoutIfNeeded()
 * jumps to the target or animateLayout() glides there. Mouse events on the panel and header arrive
 * through an event filter and become pan steps, while a left press elsewhere closes the sheet.
 */
#include "browse/home/HomeActionSheetVC.h"

#include "browse/home/HomeActionSheetView.h"
#include "platform/log/Log.h"
#include "platform/ui/Presenter.h"
#include "widgets/feedback/helpers/DispatchTween.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Blends each coordinate on its own; f = 0 gives the first rectangle and f = 1 the second.
QRectF mix(const QRectF& from, const QRectF& to, double f)
{
    auto lerp = [f](double a, double b) { return a + (b - a) * f; };
    return QRectF(lerp(from.x(), to.x()), lerp(from.y(), to.y()), lerp(from.width(), to.width()),
                  lerp(from.height(), to.height()));
}

} // namespace

HomeActionSheetVC::HomeActionSheetVC(QWidget* parent)
    : QWidget(parent), tween_(std::make_unique<feedback_anim::DispatchTween>())
{
    setObjectName(QStringLiteral("HomeAlertActionSheetVC"));
}

HomeActionSheetVC::~HomeActionSheetVC()
{
    platform::debugLog(QStringLiteral("HomeActionSheetVC(0x%1) deallocated").arg(quintptr(this), 0, 16));
}

// Must run after the outlets and the sheet's sizes are set, as it reads them all.
void HomeActionSheetVC::viewDidLoad()
{
    loaded_ = true;
    restingHeaderHeight_ = homeActionSheetHeaderViewHeight.constant;
    if (homeActionSheetView) {
        homeActionSheetView->installEventFilter(this);
        homeActionSheetView->setParent(this);
    }
    if (homeActionSheetHeaderView)
        homeActionSheetHeaderView->installEventFilter(this);
    if (dismissHomeActionSheetButton)
        connect(dismissHomeActionSheetButton, &QAbstractButton::clicked, this,
                &HomeActionSheetVC::dismissHomeAlertActionSheet);
    // With neither position active the panel is placed below the bottom edge, which is where its
    // entry starts.
    alertIsDisplayed.isActive = false;
    alertIsFullHeight.isActive = false;
    layoutIfNeeded();
}

void HomeActionSheetVC::viewDidLayoutSubviews()
{
    // The entry runs once, even if the sheet is hidden and shown again.
    if (didAnimate)
        return;
    didAnimate = true;
    alertIsDisplayed.isActive = true;
    animateLayout(false);
    platform::debugLog(QStringLiteral("did layout subviews"));
}

void HomeActionSheetVC::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    sheetLayout.view = QSizeF(size());
    // The panel is put at its place for the real view size before the entry begins, because the
    // animation starts from the panel's current geometry. A running movement is left alone.
    if (!tween_->isRunning())
        layoutIfNeeded();
    viewDidLayoutSubviews();
}

void HomeActionSheetVC::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sheetLayout.view = QSizeF(size());
    // During a movement no jump is needed, since its next frame reads the new view size itself.
    if (!tween_->isRunning())
        layoutIfNeeded();
}

void HomeActionSheetVC::paintEvent(QPaintEvent*)
{
    // The sheet dims what lies behind it.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

home_sheet::Position HomeActionSheetVC::activePosition() const
{
    if (alertIsFullHeight.isActive)
        return home_sheet::Position::fullHeight;
    if (alertIsDisplayed.isActive)
        return home_sheet::Position::displayed;
    // Hidden is the fallback, so its own flag is not consulted; clearing the other two is enough
    // to send the panel down.
    return home_sheet::Position::hidden;
}

QRectF HomeActionSheetVC::panelTargetFrame() const
{
    const home_sheet::Position position = activePosition();
    const double constant = position == home_sheet::Position::fullHeight  ? alertIsFullHeight.constant
                            : position == home_sheet::Position::displayed ? alertIsDisplayed.constant
                                                                          : alertIsHidden.constant;
    return home_sheet::panelFrame(position, constant, sheetLayout);
}

QRectF HomeActionSheetVC::panelFrame() const
{
    // This is where the panel is now, in whole pixels, which differs from the target while it is
    // moving.
    return homeActionSheetView ? QRectF(homeActionSheetView->geometry()) : QRectF();
}

void HomeActionSheetVC::placePanel(const QRectF& frame, double headerHeight)
{
    if (homeActionSheetHeaderView)
        homeActionSheetHeaderView->setFixedHeight(int(std::round(headerHeight)));
    if (homeActionSheetView) {
        homeActionSheetView->setGeometry(frame.toRect());
        homeActionSheetView->raise();
    }
}

void HomeActionSheetVC::layoutIfNeeded()
{
    placePanel(panelTargetFrame(), homeActionSheetHeaderViewHeight.constant);
}

void HomeActionSheetVC::moveToHidden()
{
    // The constants are cleared so that the offset of an earlier drag does not shift the new
    // position.
    alertIsDisplayed.constant = 0;
    alertIsFullHeight.constant = 0;
    alertIsDisplayed.isActive = false;
    alertIsFullHeight.isActive = false;
    alertIsHidden.isActive = true;
}

void HomeActionSheetVC::moveToDisplayed()
{
    alertIsDisplayed.constant = 0;
    alertIsFullHeight.constant = 0;
    alertIsDisplayed.isActive = true;
    alertIsFullHeight.isActive = false;
    alertIsHidden.isActive = false;
}

void HomeActionSheetVC::moveToFullHeight()
{
    alertIsFullHeight.constant = 0;
    alertIsFullHeight.isActive = true;
    alertIsDisplayed.isActive = false;
    alertIsHidden.isActive = false;
}

// Moves the panel and header from where they are to the target, so the wanted position must be
// made active first. With collapse the header shrinks to nothing on the way.
void HomeActionSheetVC::animateLayout(bool collapse, std::function<void()> completion)
{
    if (collapse)
        homeActionSheetHeaderViewHeight.constant = 0;
    // Starting from the present geometry lets a movement take over from a drag or an unfinished
    // movement without a jump.
    const QRectF from = panelFrame();
    const double fromHeader = homeActionSheetHeaderView ? homeActionSheetHeaderView->height() : 0.0;
    QPointer<HomeActionSheetVC> self(this);
    tween_->start(
        animationDuration,
        [self, from, fromHeader](double t) {
            if (!self)
                return;
            // The target is taken at each frame: the view may be resized
            // while the panel moves.
            const QRectF to = self->panelTargetFrame();
            const double toHeader = self->homeActionSheetHeaderViewHeight.constant;
            // The easing is slow at both ends: a quarter of the way through, f is 0.125, so a
            // panel rising from 800 to 552 is at 769.
            const double f = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
            self->placePanel(mix(from, to, f), fromHeader + (toHeader - fromHeader) * f);
        },
        [completion = std::move(completion)](bool) {
            // The completion runs whatever flag the tween reports, and it may be empty.
            if (completion)
                completion();
        });
}

void HomeActionSheetVC::hideSheet(std::function<void()> then)
{
    // Only the first call counts. Later ones, from another press or row, are dropped together with
    // their follow-up, so the sheet is not dismissed twice.
    if (dismissing_)
        return;
    dismissing_ = true;
    moveToHidden();
    QPointer<HomeActionSheetVC> self(this);
    // The sheet is dismissed only after the panel has slid away, and the follow-up is handed to
    // the presenter with that dismissal. The weak pointer covers a sheet destroyed during the
    // slide.
    animateLayout(true, [self, then = std::move(then)] {
        if (self)
            platform::ui::Presenter::dismiss(self, true, then);
    });
}

void HomeActionSheetVC::dismissHomeAlertActionSheet()
{
    platform::debugLog(QStringLiteral("dismiss vc"));
    hideSheet();
}

// The translation is the whole distance since the press, positive downwards, so each change
// replaces the constant instead of adding to it.
void HomeActionSheetVC::didPanAction(PanState state, double translation)
{
    const double panelHeight = panelFrame().height();
    const double available = sheetLayout.availableHeight();
    switch (state) {
    case PanState::changed:
        if (home_sheet::dragChangeApplies(available, panelHeight, translation)) {
            platform::debugLog(QStringLiteral("~ actionSheetHeight: ") + QString::number(panelHeight));
            // At full height the constant moves the top edge down, so it takes the translation as
            // it is. In the displayed position it is added to the height, hence the minus: 40 down
            // turns 248 into 208.
            if (alertIsFullHeight.isActive)
                alertIsFullHeight.constant = translation;
            else
                alertIsDisplayed.constant = -translation;
            // A running movement picks up the changed constant at its next frame, so placing the
            // panel here as well would make it jump.
            if (!tween_->isRunning())
                layoutIfNeeded();
        } else {
            platform::debugLog(QStringLiteral("max dragging reached"));
        }
        break;
    case PanState::ended:
        platform::debugLog(QStringLiteral("pan ended"));
        // The panel's height at release decides alone; the speed and direction of the drag play no
        // part.
        switch (home_sheet::releasedPosition(available, panelHeight)) {
        case home_sheet::Position::hidden:
            platform::debugLog(QStringLiteral("hide action"));
            hideSheet();
            break;
        case home_sheet::Position::displayed:
            platform::debugLog(QStringLiteral("else go back to original"));
            moveToDisplayed();
            animateLayout(false);
            break;
        case home_sheet::Position::fullHeight:
            moveToFullHeight();
            animateLayout(false);
            break;
        }
        break;
    // Nothing has to be prepared at the start, because the event filter keeps the drag's origin.
    case PanState::began:
    case PanState::cancelled:
        break;
    }
}

void HomeActionSheetVC::mousePressEvent(QMouseEvent* event)
{
    // Presses on the panel and its header are taken by the drag; anything
    // else that reaches the controller lies outside the panel.
    event->accept();
    // Other buttons are accepted too, so they neither close the sheet nor pass on to a parent.
    if (event->button() == Qt::LeftButton)
        hideSheet();
}

bool HomeActionSheetVC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != homeActionSheetView.data() && watched != homeActionSheetHeaderView.data())
        return QWidget::eventFilter(watched, event);
    // Returning true ends the event here; a left press on the panel would otherwise travel up to
    // mousePressEvent() and close the sheet.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        dragging_ = true;
        moved_ = false;
        // Global coordinates are needed because the panel moves under the pointer, which would
        // shift positions measured within it.
        dragStartY_ = mouse->globalPosition().y();
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The drag begins with the first move, so a plain press and release sends no pan steps at
        // all.
        if (!moved_) {
            moved_ = true;
            didPanAction(PanState::began, 0);
        }
        didPanAction(PanState::changed, mouse->globalPosition().y() - dragStartY_);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!dragging_)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        dragging_ = false;
        // A click on the panel is no drag.
        if (moved_)
            didPanAction(PanState::ended, mouse->globalPosition().y() - dragStartY_);
        moved_ = false;
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
