// The editor's four collections as the first load builds them over the
// shipped catalogue: their answers in each state, the element tiles and
// their icons, preset taps (the mark and the grading sidebar following them
// through undo and redo), the tool strips and the preset thumbnail pass.
#include "canvas/element/ElementView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "editor/collections/EditorWithCore.h"
#include "editor/MainViewController.h"
#include "editor/panels/AdjustmentsView.h"
#include "editor/panels/AdjustmentsViewHostViewController.h"
#include "editor/panels/CellImageView.h"
#include "editor/panels/ElementCell.h"
#include "editor/panels/FilterPickerCell.h"
#include "editor/panels/ToolPickerCell.h"
#include "editor/tools/ElementToolManager.h"
#include "editor/tools/FilterToolManager.h"
#include "model/ElementStore.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/KestruneCore.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QLabel>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::ui::DeviceIdiom;

class CollectionsTest : public editor_test::EditorWithCore {
protected:
    MainViewController& launch(std::optional<DeviceIdiom> idiom = std::nullopt)
    {
        if (idiom)
            platform::ui::setIdiomOverride(idiom);
        return EditorWithCore::launch();
    }

    // The catalogue's element type at a place of the library, found without
    // the editor's lookups.
    static std::shared_ptr<OEElementType> typeAt(GroupType group, int section, int item)
    {
        for (const auto& type : OELoadManager::shared().elementTypes)
            if (type->groupID == qint64(group) && type->categoryID == section && type->categoryItem == item)
                return type;
        return nullptr;
    }
    static int distinctCategories(const QString& groupName)
    {
        QSet<qint64> categories;
        for (const auto& type : OELoadManager::shared().elementTypes)
            if (type->groupType == groupName)
                categories.insert(type->categoryID);
        return int(categories.size());
    }

    // Shows the preset picker and lays it out so that its cells exist.
    CollectionView& shownPresetPicker()
    {
        editor->setViewState(MainViewState::filters);
        clock().advance(0.5);
        CollectionView& picker = *editor->filterCollectionView;
        picker.layoutIfNeeded();
        return picker;
    }

    static void tap(CollectionView& collection, IndexPath indexPath)
    {
        CollectionViewCell* cell = collection.cellForItemAtIndexPath(indexPath);
        ASSERT_TRUE(cell) << indexPath.section << "/" << indexPath.item << " is not shown";
        const QPoint centre = cell->geometry().center();
        QTest::mouseClick(collection.viewport(), Qt::LeftButton, {}, centre);
    }
};

struct LibraryCase {
    const char* name;
    MainViewState state;
    GroupType group;
    const char* groupName; // null: one section whatever the group
};

TEST_F(CollectionsTest, eachCollectionAnswersItsSectionsAndItemsForTheState)
{
    MainViewController& screen = launch();
    ASSERT_TRUE(screen.elementCollectionView && screen.filterCollectionView && screen.filterToolCollectionView &&
                screen.elementToolCollectionView);
    CollectionView* library = screen.elementCollectionView;

    const LibraryCase cases[] = {
        {"skies", MainViewState::skyMode, GroupType::skies, "SKIES"},
        {"elements", MainViewState::elementsMode, GroupType::elements, "ELEMENTS"},
        {"overlays", MainViewState::overlaysMode, GroupType::overlays, "OVERLAYS"},
        {"water", MainViewState::reflectionMode, GroupType::reflections, "REFLECTION"},
        {"text", MainViewState::textMode, GroupType::text, nullptr},
        {"filters", MainViewState::filters, GroupType::skies, nullptr},
        {"adjust", MainViewState::adjustMode, GroupType::skies, nullptr},
        {"mask", MainViewState::maskMode, GroupType::elements, nullptr},
        {"lens blur", MainViewState::lensBlurMode, GroupType::skies, nullptr},
        {"scene", MainViewState::sceneMode, GroupType::skies, nullptr},
    };
    for (const LibraryCase& c : cases) {
        screen.viewState = c.state;
        screen.groupType = c.group;
        const int sections = c.groupName ? distinctCategories(QString::fromLatin1(c.groupName)) : 1;
        EXPECT_EQ(screen.numberOfSections(library), sections) << c.name;
        for (int s = 0; s < sections; ++s) {
            int items = 0;
            while (typeAt(c.group, s, items))
                ++items;
            EXPECT_EQ(screen.numberOfItemsInSection(library, s), items) << c.name << " section " << s;
        }
    }
    EXPECT_EQ(distinctCategories(QStringLiteral("SKIES")), 2);

    // The preset picker: five sections, the catalogue's presets of each.
    EXPECT_EQ(screen.numberOfSections(screen.filterCollectionView), 5);
    int presets = 0;
    for (int s = 0; s < 5; ++s)
        presets += screen.numberOfItemsInSection(screen.filterCollectionView, s);
    EXPECT_EQ(presets, OELoadManager::shared().presetTypes.size());

    // The tool strips: one section of their manager's tools.
    EXPECT_EQ(screen.numberOfSections(screen.filterToolCollectionView), 1);
    EXPECT_EQ(screen.numberOfItemsInSection(screen.filterToolCollectionView, 0),
              screen.filterToolManager->allTools.size());
    EXPECT_EQ(screen.numberOfSections(screen.elementToolCollectionView), 1);
    EXPECT_EQ(screen.numberOfItemsInSection(screen.elementToolCollectionView, 0),
              screen.elementToolManager->allTools.size());

    // Only the library has a trailing inset, and only the library drags.
    EXPECT_EQ(screen.insetForSectionAtIndex(library, 0), QMarginsF(0, 0, 30, 0));
    EXPECT_EQ(screen.insetForSectionAtIndex(screen.filterCollectionView, 0), QMarginsF());
    EXPECT_EQ(screen.insetForSectionAtIndex(screen.elementToolCollectionView, 0), QMarginsF());
    screen.viewState = MainViewState::elementsMode;
    screen.groupType = GroupType::elements;
    const auto bird = typeAt(GroupType::elements, 1, 2);
    ASSERT_TRUE(bird);
    EXPECT_EQ(screen.dragTextForItem(library, IndexPath{1, 2}), QString::number(bird->elementID));
    EXPECT_TRUE(screen.dragTextForItem(screen.filterCollectionView, IndexPath{0, 0}).isEmpty());
    EXPECT_TRUE(screen.dragTextForItem(screen.elementToolCollectionView, IndexPath{0, 0}).isEmpty());
}

TEST_F(CollectionsTest, withoutCatalogueListsTheLibraryHasOneSectionAndNothingHasItems)
{
    MainViewController& screen = launch();
    OELoadManager::shared().elementTypes.clear();
    OELoadManager::shared().presetTypes.clear();
    screen.viewState = MainViewState::skyMode;
    EXPECT_EQ(screen.numberOfSections(screen.elementCollectionView), 1);
    EXPECT_EQ(screen.numberOfItemsInSection(screen.elementCollectionView, 0), 0);
    EXPECT_EQ(screen.numberOfItemsInSection(screen.filterCollectionView, 0), 0);
    screen.elementCollectionView->reloadData();
    screen.filterCollectionView->reloadData();
    screen.elementCollectionView->layoutIfNeeded();
    EXPECT_TRUE(screen.elementCollectionView->visibleCells().isEmpty());
}

TEST_F(CollectionsTest, everyTileShowsItsOwnTypesIcon)
{
    MainViewController& screen = launch();
    platform::Resources& resources = platform::Resources::shared();
    const QList<std::pair<MainViewState, GroupType>> groups = {{MainViewState::skyMode, GroupType::skies},
                                                               {MainViewState::elementsMode, GroupType::elements},
                                                               {MainViewState::overlaysMode, GroupType::overlays},
                                                               {MainViewState::reflectionMode, GroupType::reflections}};
    int tiles = 0;
    for (const auto& [state, group] : groups) {
        screen.viewState = state;
        screen.groupType = group;
        screen.loadElementTypes(group);
        screen.loadElementIcons();
        CollectionView* library = screen.elementCollectionView;
        for (int s = 0; s < screen.numberOfSections(library); ++s)
            for (int i = 0; i < screen.numberOfItemsInSection(library, s); ++i) {
                const auto type = typeAt(group, s, i);
                ASSERT_TRUE(type);
                auto* cell = dynamic_cast<ElementCell*>(screen.cellForItemAtIndexPath(library, IndexPath{s, i}));
                ASSERT_TRUE(cell);
                const QString name = type->name.value_or(QString());
                EXPECT_EQ(cell->elementID, type->elementID) << qPrintable(name);
                EXPECT_EQ(cell->thumbnailImageView->image(), resources.image(*type->iconPath))
                    << qPrintable(name) << " shows another icon";
                EXPECT_EQ(cell->videoIconView->isHidden(), !type->videoLayer) << qPrintable(name);
                ++tiles;
            }
    }
    EXPECT_GE(tiles, 30);
}

TEST_F(CollectionsTest, aTypeWhoseIconIndexIsPastTheEndShowsOnlyTheBackground)
{
    MainViewController& screen = launch();
    screen.viewState = MainViewState::skyMode;
    screen.groupType = GroupType::skies;
    screen.loadElementTypes(GroupType::skies);
    screen.loadElementIcons();
    // Only the first icon is left.
    screen.elementIcons = screen.elementIcons.mid(0, 1);
    const auto second = typeAt(GroupType::skies, 0, 1);
    ASSERT_TRUE(second && second->index2 >= 1);

    auto* cell = dynamic_cast<ElementCell*>(screen.cellForItemAtIndexPath(screen.elementCollectionView, {0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->elementID, second->elementID);
    EXPECT_EQ(cell->thumbnailImageView->image(),
              platform::Resources::shared().image(QStringLiteral("elementBackground.png")));
}

TEST_F(CollectionsTest, aPresetTapRendersTheNewPresetAndRecordsOneStepTheCurrentOneNothing)
{
    MainViewController& screen = launch();
    CollectionView& picker = shownPresetPicker();
    ElementStore& store = ElementStore::shared();
    store.undoStack.clear();
    store.redoStack.clear();

    // The current preset's cell has the current look; tapping it does nothing.
    const qint64 current = 2;
    core().selectPreset(current);
    liveProperties().presetID = current;
    picker.reloadData();
    picker.layoutIfNeeded();
    std::optional<IndexPath> currentPath, otherPath;
    for (const IndexPath& path : picker.indexPathsForVisibleItems()) {
        auto* cell = dynamic_cast<FilterPickerCell*>(picker.cellForItemAtIndexPath(path));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->active, cell->presetID == current);
        if (cell->presetID == current)
            currentPath = path;
        else if (!otherPath && cell->presetID != 0)
            otherPath = path;
    }
    ASSERT_TRUE(currentPath && otherPath);
    const QImage before = screen.imageView->image();
    tap(picker, *currentPath);
    clock().advance(0.5);
    EXPECT_TRUE(store.undoStack.isEmpty());
    EXPECT_EQ(screen.imageView->image(), before);

    auto* other = dynamic_cast<FilterPickerCell*>(picker.cellForItemAtIndexPath(*otherPath));
    const qint64 chosen = other->presetID;
    tap(picker, *otherPath);
    clock().advance(0.5);
    QCoreApplication::processEvents();
    settle();

    EXPECT_EQ(liveProperties().presetID, chosen);
    EXPECT_EQ(core().preset->presetID, chosen);
    ASSERT_EQ(store.undoStack.size(), 1);
    EXPECT_EQ(store.undoStack.last().stateChangeType, StateChangeType::imageData);
    ASSERT_TRUE(store.undoStack.last().newValue);
    EXPECT_EQ(store.undoStack.last().newValue->ip.presetID, chosen);
    // The canvas shows the photo rendered with the new preset.
    const std::optional<QImage> expected = core().renderImage(false, false);
    ASSERT_TRUE(expected);
    EXPECT_EQ(screen.imageView->image().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              expected->convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // The looks moved with it.
    EXPECT_TRUE(other->active);
    for (CollectionViewCell* cell : picker.visibleCells()) {
        auto* preset = dynamic_cast<FilterPickerCell*>(cell);
        EXPECT_EQ(preset->active, preset == other);
    }
}

// A preset chosen on the strip shows its values in the grading sidebar at
// once, and undo and redo move the strip's mark and the sidebar's values to
// the preset they bring back.
TEST_F(CollectionsTest, theMarkAndTheSidebarFollowAPresetItsUndoAndItsRedo)
{
    MainViewController& screen = launch();
    CollectionView& picker = shownPresetPicker();
    ASSERT_TRUE(screen.sidebar_adjustments && screen.sidebar_adjustments->adjustmentsView());
    const PanelModel& rows = screen.sidebar_adjustments->adjustmentsView()->model();
    const int clarityRow = int(AdjustmentsPanel::kinds().indexOf(AdjustmentType::clarity));
    ElementStore::shared().undoStack.clear();
    ElementStore::shared().redoStack.clear();

    const qint64 first = core().preset ? core().preset->presetID : 0;
    const float clarityBefore = liveProperties().clarity;
    // A preset whose clarity differs from the photo's, on the strip.
    std::optional<IndexPath> chosenPath;
    qint64 chosen = -1;
    for (const IndexPath& path : picker.indexPathsForVisibleItems()) {
        auto* cell = dynamic_cast<FilterPickerCell*>(picker.cellForItemAtIndexPath(path));
        const auto preset = cell ? OELoadManager::shared().getPresetByType(cell->presetID) : nullptr;
        if (preset && cell->presetID != first && preset->clarity != clarityBefore) {
            chosenPath = path;
            chosen = cell->presetID;
            break;
        }
    }
    ASSERT_TRUE(chosenPath) << "no preset with its own clarity shows on the strip";
    const float chosenClarity = OELoadManager::shared().getPresetByType(chosen)->clarity;

    struct Step {
        const char* name;
        std::function<void()> act;
        qint64 marked;
        float clarity;
    };
    const Step steps[] = {
        {"the choice", [&] { tap(picker, *chosenPath); }, chosen, chosenClarity},
        {"undo", [&] { screen.onUndo(); }, first, clarityBefore},
        {"redo", [&] { screen.onRedo(); }, chosen, chosenClarity},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        clock().advance(0.5);
        QCoreApplication::processEvents();
        ASSERT_EQ(core().preset->presetID, step.marked);
        for (CollectionViewCell* cell : picker.visibleCells()) {
            auto* preset = dynamic_cast<FilterPickerCell*>(cell);
            ASSERT_TRUE(preset);
            EXPECT_EQ(preset->active, preset->presetID == step.marked) << "preset " << preset->presetID;
            EXPECT_EQ(preset->isSelected(), preset->presetID == step.marked) << "preset " << preset->presetID;
        }
        EXPECT_EQ(liveProperties().clarity, step.clarity);
        EXPECT_EQ(rows.value(clarityRow), double(step.clarity)) << "the sidebar's Clarity";
    }
}

TEST_F(CollectionsTest, selectingATabsFirstToolMakesItActiveAndHighlightsItsCell)
{
    MainViewController& screen = launch();
    // The strip's holder on screen, so that its first cell exists.
    screen.filterToolsView->show();
    CollectionView& tools = *screen.filterToolCollectionView;
    tools.layoutIfNeeded();
    auto* first = dynamic_cast<ToolPickerCell*>(tools.cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    ASSERT_GE(screen.filterToolManager->allTools.size(), 2);

    // Another tool chosen: the first cell loses its look.
    screen.didSelectItemAtIndexPath(&tools, IndexPath{0, 1});
    EXPECT_EQ(screen.filterToolManager->activeTool, screen.filterToolManager->allTools.at(1).type);
    EXPECT_FALSE(first->active);

    screen.selectFilterTool();
    EXPECT_EQ(screen.filterToolManager->activeTool, screen.filterToolManager->allTools.first().type);
    EXPECT_FLOAT_EQ(screen.slider->value(), screen.filterToolManager->activeToolValue());
    EXPECT_TRUE(first->active);
    EXPECT_EQ(first->name, screen.filterToolManager->allTools.first().type.rawValue());
    for (const IndexPath& path : tools.indexPathsForVisibleItems()) {
        auto* cell = dynamic_cast<ToolPickerCell*>(tools.cellForItemAtIndexPath(path));
        EXPECT_EQ(cell->active, path.item == 0) << path.item;
    }
}

TEST_F(CollectionsTest, aToolWithoutARangeLeavesTheSliderHidden)
{
    MainViewController& screen = launch();
    struct StripCase {
        const char* name;
        CollectionView* strip;
        QList<FilterToolItem>* tools;
    };
    const StripCase strips[] = {{"adjustments", screen.filterToolCollectionView, &screen.filterToolManager->allTools},
                                {"element", screen.elementToolCollectionView, &screen.elementToolManager->allTools}};
    for (const StripCase& c : strips) {
        *c.tools = {{FilterToolType::exposure, SliderValueRange::normalized},
                    {FilterToolType::negative, SliderValueRange::none}};
        c.strip->reloadData();
        screen.slider->show();
        screen.didSelectItemAtIndexPath(c.strip, IndexPath{0, 1});
        EXPECT_TRUE(screen.slider->isHidden()) << c.name;
        screen.didSelectItemAtIndexPath(c.strip, IndexPath{0, 0});
        EXPECT_FALSE(screen.slider->isHidden()) << c.name;
    }
}

TEST_F(CollectionsTest, onTheTabletAnElementTileDoesNothingWaterRecordsOneStepASkyTakesTheSkysPlace)
{
    MainViewController& screen = launch();
    ElementStore& store = ElementStore::shared();
    store.undoStack.clear();
    CollectionView* library = screen.elementCollectionView;

    screen.viewState = MainViewState::elementsMode;
    screen.groupType = GroupType::elements;
    screen.loadElementTypes(GroupType::elements);
    screen.loadElementIcons();
    library->reloadData();
    library->layoutIfNeeded();
    const int before = screen.elementViews().size();
    screen.didSelectItemAtIndexPath(library, IndexPath{0, 0});
    EXPECT_EQ(screen.elementViews().size(), before);
    EXPECT_TRUE(store.undoStack.isEmpty());

    screen.viewState = MainViewState::reflectionMode;
    screen.groupType = GroupType::reflections;
    screen.loadElementTypes(GroupType::reflections);
    screen.loadElementIcons();
    library->reloadData();
    library->layoutIfNeeded();
    const auto water = typeAt(GroupType::reflections, 0, 2);
    ASSERT_TRUE(water);
    liveProperties().reflectionHorizon = 0;
    screen.didSelectItemAtIndexPath(library, IndexPath{0, 2});
    EXPECT_EQ(liveProperties().reflectionID, water->categoryItem);
    EXPECT_FLOAT_EQ(liveProperties().reflectionHorizon, 0.28f);
    EXPECT_EQ(store.undoStack.size(), 1);
    EXPECT_EQ(screen.elementToolManager->allTools.size(), ElementToolManager::waterTools().size());

    // A sky tile is the strip's road to the catalogue skies while the sidebar is closed.
    screen.viewState = MainViewState::skyMode;
    screen.groupType = GroupType::skies;
    screen.loadElementTypes(GroupType::skies);
    screen.loadElementIcons();
    library->reloadData();
    library->layoutIfNeeded();
    for (const int item : {1, 0}) {
        const auto sky = typeAt(GroupType::skies, 0, item);
        ASSERT_TRUE(sky);
        screen.didSelectItemAtIndexPath(library, IndexPath{0, item});
        ElementView* shown = screen.skyElementView();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->elementID, sky->elementID);
        int skies = 0;
        for (ElementView* element : screen.elementViews())
            skies += element->ep->skyLayer ? 1 : 0;
        EXPECT_EQ(skies, 1);
    }
}

TEST_F(CollectionsTest, onThePhoneAnElementTileEmptiesTheHistoryAndLoadsTheElementsTools)
{
    MainViewController& screen = launch(DeviceIdiom::phone);
    ElementStore& store = ElementStore::shared();
    screen.recordImageState();
    screen.recordImageState();
    store.undo();
    ASSERT_FALSE(store.undoStack.isEmpty());
    ASSERT_FALSE(store.redoStack.isEmpty());

    screen.viewState = MainViewState::elementsMode;
    screen.groupType = GroupType::elements;
    screen.loadElementTypes(GroupType::elements);
    screen.loadElementIcons();
    CollectionView* library = screen.elementCollectionView;
    library->show();
    library->reloadData();
    library->layoutIfNeeded();
    const auto moon = typeAt(GroupType::elements, 0, 0);
    ASSERT_TRUE(moon);
    screen.didSelectItemAtIndexPath(library, IndexPath{0, 0});
    EXPECT_TRUE(store.redoStack.isEmpty());
    // What stays on the undo stack is the addition's own step, if any.
    for (const auto& step : store.undoStack)
        EXPECT_EQ(step.stateChangeType, StateChangeType::elementAdd);
    const auto expected = ElementToolManager::toolsFor(*moon, true);
    ASSERT_EQ(screen.elementToolManager->allTools.size(), expected.size());
    EXPECT_EQ(screen.elementToolManager->activeTool, expected.first().type);
}

TEST_F(CollectionsTest, theThumbnailPassInstallsItsListWholeAndNeverWritesTheProperties)
{
    MainViewController& screen = launch();
    CollectionView& picker = shownPresetPicker();
    QList<qint64> numbers;
    for (const auto& preset : screen.allFilters)
        if (preset->name)
            numbers.append(preset->presetID);
    ASSERT_GT(numbers.size(), 5);

    screen.filterThumbnails.clear();
    screen.refreshFilterThumbnails();
    // An adjustment made while the pass runs stays.
    liveProperties().exposure = 0.37f;
    liveProperties().presetID = 3;
    EXPECT_TRUE(screen.filterThumbnails.isEmpty());
    clock().runPending();
    EXPECT_FLOAT_EQ(liveProperties().exposure, 0.37f);
    EXPECT_EQ(liveProperties().presetID, 3);

    const QList<QImage> expected = core().presetThumbnails(numbers);
    ASSERT_EQ(screen.filterThumbnails.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(screen.filterThumbnails.at(i), expected.at(i)) << "preset " << numbers.at(i);

    // The picker shows them once it reloads, 0.2 s later.
    clock().advance(0.2);
    picker.layoutIfNeeded();
    auto* cell = dynamic_cast<FilterPickerCell*>(picker.cellForItemAtIndexPath(picker.indexPathsForVisibleItems().first()));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->thumbnailImageView->image(), screen.filterThumbnails.at(cell->presetID));
}

} // namespace

TEST_F(CollectionsTest, theStripsFlipAndResetToolsActOnTheSelectedSky)
{
    MainViewController& screen = launch();
    screen.setViewState(MainViewState::skyMode);
    screen.selectCatalogueElement(100); // a sky of the shipped catalogue
    ElementView* sky = screen.selectedElement();
    ASSERT_TRUE(sky && sky->ep->skyLayer);
    const QList<FilterToolItem>& tools = screen.elementToolManager->allTools;
    int flip = -1;
    for (int i = 0; i < tools.size(); ++i)
        if (tools[i].type.rawValue() == QLatin1String("flipX"))
            flip = i;
    ASSERT_GE(flip, 0) << "a sky's strip has the flip tool";

    const qsizetype steps = ElementStore::shared().undoStack.size();
    screen.didSelectItemAtIndexPath(screen.elementToolCollectionView, IndexPath{0, flip});
    EXPECT_TRUE(sky->isFlipped);
    EXPECT_EQ(ElementStore::shared().undoStack.size(), steps + 1);

    // The reset tool puts a moved sky back on its baseline.
    const QRectF placed = sky->frame();
    sky->setCenter(sky->center() + QPointF(0, 120));
    ASSERT_NE(sky->frame(), placed);
    screen.elementToolManager->allTools = {{FilterToolType::reset, SliderValueRange::none}};
    screen.elementToolCollectionView->reloadData();
    screen.didSelectItemAtIndexPath(screen.elementToolCollectionView, IndexPath{0, 0});
    EXPECT_NEAR(sky->frame().bottom(), placed.bottom(), 1e-6);
    EXPECT_NEAR(sky->frame().x(), placed.x(), 1e-6);
}
