// See CanvasHost.h.
#include "canvas/view/CanvasHost.h"

#include "canvas/view/CanvasGestureRouter.h"
#include "canvas/view/CanvasView.h"

#include <QGraphicsScene>
#include <QResizeEvent>

CanvasHost::CanvasHost(QWidget* parent) : QGraphicsView(parent), scene_(new QGraphicsScene(this)), root_(new CanvasView)
{
    // The canvas tree moves and grows all the time; a lookup index would
    // only be rebuilt.
    scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
    scene_->addItem(root_);
    setScene(scene_);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setCacheMode(QGraphicsView::CacheNone);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    const QRectF area(QPointF(0, 0), viewport()->size());
    root_->setFrame(area);
    setSceneRect(area);
}

CanvasHost::~CanvasHost()
{
    // The gesture routers watch this view and its viewport, and ask both
    // while they handle an event. They go now, while this is still a whole
    // CanvasHost: the base classes' destructors send events (the viewport's
    // among them) after this part is gone.
    qDeleteAll(findChildren<CanvasGestureRouter*>(Qt::FindDirectChildrenOnly));
}

CanvasView* CanvasHost::hitTest(const QPointF& viewportPoint) const
{
    const QPointF scenePoint = viewportTransform().inverted().map(viewportPoint);
    return root_->hitTest(root_->convertPointFrom(scenePoint, nullptr));
}

void CanvasHost::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    const QRectF area(QPointF(0, 0), viewport()->size());
    setSceneRect(area);
    root_->setFrame(area);
}
