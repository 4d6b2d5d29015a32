// See CanvasView.h.
#include "canvas/view/CanvasView.h"

#include "canvas/view/CompositingEffect.h"
#include "canvas/view/CompositingFilterStrings.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// The root of the subtree a snapshot is drawing through the scene; views
// outside it draw nothing during that pass. Canvas drawing happens on the
// main thread only.
const CanvasView* gSnapshotRoot = nullptr;

// Above any subview's z value.
constexpr double kBorderZ = 1e9;

} // namespace

// The layer border, drawn over the view's content and subviews.
class CanvasBorderItem : public QGraphicsItem {
public:
    explicit CanvasBorderItem(CanvasView* view) : QGraphicsItem(view), view_(view)
    {
        setZValue(kBorderZ);
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
    }

    void boundsWillChange() { prepareGeometryChange(); }

    QRectF boundingRect() const override { return view_->bounds(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const double width = view_->borderWidth();
        if (width <= 0 || !view_->drawsInCurrentPass())
            return;
        // The band between the bounds and the bounds inset by the width.
        const QRectF outer = view_->bounds();
        QPainterPath band;
        band.setFillRule(Qt::OddEvenFill);
        band.addRect(outer);
        band.addRect(outer.adjusted(width, width, -width, -width));
        painter->fillPath(band, view_->borderColor());
    }

private:
    CanvasView* view_;
};

CanvasView::CanvasView(QGraphicsItem* parent) : QGraphicsObject(parent)
{
    compositingFilter_ = compositing::rawValue(CompositingFilterStrings::normalBlendMode);
    // Views take no press unless a subclass asks for it; a press on the
    // canvas then reaches the canvas host.
    setAcceptedMouseButtons(Qt::NoButton);
    updateItemTransform();
}

CanvasView::CanvasView(const QRectF& frame, QGraphicsItem* parent) : CanvasView(parent)
{
    setFrame(frame);
}

CanvasView::~CanvasView() = default;

// ---- geometry --------------------------------------------------------------

void CanvasView::updateItemTransform()
{
    const QPointF boundsCenter = bounds_.center();
    setPos(center_);
    QGraphicsItem::setTransform(QTransform::fromTranslate(-boundsCenter.x(), -boundsCenter.y()) * transform_);
}

QTransform CanvasView::toSuperviewTransform() const
{
    return QGraphicsItem::transform() * QTransform::fromTranslate(pos().x(), pos().y());
}

void CanvasView::setCenter(const QPointF& center)
{
    if (center == center_)
        return;
    center_ = center;
    setPos(center_);
}

void CanvasView::setBounds(const QRectF& bounds)
{
    if (bounds == bounds_)
        return;
    const QSizeF oldSize = bounds_.size();
    const QPointF oldOrigin = bounds_.topLeft();
    prepareGeometryChange();
    if (borderItem_)
        borderItem_->boundsWillChange();
    bounds_ = bounds;
    updateItemTransform();
    if (autoresizesSubviews_ && oldSize != bounds_.size()) {
        // Margins are measured from the bounds' top left.
        for (CanvasView* child : subviews()) {
            const AutoresizingMask mask = child->autoresizingMask();
            if (mask == AutoresizingMask())
                continue;
            const QRectF oldFrame = child->frame();
            const QRectF resized = autoresizing::resizedFrame(oldFrame.translated(-oldOrigin), oldSize,
                                                              bounds_.size(), mask)
                                       .translated(bounds_.topLeft());
            if (child->transform().isIdentity()) {
                child->setFrame(resized);
            } else {
                // A transformed child keeps its transform; its bounds scale
                // with its frame.
                QSizeF size = child->bounds().size();
                if (oldFrame.width() > 0)
                    size.setWidth(size.width() * resized.width() / oldFrame.width());
                if (oldFrame.height() > 0)
                    size.setHeight(size.height() * resized.height() / oldFrame.height());
                child->setCenter(resized.center());
                child->setBounds(QRectF(child->bounds().topLeft(), size));
            }
        }
    }
    update();
}

void CanvasView::setTransform(const QTransform& transform)
{
    if (transform == transform_)
        return;
    transform_ = transform;
    updateItemTransform();
}

QRectF CanvasView::frame() const
{
    return toSuperviewTransform().mapRect(bounds_);
}

void CanvasView::setFrame(const QRectF& frame)
{
    setCenter(frame.center());
    setBounds(QRectF(bounds_.topLeft(), frame.size()));
}

// ---- appearance -------------------------------------------------------------

void CanvasView::setBackgroundColor(const QColor& colour)
{
    if (colour == backgroundColor_)
        return;
    backgroundColor_ = colour;
    update();
}

bool CanvasView::clipsToBounds() const
{
    return flags().testFlag(QGraphicsItem::ItemClipsChildrenToShape);
}

void CanvasView::setClipsToBounds(bool clips)
{
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, clips);
}

// Lies over every subview of its view (the highest stacking value among
// them) and draws on screen the chrome inside them once more, so chrome
// shows over the layers stacked above its own.
class CanvasChromeItem : public QGraphicsItem {
public:
    explicit CanvasChromeItem(CanvasView* owner) : QGraphicsItem(owner), owner_(owner)
    {
        setZValue(std::numeric_limits<qreal>::max());
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
    }

    // Chrome may stand well past the view: the item covers any area a
    // repaint may ask for, and draws only what chrome there is.
    QRectF boundingRect() const override { return QRectF(-1e5, -1e5, 2e5, 2e5); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        if (!gSnapshotRoot)
            owner_->drawChrome(painter, this);
    }

private:
    CanvasView* owner_;
};

void CanvasView::drawChrome(QPainter* painter, const QGraphicsItem* onto)
{
    for (CanvasView* child : subviews()) {
        if (child->hidden_ || child->opacity() < 0.01)
            continue;
        if (!child->drawsPastScreenClip_) {
            child->drawChrome(painter, onto);
            continue;
        }
        // The chrome view and everything in it, as its own items draw it.
        const std::function<void(CanvasView*)> draw = [&](CanvasView* view) {
            if (view->hidden_ || view->opacity() < 0.01)
                return;
            painter->save();
            painter->setTransform(view->itemTransform(onto) * painter->transform());
            painter->setOpacity(view->effectiveOpacity());
            view->drawContent(painter);
            painter->restore();
            for (CanvasView* inner : view->subviews())
                draw(inner);
        };
        draw(child);
    }
}

CanvasView* CanvasView::chromeHitTest(const QPointF& point)
{
    const QList<CanvasView*> children = subviews();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        CanvasView* child = *it;
        if (child->hidden_ || child->alpha() < 0.01 || !child->userInteractionEnabled_)
            continue;
        bool invertible = false;
        const QTransform fromSuperview = child->toSuperviewTransform().inverted(&invertible);
        if (!invertible)
            continue;
        const QPointF inChild = fromSuperview.map(point);
        CanvasView* hit = child->drawsPastScreenClip_ ? child->hitTest(inChild) : child->chromeHitTest(inChild);
        if (hit)
            return hit;
    }
    return nullptr;
}

void CanvasView::setClipsSubviewsOnScreen(bool clips)
{
    if (clips == clipsSubviewsOnScreen_)
        return;
    clipsSubviewsOnScreen_ = clips;
    if (clips && !chromeItem_)
        chromeItem_ = new CanvasChromeItem(this);
    if (chromeItem_)
        chromeItem_->setVisible(clips);
    // The subviews' own items repaint the area they cover.
    for (QGraphicsItem* child : childItems())
        child->update();
    update();
}

void CanvasView::setDrawsPastScreenClip(bool past)
{
    if (past == drawsPastScreenClip_)
        return;
    drawsPastScreenClip_ = past;
    update();
}

void CanvasView::setBorderWidth(double width)
{
    width = std::max(0.0, width);
    if (width == borderWidth_)
        return;
    borderWidth_ = width;
    if (!borderItem_ && width > 0)
        borderItem_ = new CanvasBorderItem(this);
    if (borderItem_)
        borderItem_->update();
}

void CanvasView::setBorderColor(const QColor& colour)
{
    if (colour == borderColor_)
        return;
    borderColor_ = colour;
    if (borderItem_)
        borderItem_->update();
}

void CanvasView::setCompositingFilter(const QString& name)
{
    compositingFilter_ = name;
    const QPainter::CompositionMode mode = compositing::compositionMode(name);
    auto* effect = qobject_cast<CompositingEffect*>(graphicsEffect());
    if (mode == QPainter::CompositionMode_SourceOver) {
        if (effect)
            setGraphicsEffect(nullptr);
    } else if (effect) {
        effect->setMode(mode);
    } else {
        setGraphicsEffect(new CompositingEffect(mode));
    }
}

// ---- the view tree --------------------------------------------------------------

CanvasView* CanvasView::superview() const
{
    QGraphicsItem* parent = parentItem();
    return parent ? qobject_cast<CanvasView*>(parent->toGraphicsObject()) : nullptr;
}

QList<CanvasView*> CanvasView::subviews() const
{
    QList<CanvasView*> views;
    // Child items come sorted by stacking order, back to front.
    for (QGraphicsItem* child : childItems()) {
        if (auto* view = qobject_cast<CanvasView*>(child->toGraphicsObject()))
            views.append(view);
    }
    return views;
}

void CanvasView::restackSubviews(const QList<CanvasView*>& order)
{
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i]->setZValue(double(i));
}

void CanvasView::addSubview(CanvasView* view)
{
    insertSubview(view, INT_MAX);
}

void CanvasView::insertSubview(CanvasView* view, int index)
{
    if (!view || view == this || isDescendantOf(view))
        return;
    QList<CanvasView*> order = subviews();
    order.removeAll(view);
    index = std::clamp(index, 0, int(order.size()));
    order.insert(index, view);
    if (view->parentItem() != this)
        view->setParentItem(this);
    restackSubviews(order);
}

void CanvasView::insertSubviewBelow(CanvasView* view, CanvasView* sibling)
{
    if (!sibling || sibling->superview() != this || view == sibling) {
        addSubview(view);
        return;
    }
    QList<CanvasView*> order = subviews();
    order.removeAll(view);
    insertSubview(view, int(order.indexOf(sibling)));
}

void CanvasView::insertSubviewAbove(CanvasView* view, CanvasView* sibling)
{
    if (!sibling || sibling->superview() != this || view == sibling) {
        addSubview(view);
        return;
    }
    QList<CanvasView*> order = subviews();
    order.removeAll(view);
    insertSubview(view, int(order.indexOf(sibling)) + 1);
}

void CanvasView::sendSubviewToBack(CanvasView* view)
{
    if (view && view->superview() == this)
        insertSubview(view, 0);
}

void CanvasView::bringSubviewToFront(CanvasView* view)
{
    if (view && view->superview() == this)
        insertSubview(view, INT_MAX);
}

void CanvasView::exchangeSubview(int index1, int index2)
{
    QList<CanvasView*> order = subviews();
    if (index1 < 0 || index2 < 0 || index1 >= order.size() || index2 >= order.size() || index1 == index2)
        return;
    order.swapItemsAt(index1, index2);
    restackSubviews(order);
}

void CanvasView::removeFromSuperview()
{
    if (!parentItem())
        return;
    setParentItem(nullptr);
    if (QGraphicsScene* s = scene())
        s->removeItem(this);
}

bool CanvasView::isDescendantOf(const CanvasView* view) const
{
    if (!view)
        return false;
    for (const QGraphicsItem* item = this; item; item = item->parentItem()) {
        if (item == view)
            return true;
    }
    return false;
}

CanvasView* CanvasView::viewWithTag(int tag)
{
    if (tag_ == tag)
        return this;
    for (CanvasView* child : subviews()) {
        if (CanvasView* found = child->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

// ---- hit testing and conversion ---------------------------------------------------

bool CanvasView::pointInside(const QPointF& point) const
{
    // Half-open, as the bounds of a touch screen's views are.
    return point.x() >= bounds_.left() && point.x() < bounds_.right() && point.y() >= bounds_.top() &&
           point.y() < bounds_.bottom();
}

CanvasView* CanvasView::hitTest(const QPointF& point)
{
    if (hidden_ || alpha() < 0.01 || !userInteractionEnabled_)
        return nullptr;
    // Chrome shows over every subview here, so it takes presses first.
    if (clipsSubviewsOnScreen_)
        if (CanvasView* chrome = chromeHitTest(point))
            return chrome;
    if (!pointInside(point))
        return nullptr;
    const QList<CanvasView*> children = subviews();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        CanvasView* child = *it;
        bool invertible = false;
        const QTransform fromSuperview = child->toSuperviewTransform().inverted(&invertible);
        if (!invertible)
            continue;
        if (CanvasView* hit = child->hitTest(fromSuperview.map(point)))
            return hit;
    }
    return this;
}

QPointF CanvasView::convertPointTo(const QPointF& point, const CanvasView* view) const
{
    if (!view)
        return mapToScene(point);
    bool ok = false;
    const QTransform t = itemTransform(view, &ok);
    return ok ? t.map(point) : view->bounds().center();
}

QPointF CanvasView::convertPointFrom(const QPointF& point, const CanvasView* view) const
{
    if (view)
        return view->convertPointTo(point, this);
    bool ok = false;
    const QTransform fromScene = sceneTransform().inverted(&ok);
    return ok ? fromScene.map(point) : bounds_.center();
}

QRectF CanvasView::convertRectTo(const QRectF& rect, const CanvasView* view) const
{
    if (!view)
        return mapRectToScene(rect);
    bool ok = false;
    const QTransform t = itemTransform(view, &ok);
    return ok ? t.mapRect(rect) : QRectF(view->bounds().center(), QSizeF(0, 0));
}

QRectF CanvasView::convertRectFrom(const QRectF& rect, const CanvasView* view) const
{
    if (view)
        return view->convertRectTo(rect, this);
    bool ok = false;
    const QTransform fromScene = sceneTransform().inverted(&ok);
    return ok ? fromScene.mapRect(rect) : QRectF(bounds_.center(), QSizeF(0, 0));
}

bool CanvasView::receivesPointerAt(const QPointF& scenePos)
{
    CanvasView* root = this;
    while (CanvasView* up = root->superview())
        root = up;
    bool ok = false;
    const QTransform fromScene = root->sceneTransform().inverted(&ok);
    if (!ok)
        return false;
    const CanvasView* hit = root->hitTest(fromScene.map(scenePos));
    return hit && hit->isDescendantOf(this);
}

bool CanvasView::handleTabletEvent(QTabletEvent*, const QPointF&)
{
    return false;
}

bool CanvasView::sceneEvent(QEvent* event)
{
    if (event->type() == QEvent::GraphicsSceneMousePress || event->type() == QEvent::GraphicsSceneMouseDoubleClick) {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (!receivesPointerAt(mouse->scenePos())) {
            // Not ours by the view tree's rules: the scene offers the press
            // to what lies below.
            event->ignore();
            return true;
        }
    }
    return QGraphicsObject::sceneEvent(event);
}

// ---- drawing -------------------------------------------------------------------------

QRectF CanvasView::boundingRect() const
{
    return bounds_;
}

bool CanvasView::drawsInCurrentPass() const
{
    return !gSnapshotRoot || isDescendantOf(gSnapshotRoot);
}

void CanvasView::clipToScreenArea(QPainter* painter) const
{
    // Snapshots draw the whole subtree they were asked for.
    if (gSnapshotRoot)
        return;
    for (const CanvasView* view = this; view; view = view->superview()) {
        if (view->drawsPastScreenClip_)
            return;
        if (view == this || !view->clipsSubviewsOnScreen_)
            continue;
        const QTransform toView = itemTransform(view);
        const QTransform fromView = toView.inverted();
        if (fromView.type() <= QTransform::TxScale) {
            painter->setClipRect(fromView.mapRect(view->bounds()), Qt::IntersectClip);
        } else {
            QPainterPath area;
            area.addPolygon(fromView.map(QPolygonF(view->bounds())));
            area.closeSubpath();
            painter->setClipPath(area, Qt::IntersectClip);
        }
        return;
    }
}

void CanvasView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!drawsInCurrentPass())
        return;
    clipToScreenArea(painter);
    drawContent(painter);
}

void CanvasView::drawContent(QPainter* painter)
{
    if (backgroundColor_.alpha() > 0)
        painter->fillRect(bounds_, backgroundColor_);
}

// ---- snapshots -----------------------------------------------------------------------

QImage CanvasView::snapshot(std::optional<double> scale, const QRectF& rect, bool opaque)
{
    double factor = scale.value_or(0);
    if (!scale) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        factor = screen ? screen->devicePixelRatio() : 1.0;
    }
    if (!(factor > 0))
        factor = 1.0;
    const QSize pixels(std::max(1, int(std::lround(rect.width() * factor))),
                       std::max(1, int(std::lround(rect.height() * factor))));
    // Drawn premultiplied like the viewport, so blending matches the screen.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::black : Qt::transparent);

    bool invertible = false;
    const QTransform fromScene = sceneTransform().inverted(&invertible);
    if (invertible && rect.width() > 0 && rect.height() > 0 && isVisible()) {
        // A view outside any scene draws through a scene of its own for the
        // time of the snapshot.
        QGraphicsItem* top = topLevelItem();
        std::unique_ptr<QGraphicsScene> temporary;
        if (!scene()) {
            temporary = std::make_unique<QGraphicsScene>();
            temporary->addItem(top);
        }
        {
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.scale(factor, factor);
            painter.translate(-rect.topLeft());
            painter.setWorldTransform(fromScene, true);
            const QRectF source = mapRectToScene(rect);
            const CanvasView* previous = gSnapshotRoot;
            gSnapshotRoot = this;
            scene()->render(&painter, source, source, Qt::IgnoreAspectRatio);
            gSnapshotRoot = previous;
        }
        if (temporary)
            temporary->removeItem(top);
    }
    if (opaque)
        image = image.convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(factor);
    return image;
}

QImage CanvasView::renderedImage(std::optional<double> scale, const QRectF& rect)
{
    return snapshot(scale, rect, false);
}

QImage CanvasView::snapshotImage(std::optional<double> scale, const QRectF& rect)
{
    return snapshot(scale, rect, false);
}

QImage CanvasView::snapshotImageInset(std::optional<double> scale, bool inset, const QRectF& rect)
{
    return snapshot(scale, inset ? rect.adjusted(4, 4, -4, -4) : rect, true);
}
