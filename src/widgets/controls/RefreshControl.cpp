// See RefreshControl.h.
#include "widgets/controls/RefreshControl.h"

#include "platform/dispatch/Dispatch.h"
#include "widgets/feedback/helpers/ActivityIndicatorView.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// The viewport margins of a scroll area are for its subclasses to set; the
// control borrows them to open a row above the content of any scroll area.
struct ViewportMargins : QAbstractScrollArea {
    // The margin functions are protected. Naming them through a derived struct passes the access
    // check, and the cast yields a pointer to a base member that works on any scroll area; no
    // ViewportMargins object is ever created.
    static QMargins get(const QAbstractScrollArea* area)
    {
        return (area->*static_cast<QMargins (QAbstractScrollArea::*)() const>(&ViewportMargins::viewportMargins))();
    }
    static void set(QAbstractScrollArea* area, const QMargins& margins)
    {
        (area->*static_cast<void (QAbstractScrollArea::*)(const QMargins&)>(&ViewportMargins::setViewportMargins))(
            margins);
    }
};

constexpr double angleUnitsPerNotch = 120;

} // namespace

RefreshControl::RefreshControl(QAbstractScrollArea* scrollArea) : QWidget(nullptr)
{
    setObjectName(QStringLiteral("RefreshControl"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_ = new feedback_detail::ActivityIndicatorView(feedback_detail::ActivityIndicatorView::Style::medium, this);
    spinner_->setColor(Qt::white);
    hide();
    setScrollArea(scrollArea);
}

// A control deleted while refreshing leaves the margin in place: by then its
// scroll area may itself be half destroyed (the control is its child).
RefreshControl::~RefreshControl() = default;

void RefreshControl::setScrollArea(QAbstractScrollArea* scrollArea)
{
    if (area_ == scrollArea)
        return;
    if (area_) {
        // The row has to go while area_ still names the old area, so that this area gets its own
        // margins back.
        showRow(false);
        area_->removeEventFilter(this);
        area_->viewport()->removeEventFilter(this);
    }
    dropPull();
    area_ = scrollArea;
    setParent(scrollArea);
    hide();
    if (!area_)
        return;
    area_->installEventFilter(this);
    area_->viewport()->installEventFilter(this);
    // A refresh under way carries over to the new area, whose margins are saved in turn.
    if (refreshing_)
        showRow(true);
}

QColor RefreshControl::tintColor() const { return spinner_->color(); }

void RefreshControl::setTintColor(const QColor& color) { spinner_->setColor(color); }

void RefreshControl::beginRefreshing()
{
    if (refreshing_)
        return;
    refreshing_ = true;
    dropPull();
    showRow(true);
}

void RefreshControl::endRefreshing()
{
    if (!refreshing_)
        return;
    refreshing_ = false;
    showRow(false);
}

void RefreshControl::startFromUser()
{
    if (refreshing_)
        return;
    // The refreshing state is set before the signal goes out, so a handler that calls
    // endRefreshing() at once really ends the refresh.
    beginRefreshing();
    emit valueChanged();
}

bool RefreshControl::contentAtTop() const
{
    const QScrollBar* bar = area_->verticalScrollBar();
    return bar->value() <= bar->minimum();
}

void RefreshControl::dropPull()
{
    pull_ = 0;
    // A new generation makes any pause timer still pending do nothing when it fires.
    ++pullGeneration_;
}

// The result goes back through eventFilter(): true keeps the event from the scroll area, false
// lets it scroll as usual.
bool RefreshControl::handleWheel(QWheelEvent* event)
{
    switch (event->phase()) {
    case Qt::ScrollBegin:
    case Qt::ScrollEnd:
        dropPull();
        return false;
    case Qt::ScrollMomentum:
        return false;
    case Qt::NoScrollPhase:
    case Qt::ScrollUpdate:
        break;
    }
    const bool pixels = !event->pixelDelta().isNull();
    const QPointF delta = pixels ? QPointF(event->pixelDelta())
                                 : QPointF(event->angleDelta()) * (pointsPerNotch / angleUnitsPerNotch);
    // A mostly horizontal turn is passed on without dropping the pull gathered so far.
    if (delta.y() == 0 || std::abs(delta.x()) > std::abs(delta.y()))
        return false;
    // The filter runs before the area scrolls, so the turn that brings the content to its top
    // still finds it below the top and adds nothing to the pull.
    if (delta.y() < 0 || refreshing_ || !contentAtTop()) {
        dropPull();
        return false;
    }
    // One notch of 120 units adds 120 * (30 / 120) = 30, so a second one in time reaches 60 and
    // starts the refresh.
    pull_ += delta.y();
    const quint64 generation = ++pullGeneration_;
    if (pull_ >= pullThreshold) {
        dropPull();
        startFromUser();
        return true;
    }
    // Events without a phase have no end of gesture to drop the pull, so a timer does it. If
    // another turn raises the generation from 7 to 8, the timer holding 7 leaves the pull alone.
    if (event->phase() == Qt::NoScrollPhase) {
        QPointer<RefreshControl> self(this);
        platform::Dispatch::mainAfter(pullPause, [self, generation] {
            if (self && self->pullGeneration_ == generation)
                self->pull_ = 0;
        });
    }
    return true;
}

bool RefreshControl::eventFilter(QObject* watched, QEvent* event)
{
    if (!area_ || (watched != area_ && watched != area_->viewport()))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel:
        return handleWheel(static_cast<QWheelEvent*>(event));
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F5 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            break;
        // Taking the override keeps a window shortcut on F5 from getting it.
        event->accept();
        // Both events can arrive for one key press; only the KeyPress starts the refresh.
        if (event->type() == QEvent::KeyPress)
            startFromUser();
        return true;
    }
    case QEvent::Resize:
    case QEvent::Move:
        // The row is placed by hand, so it has to follow each move or resize of the viewport.
        if (watched == area_->viewport() && rowShown_)
            placeRow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void RefreshControl::showRow(bool show)
{
    // A repeated show must stop here, or the margins already enlarged would be saved as the
    // original ones.
    if (!area_ || show == rowShown_)
        return;
    // Set before the margins change, because that change can resize the viewport and lead back
    // into eventFilter(), which tests this flag.
    rowShown_ = show;
    if (show) {
        savedMargins_ = ViewportMargins::get(area_);
        // A top margin of 10 becomes 60 while the row shows and returns to 10 afterwards.
        ViewportMargins::set(area_, savedMargins_ + QMargins(0, rowHeight, 0, 0));
        placeRow();
        QWidget::show();
        raise();
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
        hide();
        ViewportMargins::set(area_, savedMargins_);
    }
}

void RefreshControl::placeRow()
{
    const QRect viewport = area_->viewport()->geometry();
    setGeometry(viewport.x(), viewport.y() - rowHeight, viewport.width(), rowHeight);
}

void RefreshControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = spinner_->sizeHint();
    spinner_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}
