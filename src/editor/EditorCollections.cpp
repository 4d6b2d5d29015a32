// The editor's four collections: the element library, the preset picker and
// the two tool strips, with the editor answering as data source and delegate
// of each, the preset thumbnails rendered off the main thread, and the
// operations that show the element tools and select a strip's first tool.
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "editor/panels/CellImageView.h"
#include "editor/panels/ElementCell.h"
#include "editor/panels/FilterPickerCell.h"
#include "editor/panels/ToolPickerCell.h"
#include "editor/tools/ElementToolManager.h"
#include "editor/tools/FilterToolManager.h"
#include "editor/tools/SliderRange.h"
#include "model/ElementStore.h"
#include "model/OEElementProperties.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/KestruneCore.h"
#include "render/kernels/KernelRegistry.h"
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QLabel>

#include <vector>

namespace {

using platform::ui::DeviceIdiom;

const QString elementCellID = QStringLiteral("ElementCell");
const QString filterCellID = QStringLiteral("FilterPickerCell");
const QString toolCellID = QStringLiteral("ToolPickerCell");

// The preset picker has one section for each of its category tabs.
constexpr int presetSections = 5;

bool isPhone() { return platform::ui::currentIdiom() == DeviceIdiom::phone; }
bool isPad() { return platform::ui::currentIdiom() == DeviceIdiom::pad; }

KestruneCore* renderCore() { return dynamic_cast<KestruneCore*>(RenderCoreInterface::shared()); }

std::shared_ptr<OEImage> baseImage()
{
    RenderCoreInterface* core = RenderCoreInterface::shared();
    return core ? core->image() : nullptr;
}

// The catalogue group whose categories the element library shows in `state`.
std::optional<QString> libraryGroupName(MainViewState state)
{
    switch (state) {
    case MainViewState::skyMode:
        return QStringLiteral("SKIES");
    case MainViewState::elementsMode:
        return QStringLiteral("ELEMENTS");
    case MainViewState::overlaysMode:
        return QStringLiteral("OVERLAYS");
    case MainViewState::reflectionMode:
        return QStringLiteral("REFLECTION");
    default:
        return std::nullopt;
    }
}

// The normal look on every visible cell of a tool strip.
void resetToolCells(CollectionView* collection)
{
    if (!collection)
        return;
    for (CollectionViewCell* cell : collection->visibleCells())
        if (auto* tool = dynamic_cast<ToolPickerCell*>(cell))
            tool->setActive(false);
}

// The highlighted look on one cell, when it is shown.
void highlightToolCell(CollectionViewCell* cell)
{
    if (auto* tool = dynamic_cast<ToolPickerCell*>(cell))
        tool->setActive(true);
}

CollectionView* makeCollection(std::unique_ptr<CollectionViewLayout> layout, QWidget* holder)
{
    auto* collection = new CollectionView(std::move(layout), holder);
    collection->setGeometry(QRect(QPoint(0, 0), holder->size()));
    collection->setFrameShape(QFrame::NoFrame);
    collection->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collection->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collection->setAutoFillBackground(false);
    collection->viewport()->setAutoFillBackground(false);
    // Only the scroll area and its viewport: a rule without a selector reaches every cell's
    // captions too, and a style sheet there throws away the colours the cells set.
    collection->setStyleSheet(QStringLiteral("CollectionView, #qt_scrollarea_viewport { background: transparent; }"));
    collection->show();
    return collection;
}

std::unique_ptr<CollectionViewFlowLayout> stripLayout(Qt::Orientation direction, QSizeF itemSize)
{
    auto layout = std::make_unique<CollectionViewFlowLayout>();
    layout->setScrollDirection(direction);
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    layout->itemSize = itemSize;
    return layout;
}

} // namespace

// Element tools -----------------------------------------------------------------------------

void MainViewController::showElementTools(bool show)
{
    if (elementToolsView)
        elementToolsView->setHidden(!show);
    if (!show && slider)
        slider->hide();
    const double alpha = show ? 1.0 : 0.3;
    if (elementToolCollectionView) {
        elementToolCollectionView->setAttribute(Qt::WA_TransparentForMouseEvents, !show);
        ViewHelpers::setAlpha(elementToolCollectionView, alpha);
    }
    if (slider) {
        slider->setEnabled(show);
        ViewHelpers::setAlpha(slider, alpha);
    }
}

void MainViewController::resetElementToolCells()
{
    resetToolCells(elementToolCollectionView);
}

void MainViewController::selectElementTool()
{
    resetElementToolCells();
    if (elementToolManager->allTools.isEmpty())
        return;
    const FilterToolItem& first = elementToolManager->allTools.first();
    elementToolManager->activeTool = first.type;
    setSliderRange(slider, first.slider);
    if (slider)
        slider->setValue(elementToolManager->activeToolValue());
    if (!elementToolCollectionView)
        return;
    const IndexPath start{0, 0};
    elementToolCollectionView->scrollToItem(start);
    elementToolCollectionView->layoutIfNeeded();
    highlightToolCell(elementToolCollectionView->cellForItemAtIndexPath(start));
}

void MainViewController::selectFilterTool()
{
    resetToolCells(filterToolCollectionView);
    if (filterToolManager->allTools.isEmpty())
        return;
    const FilterToolItem& first = filterToolManager->allTools.first();
    filterToolManager->activeTool = first.type;
    setSliderRange(slider, first.slider);
    if (slider)
        slider->setValue(filterToolManager->activeToolValue());
    if (!filterToolCollectionView)
        return;
    const IndexPath start{0, 0};
    filterToolCollectionView->scrollToItem(start);
    filterToolCollectionView->layoutIfNeeded();
    highlightToolCell(filterToolCollectionView->cellForItemAtIndexPath(start));
}

// Building the collections ------------------------------------------------------------------

void MainViewController::setupElementCollectionView()
{
    if (!elementsView)
        return;
    const double width = elementsView->width();
    const double height = elementsView->height();
    platform::platformLog(
        QStringLiteral("setupElementCollectionView >>>> elementsView.bounds.width %1").arg(width));
    const bool pad = isPad();
    // Each tile is an item of 1.75 × 0.85 × H by 0.85 × H with its content
    // inset on every side; the tiles follow each other in one row.
    const double inset = pad ? 5 : 3;
    const double itemHeight = 0.85 * height;
    auto layout = stripLayout(Qt::Horizontal,
                              QSizeF(1.75 * itemHeight - 2 * inset, itemHeight - 2 * inset));
    layout->minimumLineSpacing = 2 * inset;
    // Never a second tile under the first.
    layout->minimumInteritemSpacing = std::max(1.0, height);
    layout->sectionInset = QMarginsF(2 * inset, (pad ? 3 : 15) + inset, 15 + inset, 2 * inset);
    CollectionView* collection = makeCollection(std::move(layout), elementsView);
    collection->setGeometry(QRect(0, 0, int(width), int(height)));
    collection->registerCell(elementCellID, [] { return new ElementCell(QRect(0, 0, 120, 69)); });
    collection->setDataSource(this);
    collection->setDelegate(this);
    elementCollectionView = collection;
    collection->setWheelScrollsSideways(true);
}

void MainViewController::setupFilterCollectionView()
{
    if (!filtersView)
        return;
    auto layout = stripLayout(Qt::Horizontal, QSizeF(74, filtersView->height()));
    CollectionView* collection = makeCollection(std::move(layout), filtersView);
    collection->registerCell(filterCellID, [] { return new FilterPickerCell(QRect(0, 0, 74, 100)); });
    collection->setDataSource(this);
    collection->setDelegate(this);
    filterCollectionView = collection;
    collection->setWheelScrollsSideways(true);
    if (auto* flow = dynamic_cast<CollectionViewFlowLayout*>(collection->collectionViewLayout()))
        flow->sectionInset = insetForSectionAtIndex(collection, 0);
}

void MainViewController::setupElementToolCollectionView()
{
    if (!elementToolsView)
        return;
    const bool pad = isPad();
    auto layout = pad ? stripLayout(Qt::Vertical, QSizeF(70, 70))
                      : stripLayout(Qt::Horizontal, QSizeF(70, elementToolsView->height()));
    CollectionView* collection = makeCollection(std::move(layout), elementToolsView);
    collection->registerCell(toolCellID, [] { return new ToolPickerCell(QRect(0, 0, 70, 70)); });
    collection->setDataSource(this);
    collection->setDelegate(this);
    elementToolCollectionView = collection;
    collection->reloadData();
    if (pad) {
        // The dim ground is the strip's own: a rule without a selector would also paint every
        // caption and icon inside it and reset their colours.
        for (QWidget* holder : {elementToolsView.data(), filterToolsView.data()})
            if (holder) {
                holder->setAttribute(Qt::WA_StyledBackground, true);
                holder->setStyleSheet(QStringLiteral("#%1 { background-color: rgba(0, 0, 0, 51); }")
                                          .arg(holder->objectName()));
            }
    } else {
        showElementTools(false);
        elementToolsView->setAutoFillBackground(false);
        elementToolsView->setHidden(true);
    }
}

void MainViewController::setupFilterToolCollectionView()
{
    if (!filterToolsView)
        return;
    // A cell a tool, as in the element tool strip.
    auto layout = isPad() ? stripLayout(Qt::Vertical, QSizeF(70, 70))
                          : stripLayout(Qt::Horizontal, QSizeF(70, filterToolsView->height()));
    CollectionView* collection = makeCollection(std::move(layout), filterToolsView);
    collection->registerCell(toolCellID, [] { return new ToolPickerCell(QRect(0, 0, 70, 70)); });
    collection->setDataSource(this);
    collection->setDelegate(this);
    filterToolCollectionView = collection;
    collection->reloadData();
    filterToolsView->setAutoFillBackground(false);
}

// Data source ------------------------------------------------------------------------------

int MainViewController::numberOfSections(CollectionView* collectionView)
{
    const OELoadManager& catalogue = OELoadManager::shared();
    if (collectionView == filterCollectionView)
        return presetSections;
    if (collectionView == elementCollectionView) {
        const std::optional<QString> group = libraryGroupName(viewState);
        return group ? int(catalogue.getCategoryCountByGroupType(*group)) : 1;
    }
    return 1;
}

int MainViewController::numberOfItemsInSection(CollectionView* collectionView, int section)
{
    const OELoadManager& catalogue = OELoadManager::shared();
    if (collectionView == filterCollectionView) {
        int count = 0;
        for (const std::shared_ptr<OEPreset>& preset : catalogue.presetTypes)
            count += preset->categoryID == section;
        return count;
    }
    if (collectionView == elementCollectionView) {
        int count = 0;
        for (const std::shared_ptr<OEElementType>& type : catalogue.elementTypes)
            count += type->groupID == qint64(groupType) && type->categoryID == section;
        return count;
    }
    if (collectionView == filterToolCollectionView)
        return int(filterToolManager->allTools.size());
    return int(elementToolManager->allTools.size());
}

CollectionViewCell* MainViewController::cellForItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath)
{
    if (collectionView == filterCollectionView) {
        auto* cell = dynamic_cast<FilterPickerCell*>(collectionView->dequeueReusableCell(filterCellID, indexPath));
        if (!cell)
            return nullptr;
        const std::shared_ptr<OEPreset> preset = loadFilterPresets(indexPath);
        if (!preset)
            return cell;
        cell->presetID = preset->presetID;
        const KestruneCore* core = renderCore();
        cell->setActive(core && core->preset && core->preset->presetID == preset->presetID);
        cell->titleLabel->setText(preset->name ? preset->name->toUpper() : QString());
        cell->setAccessibleName(preset->name.value_or(QString()));
        if (preset->presetID >= 0 && preset->presetID < filterThumbnails.size()) {
            cell->thumbnailImageView->setImage(filterThumbnails.at(preset->presetID));
            cell->layoutContent();
        } else {
            cell->thumbnailImageView->setImage(QImage());
        }
        return cell;
    }
    if (collectionView == elementCollectionView) {
        QSizeF size(120, 480.0 / 7.0);
        if (const auto attributes = collectionView->collectionViewLayout()->layoutAttributesForItemAtIndexPath(indexPath))
            size = attributes->frame.size();
        auto* cell = dynamic_cast<ElementCell*>(collectionView->dequeueReusableCell(elementCellID, indexPath));
        if (!cell)
            return nullptr;
        const std::shared_ptr<OEElementType> shown = filterElementTypes(indexPath, int(groupType));
        if (!shown)
            return cell;
        // The icon belongs to the element ID: the catalogue's own record of it.
        std::shared_ptr<OEElementType> type = OELoadManager::shared().getElementByType(shown->elementID);
        if (!type)
            type = elementTypeArray.value(0);
        if (!type)
            return cell;
        cell->elementID = type->elementID;
        // The tile shows only its picture; its name is what assistive tools read.
        cell->setAccessibleName(shown->name.value_or(type->name.value_or(QString())));
        cell->thumbnailImageView->setImage(platform::Resources::shared().image(QStringLiteral("elementBackground.png")));
        cell->videoIconView->setHidden(true);
        if (type->index2 >= 0 && type->index2 < elementIcons.size()) {
            cell->thumbnailImageView->setImage(elementIcons.at(type->index2));
            cell->layoutContent(*shown, size.width(), size.height());
            cell->videoIconView->setHidden(!shown->videoLayer);
        }
        return cell;
    }
    const bool adjustment = collectionView == filterToolCollectionView;
    const QList<FilterToolItem>& tools = adjustment ? filterToolManager->allTools : elementToolManager->allTools;
    auto* cell = dynamic_cast<ToolPickerCell*>(collectionView->dequeueReusableCell(toolCellID, indexPath));
    if (cell && indexPath.item >= 0 && indexPath.item < tools.size())
        cell->configure(tools.at(indexPath.item).type);
    return cell;
}

QString MainViewController::dragTextForItem(CollectionView* collectionView, IndexPath indexPath)
{
    if (collectionView == filterCollectionView || collectionView != elementCollectionView)
        return {};
    const std::shared_ptr<OEElementType> type = filterElementTypes(indexPath, int(groupType));
    return type ? QString::number(type->elementID) : QString();
}

QMarginsF MainViewController::insetForSectionAtIndex(CollectionView* collectionView, int)
{
    if (collectionView != filterCollectionView && collectionView == elementCollectionView)
        return QMarginsF(0, 0, 30, 0);
    return {};
}

// Delegate ---------------------------------------------------------------------------------

void MainViewController::willDisplayCell(CollectionView* collectionView, CollectionViewCell*, IndexPath indexPath)
{
    if (collectionView == filterCollectionView || collectionView != elementCollectionView)
        return;
    if (indexPath.item <= OELoadManager::shared().elementTypes.size())
        highlightCategoryButton(indexPath.section);
}

void MainViewController::didSelectItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath)
{
    if (collectionView == filterCollectionView) {
        auto* cell = dynamic_cast<FilterPickerCell*>(collectionView->cellForItemAtIndexPath(indexPath));
        if (!cell || cell->active)
            return;
        for (CollectionViewCell* visible : collectionView->visibleCells())
            if (auto* preset = dynamic_cast<FilterPickerCell*>(visible))
                preset->setActive(false);
        cell->setActive(true);
        const std::shared_ptr<OEImage> image = baseImage();
        RenderCoreInterface* core = RenderCoreInterface::shared();
        if (!core || !image || !image->ip)
            return;
        core->applyPreset(cell->presetID);
        image->ip->presetID = cell->presetID;
        // The final render with the water that reflects the new look.
        renderImage();
        recordImageState();
        // The sidebars show the preset's values.
        showImageProperties();
        return;
    }

    if (collectionView == elementCollectionView) {
        auto* cell = dynamic_cast<ElementCell*>(collectionView->cellForItemAtIndexPath(indexPath));
        if (!cell)
            return;
        const OELoadManager& catalogue = OELoadManager::shared();
        const std::shared_ptr<OEElementType> element = catalogue.getElementByType(cell->elementID);
        if (!element)
            return;
        std::shared_ptr<OEElementType> type = catalogue.getElementByType(element->elementID);
        if (!type)
            type = elementTypeArray.value(0);
        // Water, and off the phone a sky, take the road of a library choice.
        if ((type && type->groupID == qint64(GroupType::reflections)) || (!isPhone() && element->skyLayer)) {
            selectCatalogueElement(element->elementID);
            return;
        }
        if (!isPhone())
            return;
        ElementStore& store = ElementStore::shared();
        store.undoStack.clear();
        store.redoStack.clear();
        addElement(element->elementID, std::nullopt, 0, 0);
        elementToolManager->loadTools(*element);
        if (elementToolCollectionView)
            elementToolCollectionView->reloadData();
        selectElementTool();
        if (slider)
            slider->setValue(elementToolManager->activeToolValue());
        return;
    }

    CollectionViewCell* tapped = collectionView->cellForItemAtIndexPath(indexPath);
    if (collectionView == filterToolCollectionView) {
        if (indexPath.item < 0 || indexPath.item >= filterToolManager->allTools.size())
            return;
        const FilterToolItem item = filterToolManager->allTools.at(indexPath.item);
        filterToolManager->activeTool = item.type;
        resetToolCells(collectionView);
        if (slider) {
            slider->show();
            setSliderRange(slider, item.slider);
            slider->setValue(filterToolManager->activeToolValue());
            if (item.slider == SliderValueRange::none)
                slider->hide();
        }
        highlightToolCell(tapped);
        return;
    }

    if (indexPath.item < 0 || indexPath.item >= elementToolManager->allTools.size())
        return;
    const FilterToolItem item = elementToolManager->allTools.at(indexPath.item);
    elementToolManager->activeTool = item.type;
    resetToolCells(collectionView);
    const QString name = item.type.rawValue();
    if (name == QLatin1String("flipX")) {
        flipSelectedElement();
        return;
    }
    if (name == QLatin1String("reset")) {
        resetSkyElement();
        return;
    }
    if (!isPhone()) {
        if (slider)
            slider->show();
    } else if (name != QLatin1String("videoSlider")) {
        if (skyVideoSlider)
            skyVideoSlider->hide();
        if (slider)
            slider->show();
    } else if (ElementView* sky = skyElementView(); sky && sky->ep && sky->ep->videoLayer) {
        if (skyVideoSlider)
            skyVideoSlider->show();
        if (slider)
            slider->hide();
    }
    if (slider) {
        setSliderRange(slider, item.slider);
        slider->setValue(elementToolManager->activeToolValue());
        if (item.slider == SliderValueRange::none)
            slider->hide();
    }
    highlightToolCell(tapped);
}

// Preset thumbnails ------------------------------------------------------------------------

void MainViewController::refreshFilterThumbnails()
{
    const quint64 pass = ++filterThumbnailPass;
    KestruneCore* core = renderCore();
    const QImage placeholder = platform::Resources::shared().image(QStringLiteral("filterIcon.jpg"));
    // The snapshots hold everything a thumbnail reads, copied here on the
    // main thread; a preset without one shows the placeholder.
    std::vector<ThumbnailSnapshot> snapshots;
    std::vector<qsizetype> positions;
    qsizetype count = 0;
    for (const std::shared_ptr<OEPreset>& preset : allFilters) {
        if (!preset || !preset->name)
            continue;
        if (auto snapshot = core ? core->thumbnailSnapshot(preset->presetID) : std::nullopt) {
            snapshots.push_back(std::move(*snapshot));
            positions.push_back(count);
        }
        ++count;
    }
    const int side = core ? core->thumbnailSize : 70;

    QPointer<MainViewController> self(this);
    platform::Dispatch::global([self, pass, side, placeholder, count, positions = std::move(positions),
                                snapshots = std::move(snapshots)] {
        QList<QImage> thumbnails(count, placeholder);
        const auto pictures = KestruneCore::renderThumbnailSnapshots(snapshots, side, KernelRegistry::shared());
        for (size_t k = 0; k < pictures.size(); ++k)
            if (pictures[k])
                thumbnails[positions[k]] = *pictures[k];
        platform::Dispatch::main([self, pass, thumbnails] {
            if (!self || pass != self->filterThumbnailPass)
                return;
            self->filterThumbnails = thumbnails;
            platform::Dispatch::mainAfter(0.2, [self] {
                if (self && self->filterCollectionView)
                    self->filterCollectionView->reloadData();
            });
        });
    });
}
