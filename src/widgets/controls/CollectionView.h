// The collection view of the program: a scroll area that asks its layout for
// the attributes of the elements in the visible rectangle and its data source
// for the cells and section headers there. Cells are made on demand by the
// factory registered for a reuse identifier and handed out again once they
// scroll away, so only the visible ones are live. It keeps single or multiple
// selection, tells its delegate when a cell is about to show and when the user
// selects or deselects an item, lays out again when its width changes (its
// height, when scrolling horizontally) and starts a drag of the text its data
// source gives for the pressed item.
#pragma once

#include "widgets/controls/CollectionViewCell.h"
#include "widgets/controls/CollectionViewLayout.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QMap>
#include <QSet>

#include <functional>
#include <memory>

class CollectionView;
class QDrag;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView* collectionView) { return 1; }
    virtual int numberOfItemsInSection(CollectionView* collectionView, int section) = 0;
    // Usually collectionView->dequeueReusableCell(identifier, indexPath), configured.
    virtual CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) = 0;
    // The header or footer of a section, when the layout gives it room.
    virtual CollectionReusableView* viewForSupplementaryElement(CollectionView* collectionView, ElementKind kind,
                                                                IndexPath indexPath)
    {
        return nullptr;
    }
    // The text a drag of the item carries as text/plain; empty: the item is not dragged.
    virtual QString dragTextForItem(CollectionView* collectionView, IndexPath indexPath) { return {}; }
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual void willDisplayCell(CollectionView* collectionView, CollectionViewCell* cell, IndexPath indexPath) {}
    virtual void didSelectItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) {}
    virtual void didDeselectItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) {}
};

class CollectionView : public QAbstractScrollArea {
public:
    explicit CollectionView(std::unique_ptr<CollectionViewLayout> layout, QWidget* parent = nullptr);
    ~CollectionView() override;

    CollectionViewLayout* collectionViewLayout() const { return layout_.get(); }
    void setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout);

    // Neither is owned; both must outlive their use by the view or be reset.
    void setDataSource(CollectionViewDataSource* dataSource);
    CollectionViewDataSource* dataSource() const { return dataSource_; }
    void setDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }
    CollectionViewDelegate* delegate() const { return delegate_; }

    // One line of scrolling (an arrow key, a third of a wheel notch), in
    // points: about a row of the program's smaller cells, and never more
    // than a third of what is in view (`pageExtent`).
    static constexpr int lineStepPoints = 40;
    static int lineStep(int pageExtent);

    // Off by default. On: a strip that scrolls only sideways takes an
    // upright wheel turn as a sideways one (a mouse has no sideways wheel);
    // off, the turn goes on to what holds the view.
    void setWheelScrollsSideways(bool on) { wheelScrollsSideways_ = on; }

    // Room around the laid-out content inside the scrolled area.
    void setContentInset(const QMarginsF& inset);
    QMarginsF contentInset() const { return contentInset_; }

    using CellFactory = std::function<CollectionViewCell*()>;
    using ViewFactory = std::function<CollectionReusableView*()>;
    void registerCell(const QString& identifier, CellFactory factory);
    void registerSupplementaryView(ElementKind kind, const QString& identifier, ViewFactory factory);
    // A hidden cell of that identifier when one is free, otherwise a new one;
    // null (with a log line) when nothing is registered for the identifier.
    CollectionViewCell* dequeueReusableCell(const QString& identifier, IndexPath indexPath);
    CollectionReusableView* dequeueReusableSupplementaryView(ElementKind kind, const QString& identifier,
                                                             IndexPath indexPath);

    // Asks the data source again for everything and clears the selection.
    void reloadData();
    // Prepares the layout again on the next pass (after the owner changed it).
    void invalidateLayout();
    // Runs a pending layout pass now.
    void layoutIfNeeded();

    int numberOfSections() const { return int(itemCounts_.size()); }
    int numberOfItemsInSection(int section) const;

    QList<CollectionViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleItems() const;
    CollectionViewCell* cellForItemAtIndexPath(IndexPath indexPath) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    // The item under a point of the viewport.
    std::optional<IndexPath> indexPathForItemAtPoint(QPointF viewportPoint) const;

    // Scrolls so that the item starts at the leading edge (top, or left when
    // scrolling horizontally), as far as the content allows.
    void scrollToItem(IndexPath indexPath);
    QPointF contentOffset() const;

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows);
    // Programmatic selection: no delegate calls.
    void selectItem(IndexPath indexPath);
    void deselectItem(IndexPath indexPath);
    QList<IndexPath> indexPathsForSelectedItems() const;

protected:
    // Runs the drag; a test replaces it to look at the drag without a drag loop.
    virtual void execDrag(QDrag* drag);

    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    using SupplementaryKey = std::pair<ElementKind, IndexPath>;

    void prepareLayout();
    void updateScrollBars();
    void layoutCells();
    QRectF visibleContentRect() const;
    QPointF contentOrigin() const;
    void enqueue(CollectionReusableView* view);
    CollectionReusableView* takeFromPool(const QString& poolKey);
    QSizeF sizeForItem(IndexPath indexPath);
    void setSelectedState(IndexPath indexPath, bool selected);
    void userTapped(IndexPath indexPath);
    bool validIndexPath(IndexPath indexPath) const;

    std::unique_ptr<CollectionViewLayout> layout_;
    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    QMarginsF contentInset_;

    QHash<QString, CellFactory> cellFactories_;
    QHash<QString, ViewFactory> viewFactories_;
    QHash<QString, QList<CollectionReusableView*>> pool_;
    QMap<IndexPath, CollectionViewCell*> visibleCells_;
    QMap<SupplementaryKey, CollectionReusableView*> visibleViews_;

    QList<int> itemCounts_;
    QSet<IndexPath> selected_;
    bool allowsSelection_ = true;
    bool wheelScrollsSideways_ = false;
    bool allowsMultipleSelection_ = false;

    bool layoutPending_ = true;
    bool inLayout_ = false;
    double laidOutCrossExtent_ = -1;

    std::optional<IndexPath> pressed_;
    QPoint pressPosition_;
    bool dragStarted_ = false;
};
