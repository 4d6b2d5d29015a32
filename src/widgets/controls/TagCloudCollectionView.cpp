/*
 * Builds a collection view around a left-aligned flow layout and gives it the shared chip factory.
 * The factory is read once, in the constructor, so setCellFactory must come first.
 */
#include "widgets/controls/TagCloudCollectionView.h"

#include "widgets/controls/LeftAlignedCollectionViewFlowLayout.h"

namespace {

CollectionView::CellFactory& chipCellFactory()
{
    static CollectionView::CellFactory factory;
    return factory;
}

std::unique_ptr<CollectionViewLayout> makeTagCloudLayout()
{
    auto layout = std::make_unique<LeftAlignedCollectionViewFlowLayout>();
    layout->setScrollDirection(Qt::Vertical);
    layout->automaticItemSize = true;
    layout->minimumInteritemSpacing = 4;
    layout->minimumLineSpacing = 10;
    layout->sectionInset = QMarginsF(10, 10, 10, 10);
    return layout;
}

} // namespace

TagCloudCollectionView::TagCloudCollectionView(QWidget* parent) : CollectionView(makeTagCloudLayout(), parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAllowsMultipleSelection(false);
    // An empty factory is not registered, and setting one later does not reach this cloud.
    if (chipCellFactory())
        registerCell(cellReuseIdentifier, chipCellFactory());
}

LeftAlignedCollectionViewFlowLayout* TagCloudCollectionView::flowLayout() const
{
    // The cast holds as long as the layout made in the constructor stays in place.
    return static_cast<LeftAlignedCollectionViewFlowLayout*>(collectionViewLayout());
}

void TagCloudCollectionView::setCellFactory(CellFactory factory) { chipCellFactory() = std::move(factory); }
