/*
 * Keeps the live widgets matched to what the layout places in the visible part of the content. A
 * new data source, layout or inset marks the layout pending; prepareLayout then reads the item
 * counts and hands them to the layout, and layoutCells pools the widgets that left, moves those
 * that stay and asks the data source for the new ones. Scrolling runs layoutCells alone, on the
 * layout as last prepared. Selection is kept by index path in selected_, apart from the widgets,
 * so it outlasts a cell's trip through the pool. Mouse positions become index paths by querying
 * the same layout.
 */
#include "widgets/controls/CollectionView.h"

#include "platform/log/LogCategories.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The prefix keeps the kinds apart in the one pool: "photo" registered as a cell and as a header
// gives "cell/photo" and "header/photo", so a header can never be handed out as a cell.
QString cellPoolKey(const QString& identifier) { return QStringLiteral("cell/") + identifier; }

QString viewPoolKey(ElementKind kind, const QString& identifier)
{
    return (kind == ElementKind::header ? QStringLiteral("header/") : QStringLiteral("footer/")) + identifier;
}

} // namespace

CollectionView::CollectionView(std::unique_ptr<CollectionViewLayout> layout, QWidget* parent)
    : QAbstractScrollArea(parent), layout_(std::move(layout))
{
    setMouseTracking(false);
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout)
{
    // The old layout is destroyed here, so pointers obtained from collectionViewLayout() end with
    // it. A null layout is allowed: the next pass then finds no elements and pools whatever is
    // showing.
    layout_ = std::move(layout);
    invalidateLayout();
    layoutIfNeeded();
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource)
{
    dataSource_ = dataSource;
    reloadData();
}

void CollectionView::setContentInset(const QMarginsF& inset)
{
    contentInset_ = inset;
    invalidateLayout();
    layoutIfNeeded();
}

void CollectionView::registerCell(const QString& identifier, CellFactory factory)
{
    cellFactories_.insert(identifier, std::move(factory));
}

void CollectionView::registerSupplementaryView(ElementKind kind, const QString& identifier, ViewFactory factory)
{
    viewFactories_.insert(viewPoolKey(kind, identifier), std::move(factory));
}

CollectionReusableView* CollectionView::takeFromPool(const QString& poolKey)
{
    auto it = pool_.find(poolKey);
    if (it == pool_.end() || it->isEmpty())
        return nullptr;
    // The widget hidden last is taken first. Its old content and selection are still on it, so
    // prepareForReuse runs before the data source fills it again.
    CollectionReusableView* view = it->takeLast();
    view->prepareForReuse();
    return view;
}

CollectionViewCell* CollectionView::dequeueReusableCell(const QString& identifier, IndexPath)
{
    const QString key = cellPoolKey(identifier);
    // The cast relies on the key: "cell/" keys are given only to widgets that a CellFactory made,
    // a few lines below.
    if (auto* reused = takeFromPool(key))
        return static_cast<CollectionViewCell*>(reused);
    const auto factory = cellFactories_.constFind(identifier);
    if (factory == cellFactories_.constEnd() || !*factory) {
        qCWarning(lcWidgets, "CollectionView: no cell registered for \"%s\"", qPrintable(identifier));
        return nullptr;
    }
    CollectionViewCell* cell = (*factory)();
    if (!cell)
        return nullptr;
    cell->reuseIdentifier_ = identifier;
    // enqueue files the widget under this key later, so it must be set before the cell is handed
    // out.
    cell->poolKey_ = key;
    cell->setParent(viewport());
    // Qt shows a child along with its parent unless the child was hidden explicitly. A cell that
    // is only being measured must not appear at the viewport's corner, so it stays hidden until
    // layoutCells has placed it.
    cell->hide();
    return cell;
}

CollectionReusableView* CollectionView::dequeueReusableSupplementaryView(ElementKind kind, const QString& identifier,
                                                                         IndexPath)
{
    const QString key = viewPoolKey(kind, identifier);
    if (auto* reused = takeFromPool(key))
        return reused;
    // Supplementary factories are stored under the pool key, kind included, while cell factories
    // are stored under the bare identifier. One identifier can therefore have a header factory and
    // a different footer factory.
    const auto factory = viewFactories_.constFind(key);
    if (factory == viewFactories_.constEnd() || !*factory) {
        qCWarning(lcWidgets, "CollectionView: no supplementary view registered for \"%s\"", qPrintable(key));
        return nullptr;
    }
    CollectionReusableView* view = (*factory)();
    if (!view)
        return nullptr;
    view->reuseIdentifier_ = identifier;
    view->poolKey_ = key;
    view->setParent(viewport());
    view->hide();
    return view;
}

void CollectionView::enqueue(CollectionReusableView* view)
{
    view->hide();
    // The pool holds plain pointers. Widgets made by the dequeue methods stay children of the
    // viewport while pooled, and Qt deletes them with it. The pool has no upper limit: it grows to
    // the largest number of widgets that were in use at once.
    pool_[view->poolKey_].append(view);
}

void CollectionView::reloadData()
{
    // The shown widgets go to the pool before the data source is asked again, so the new pass can
    // refill them instead of making others.
    for (auto* cell : std::as_const(visibleCells_))
        enqueue(cell);
    visibleCells_.clear();
    for (auto* view : std::as_const(visibleViews_))
        enqueue(view);
    visibleViews_.clear();
    // An index path may name a different item after a reload, so the selection can't be carried
    // over. The delegate is not told.
    selected_.clear();
    invalidateLayout();
    layoutIfNeeded();
}

void CollectionView::invalidateLayout() { layoutPending_ = true; }

void CollectionView::layoutIfNeeded()
{
    // Only the preparation depends on the flag. layoutCells runs on each call, because the visible
    // rectangle may have changed while the layout has not.
    if (layoutPending_)
        prepareLayout();
    layoutCells();
}

int CollectionView::numberOfItemsInSection(int section) const
{
    return section >= 0 && section < itemCounts_.size() ? itemCounts_[section] : 0;
}

bool CollectionView::validIndexPath(IndexPath indexPath) const
{
    return indexPath.item >= 0 && indexPath.item < numberOfItemsInSection(indexPath.section);
}

QSizeF CollectionView::sizeForItem(IndexPath indexPath)
{
    // A self-sizing cell is configured by the data source like a shown one,
    // measured and put straight back for reuse.
    CollectionViewCell* cell = dataSource_ ? dataSource_->cellForItemAtIndexPath(this, indexPath) : nullptr;
    if (!cell)
        return {};
    const QSizeF size = cell->sizeHint();
    // The cell goes on top of its pool list and is the next one taken, so measuring a hundred
    // items with one identifier needs a single spare cell. Cells on show are not in the pool and
    // are left undisturbed.
    enqueue(cell);
    return size;
}

void CollectionView::prepareLayout()
{
    // Cleared before the data source and the layout are called: if one of them invalidates the
    // layout meanwhile, the flag is set again and the next layoutIfNeeded prepares once more.
    layoutPending_ = false;
    itemCounts_.clear();
    if (dataSource_) {
        const int sections = std::max(0, dataSource_->numberOfSections(this));
        for (int s = 0; s < sections; ++s)
            itemCounts_.append(std::max(0, dataSource_->numberOfItemsInSection(this, s)));
    }
    if (!layout_)
        return;
    LayoutContext context;
    context.boundsSize = viewport()->size();
    context.contentInset = contentInset_;
    context.itemCounts = itemCounts_;
    // The callback holds this view's pointer, which is sound as long as the layout stays owned by
    // the view. It leads back into the data source during prepare(), after itemCounts_ has been
    // filled.
    context.sizeForItem = [this](IndexPath indexPath) { return sizeForItem(indexPath); };
    layout_->setContext(context);
    layout_->prepare();
    // resizeEvent compares with this value to tell whether a resize alters how the lines break.
    // The extent along the scroll direction is left out, as it only changes how much is visible.
    laidOutCrossExtent_ = layout_->scrollDirection() == Qt::Vertical ? viewport()->width() : viewport()->height();
}

void CollectionView::updateScrollBars()
{
    const QSizeF content = layout_ ? layout_->collectionViewContentSize() : QSizeF();
    const QSize area = viewport()->size();
    // Rounded up so that the last fraction of a point can be reached: content 500.2 wide with
    // insets of 10 and 10 gives 521, and in a viewport of 400 the range is 0 to 121.
    const int width = int(std::ceil(content.width() + contentInset_.left() + contentInset_.right()));
    const int height = int(std::ceil(content.height() + contentInset_.top() + contentInset_.bottom()));
    horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(lineStep(area.width()));
    verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(lineStep(area.height()));
}

// A third of the page, held between 1 and lineStepPoints: a page of 600 gives 200 and so 40, a
// page of 90 gives 30, and a page of 2 gives 0 and so 1, which keeps the bar movable.
int CollectionView::lineStep(int pageExtent)
{
    // A wheel notch moves three lines; the scroll bar's own line of one
    // point would move the grid by three points.
    return std::clamp(pageExtent / 3, 1, lineStepPoints);
}

QPointF CollectionView::contentOffset() const
{
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPointF CollectionView::contentOrigin() const
{
    // The place in the viewport where content point (0, 0) falls. With a top inset of 10 and a
    // scroll value of 30 it is y = -20; adding it takes content to viewport coordinates,
    // subtracting it goes back.
    return QPointF(contentInset_.left(), contentInset_.top()) - contentOffset();
}

QRectF CollectionView::visibleContentRect() const
{
    return QRectF(-contentOrigin(), QSizeF(viewport()->size()));
}

void CollectionView::layoutCells()
{
    // Setting a scroll bar's range can change its value, which calls scrollContentsBy and so this
    // method again. The nested call returns at once, and the outer pass reads the final offset
    // afterwards, since the visible rectangle is computed after updateScrollBars.
    if (inLayout_)
        return;
    inLayout_ = true;
    updateScrollBars();

    QList<LayoutAttributes> attributes;
    if (layout_ && dataSource_)
        attributes = layout_->layoutAttributesForElementsInRect(visibleContentRect());

    // Collected into maps first, so that an element reported twice gets one widget, at the last
    // frame given, and the passes below can look elements up by key.
    QMap<IndexPath, QRectF> cellFrames;
    QMap<SupplementaryKey, QRectF> viewFrames;
    for (const auto& element : std::as_const(attributes)) {
        if (element.kind == ElementKind::cell) {
            // The data source is asked only for items within the counts it last reported, whatever
            // the layout returns.
            if (validIndexPath(element.indexPath))
                cellFrames.insert(element.indexPath, element.frame);
        } else if (element.indexPath.section >= 0 && element.indexPath.section < numberOfSections()) {
            viewFrames.insert({element.kind, element.indexPath}, element.frame);
        }
    }

    // Cells that left the rectangle go back to the pool first, so the new
    // ones can take them.
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (!cellFrames.contains(it.key())) {
            enqueue(it.value());
            it = visibleCells_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = visibleViews_.begin(); it != visibleViews_.end();) {
        if (!viewFrames.contains(it.key())) {
            enqueue(it.value());
            it = visibleViews_.erase(it);
        } else {
            ++it;
        }
    }

    const QPointF origin = contentOrigin();
    for (auto it = cellFrames.cbegin(); it != cellFrames.cend(); ++it) {
        const QRect geometry = it.value().translated(origin).toRect();
        // A cell already on show is moved and not configured again, so changed data appears in it
        // only after reloadData or once the cell has left and come back.
        if (auto* cell = visibleCells_.value(it.key())) {
            cell->setGeometry(geometry);
            continue;
        }
        CollectionViewCell* cell = dataSource_->cellForItemAtIndexPath(this, it.key());
        if (!cell)
            continue;
        if (cell->parentWidget() != viewport())
            cell->setParent(viewport());
        // Set in both directions, because a reused cell still carries the selected state of the
        // item it showed before.
        cell->setSelected(selected_.contains(it.key()));
        cell->setGeometry(geometry);
        // Entered before the delegate is called, so that lookups such as indexPathForCell already
        // find the cell inside willDisplayCell.
        visibleCells_.insert(it.key(), cell);
        if (delegate_)
            delegate_->willDisplayCell(this, cell, it.key());
        // Comes last, so the cell first appears configured and in place. It is needed for fresh
        // and reused cells alike, as both arrive hidden.
        cell->show();
    }
    for (auto it = viewFrames.cbegin(); it != viewFrames.cend(); ++it) {
        const QRect geometry = it.value().translated(origin).toRect();
        if (auto* view = visibleViews_.value(it.key())) {
            view->setGeometry(geometry);
            continue;
        }
        CollectionReusableView* view = dataSource_->viewForSupplementaryElement(this, it.key().first, it.key().second);
        if (!view)
            continue;
        if (view->parentWidget() != viewport())
            view->setParent(viewport());
        view->setGeometry(geometry);
        visibleViews_.insert(it.key(), view);
        view->show();
    }
    inLayout_ = false;
}

QList<CollectionViewCell*> CollectionView::visibleCells() const { return visibleCells_.values(); }

QList<IndexPath> CollectionView::indexPathsForVisibleItems() const { return visibleCells_.keys(); }

CollectionViewCell* CollectionView::cellForItemAtIndexPath(IndexPath indexPath) const
{
    return visibleCells_.value(indexPath);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const
{
    for (auto it = visibleCells_.cbegin(); it != visibleCells_.cend(); ++it) {
        if (it.value() == cell)
            return it.key();
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(QPointF viewportPoint) const
{
    if (!layout_)
        return std::nullopt;
    // Ask for the whole visible rectangle, as the shown cells were placed:
    // a layout may place an element by the others of the same query (the
    // left-packed lines of a tag cloud).
    const QPointF point = viewportPoint - contentOrigin();
    const auto elements = layout_->layoutAttributesForElementsInRect(visibleContentRect());
    for (const auto& element : elements) {
        if (element.kind == ElementKind::cell && element.frame.contains(point) && validIndexPath(element.indexPath))
            return element.indexPath;
    }
    return std::nullopt;
}

void CollectionView::scrollToItem(IndexPath indexPath)
{
    // A pending change has to be applied first: the index check, the item's frame and the range
    // that clamps the value all depend on it.
    layoutIfNeeded();
    if (!layout_ || !validIndexPath(indexPath))
        return;
    const auto element = layout_->layoutAttributesForItemAtIndexPath(indexPath);
    if (!element)
        return;
    // The scroll bars clamp the offset to the content.
    if (layout_->scrollDirection() == Qt::Vertical)
        verticalScrollBar()->setValue(int(std::round(element->frame.top())));
    else
        horizontalScrollBar()->setValue(int(std::round(element->frame.left())));
    // A scroll bar whose value doesn't change reports nothing, so the pass is run here as well;
    // after a real scroll the repeat changes nothing.
    layoutCells();
}

void CollectionView::setAllowsSelection(bool allows)
{
    allowsSelection_ = allows;
    if (!allows) {
        // The loop walks a sorted copy, since setSelectedState removes from selected_ as it goes.
        for (const auto& indexPath : indexPathsForSelectedItems())
            setSelectedState(indexPath, false);
    }
}

void CollectionView::setAllowsMultipleSelection(bool allows)
{
    allowsMultipleSelection_ = allows;
    if (!allows) {
        // Keep the first selected item only.
        const auto selected = indexPathsForSelectedItems();
        for (qsizetype i = 1; i < selected.size(); ++i)
            setSelectedState(selected[i], false);
    }
}

void CollectionView::setSelectedState(IndexPath indexPath, bool selected)
{
    // The set is the record and the cell only mirrors it. An item without a live cell changes in
    // the set alone, and layoutCells passes the state on when its cell appears.
    if (selected)
        selected_.insert(indexPath);
    else
        selected_.remove(indexPath);
    if (auto* cell = visibleCells_.value(indexPath))
        cell->setSelected(selected);
}

void CollectionView::selectItem(IndexPath indexPath)
{
    if (!allowsSelection_ || !validIndexPath(indexPath))
        return;
    if (!allowsMultipleSelection_) {
        for (const auto& other : indexPathsForSelectedItems()) {
            if (other != indexPath)
                setSelectedState(other, false);
        }
    }
    setSelectedState(indexPath, true);
}

void CollectionView::deselectItem(IndexPath indexPath) { setSelectedState(indexPath, false); }

QList<IndexPath> CollectionView::indexPathsForSelectedItems() const
{
    QList<IndexPath> selected(selected_.cbegin(), selected_.cend());
    std::sort(selected.begin(), selected.end());
    return selected;
}

// The user's counterpart of selectItem, with delegate calls. With multiple selection a tap toggles
// the item. With single selection the others are deselected and reported first, then the tapped
// one is reported as selected, even if it already was.
void CollectionView::userTapped(IndexPath indexPath)
{
    if (!allowsSelection_ || !validIndexPath(indexPath))
        return;
    if (allowsMultipleSelection_ && selected_.contains(indexPath)) {
        setSelectedState(indexPath, false);
        if (delegate_)
            delegate_->didDeselectItemAtIndexPath(this, indexPath);
        return;
    }
    if (!allowsMultipleSelection_) {
        for (const auto& other : indexPathsForSelectedItems()) {
            if (other == indexPath)
                continue;
            setSelectedState(other, false);
            if (delegate_)
                delegate_->didDeselectItemAtIndexPath(this, other);
        }
    }
    setSelectedState(indexPath, true);
    if (delegate_)
        delegate_->didSelectItemAtIndexPath(this, indexPath);
}

void CollectionView::execDrag(QDrag* drag) { drag->exec(Qt::CopyAction); }

void CollectionView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const bool vertical = !layout_ || layout_->scrollDirection() == Qt::Vertical;
    const double crossExtent = vertical ? viewport()->width() : viewport()->height();
    // Lines have to be broken again only when the extent across the scroll direction changed.
    // Otherwise the last layout stands, and the call below still runs a pass to fill or clear the
    // rows that the new size uncovers or hides.
    if (crossExtent != laidOutCrossExtent_)
        invalidateLayout();
    layoutIfNeeded();
}

// The deltas aren't needed: each pass places the widgets from the scroll bars' current values, so
// no error can add up.
void CollectionView::scrollContentsBy(int, int) { layoutCells(); }

void CollectionView::mousePressEvent(QMouseEvent* event)
{
    dragStarted_ = false;
    pressed_.reset();
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Empty when the press lands between items; neither a drag nor a tap can then follow from it.
    pressed_ = indexPathForItemAtPoint(event->position());
    pressPosition_ = event->position().toPoint();
    event->accept();
}

void CollectionView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || dragStarted_ || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Set before the text is asked for, so the data source is asked at most once per press. The
    // release that follows no longer counts as a tap, even when the text is empty and no drag
    // starts.
    dragStarted_ = true;
    const QString text = dataSource_ ? dataSource_->dragTextForItem(this, *pressed_) : QString();
    if (text.isEmpty())
        return;
    auto* mimeData = new QMimeData;
    mimeData->setText(text);
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData);
    execDrag(drag);
}

void CollectionView::wheelEvent(QWheelEvent* event)
{
    const QPoint turn = event->angleDelta();
    QScrollBar* across = horizontalScrollBar();
    const bool upright = std::abs(turn.y()) > std::abs(turn.x());
    // The turn is redirected only when it is mainly vertical, there is nothing to scroll
    // vertically and there is something to scroll sideways. A diagonal turn with equal parts
    // counts as sideways and takes the usual path.
    if (!wheelScrollsSideways_ || !upright || verticalScrollBar()->maximum() > 0 || across->maximum() == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // A notch away from the user moves the strip back, as it moves a list up.
    QWheelEvent sideways(event->position(), event->globalPosition(), QPoint(event->pixelDelta().y(), 0),
                         QPoint(turn.y(), 0), event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                         event->source());
    QCoreApplication::sendEvent(across, &sideways);
    // The bar's answer is copied back, because Qt offers an ignored wheel event to the parent,
    // which may then scroll in its turn.
    event->setAccepted(sideways.isAccepted());
}

void CollectionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const auto pressed = pressed_;
    // Cleared before userTapped calls the delegate, which may reload the view; the press is over
    // by then and only the local copy is used.
    pressed_.reset();
    if (!pressed || dragStarted_)
        return;
    // A tap selects when it ends on the item it started on.
    if (indexPathForItemAtPoint(event->position()) == pressed)
        userTapped(*pressed);
}
