#include "widgets/feedback/toasts/PassthroughView.h"
#include "widgets/feedback/toasts/PassthroughWindow.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>

namespace {

// The usual hit test: the deepest visible child under `point` (in `widget`'s
// coordinates), asking passthrough views for their own answer; the widget
// itself when no child takes the point; none when the point is outside.
QWidget* normalHitTest(const QWidget* widget, const QPoint& point)
{
    if (!widget->rect().contains(point))
        return nullptr;
    const QObjectList& children = widget->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (!child || child->isWindow() || child->isHidden() || child->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        const QPoint inChild = point - child->pos();
        QWidget* hit = nullptr;
        if (auto* passthrough = dynamic_cast<PassthroughView*>(child))
            hit = passthrough->hitTest(inChild);
        else
            hit = normalHitTest(child, inChild);
        if (hit)
            return hit;
    }
    return const_cast<QWidget*>(widget);
}

// Region of `widget` (in `top`'s coordinates) that clicks can reach: the
// first non-passthrough widgets below chains of passthrough views.
void collectHitRegion(const QWidget* widget, const QWidget* top, QRegion& region)
{
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden() || child->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        if (dynamic_cast<PassthroughView*>(child))
            collectHitRegion(child, top, region);
        else
            region += QRect(child->mapTo(top, QPoint(0, 0)), child->size());
    }
}

double effectiveOpacity(const QWidget* widget)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

} // namespace

PassthroughView::PassthroughView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QWidget* PassthroughView::hitTest(const QPoint& point) const
{
    QWidget* hit = normalHitTest(this, point);
    return hit == this ? nullptr : hit;
}

// Paints the soft shadow of every widget in the overlay marked with the
// property "dropShadow", underneath the overlay so the click mask never clips it.
class PassthroughWindow::ShadowLayer : public QWidget {
public:
    ShadowLayer(PassthroughWindow* overlay, QWidget* parent) : QWidget(parent), overlay_(overlay)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!overlay_ || !overlay_->isVisible())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QList<QWidget*> widgets = overlay_->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            if (!w->property("dropShadow").toBool() || !w->isVisible())
                continue;
            const QRectF rect(w->mapTo(parentWidget(), QPoint(0, 0)), QSizeF(w->size()));
            const double opacity = 0.15 * effectiveOpacity(w);
            // A Gaussian of radius 25 approximated by stacked, widening pills.
            constexpr int rings = 12;
            constexpr double radius = 25.0;
            for (int i = rings; i >= 1; --i) {
                const double grow = radius * i / rings;
                const QRectF ring = rect.adjusted(-grow, -grow, grow, grow);
                const double corner = std::min(ring.width(), ring.height()) / 2;
                p.setBrush(QColor::fromRgbF(0, 0, 0, opacity * 2.0 / rings));
                p.drawRoundedRect(ring, corner, corner);
            }
        }
    }

private:
    QPointer<PassthroughWindow> overlay_;
};

PassthroughWindow::PassthroughWindow(QWidget* hitTestView_) : hitTestView(hitTestView_)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

PassthroughWindow::~PassthroughWindow() { delete shadow_; }

QWidget* PassthroughWindow::hitTest(const QPoint& point) const
{
    QWidget* result = normalHitTest(this, point);
    if (!result)
        return nullptr;
    if (!hitTestView)
        return result;
    if (result == hitTestView || result->isAncestorOf(hitTestView))
        return result == hitTestView ? result : nullptr;
    return result;
}

QRegion PassthroughWindow::hitRegion() const
{
    QRegion region;
    collectHitRegion(this, this, region);
    return region & QRegion(rect());
}

void PassthroughWindow::refreshHitRegion()
{
    const QRegion region = hitRegion();
    // An empty mask would mean "no mask": with nothing to reach, let every click through.
    setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
    if (!region.isEmpty())
        setMask(region);
    if (!isWindow() && parentWidget()) {
        if (!shadow_)
            shadow_ = new ShadowLayer(this, parentWidget());
        shadow_->setGeometry(geometry());
        shadow_->stackUnder(this);
        shadow_->setVisible(isVisible());
        shadow_->update();
    }
}

void PassthroughWindow::resizeEvent(QResizeEvent*) { refreshHitRegion(); }
void PassthroughWindow::moveEvent(QMoveEvent*) { refreshHitRegion(); }
void PassthroughWindow::showEvent(QShowEvent*) { refreshHitRegion(); }

void PassthroughWindow::hideEvent(QHideEvent*)
{
    if (shadow_)
        shadow_->hide();
}
