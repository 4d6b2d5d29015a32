// The roads from the sidebar library to the real editor: a click on a sky
// tile puts that sky in the sky's place, a click on a water tile applies its
// water to the photo, a sky or water tile dropped on the canvas does the
// same; and the mask button that follows the selection in the element
// states, clicked into mask painting and back out.
#include "editor/selection/SelectionFixture.h"

#include "canvas/view/CanvasHost.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/ViewStateConfiguration.h"
#include "editor/drop/DragSupport.h"
#include "editor/panels/ElementCell.h"
#include "editor/panels/SidebarPanels.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QMimeData>
#include <QTest>
#include <QWheelEvent>

namespace {

using S = MainViewState;

class SidebarChoicesTest : public selection_test::SelectionTest {
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        OELoadManager::shared().loadData();
    }

    // The editor's own sidebar library showing `group`, tall enough for every tile.
    ElementsViewController* sidebarLibrary(GroupType group)
    {
        ElementsViewController* library = editor->sidebar_elements.get();
        library->sideBarMode = true;
        library->groupType = group;
        library->reloadElements();
        library->resize(400, 1600);
        library->show();
        clock().runAll();
        library->elementCollectionView->layoutIfNeeded();
        return library;
    }

    // A mouse click on the tile of `type` in the library's grid; false when no tile shows it.
    bool clickTile(ElementsViewController* library, const OEElementType& type)
    {
        CollectionView* grid = library->elementCollectionView;
        const IndexPath path{int(type.categoryID), int(type.categoryItem)};
        auto* cell = dynamic_cast<ElementCell*>(grid->cellForItemAtIndexPath(path));
        if (!cell || cell->elementID != type.elementID || !cell->isVisible())
            return false;
        const QPoint centre = cell->mapTo(grid->viewport(), cell->rect().center());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        clock().runAll();
        return true;
    }

    static QList<std::shared_ptr<OEElementType>> catalogueGroup(GroupType group)
    {
        QList<std::shared_ptr<OEElementType>> found;
        for (const auto& type : OELoadManager::shared().elementTypes)
            if (type->groupID == qint64(group))
                found.append(type);
        return found;
    }

    QList<ElementView*> skies() const
    {
        QList<ElementView*> found;
        for (ElementView* element : editor->elementViews())
            if (element->ep->skyLayer)
                found.append(element);
        return found;
    }

    OEImageProperties& liveProperties() { return *RenderCoreInterface::shared()->image()->ip; }

    QToolButton* maskButton() const { return editor->maskEditButton; }
};

TEST_F(SidebarChoicesTest, aClickOnEverySkyTilePutsThatSkyInTheSkysPlace)
{
    editor->setViewState(S::skyMode);
    clock().runAll();
    ElementsViewController* library = sidebarLibrary(GroupType::skies);
    const auto types = catalogueGroup(GroupType::skies);
    ASSERT_GE(types.size(), 12);
    for (const auto& type : types) {
        SCOPED_TRACE(type->name->toStdString());
        ASSERT_TRUE(clickTile(library, *type));
        const QList<ElementView*> onCanvas = skies();
        ASSERT_EQ(onCanvas.size(), 1) << "a sky replaces the sky";
        EXPECT_EQ(onCanvas.first()->elementID, type->elementID);
        EXPECT_EQ(editor->selectedElement(), onCanvas.first());
        // The tile is found by its element's name.
        auto* cell = dynamic_cast<ElementCell*>(library->elementCollectionView->cellForItemAtIndexPath(
            {int(type->categoryID), int(type->categoryItem)}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->accessibleName(), *type->name);
        // A video sky brings its slider; a still sky puts it away.
        EXPECT_EQ(editor->skyVideoSlider->isHidden(), !type->videoLayer);
    }
}

TEST_F(SidebarChoicesTest, aWheelNotchOverTheTilesScrollsMostOfARow)
{
    ElementsViewController* library = sidebarLibrary(GroupType::skies);
    library->resize(400, 500);
    CollectionView* grid = library->elementCollectionView;
    grid->layoutIfNeeded();
    const auto first = grid->collectionViewLayout()->layoutAttributesForItemAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    const QPoint at = grid->viewport()->rect().center();
    QWheelEvent notch(QPointF(at), QPointF(grid->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid->viewport(), &notch);
    EXPECT_GE(grid->contentOffset().y(), first->frame.height() / 2);
}

TEST_F(SidebarChoicesTest, aClickOnAWaterTileAppliesItsWaterAndRecordsOneStep)
{
    editor->setViewState(S::reflectionMode);
    clock().runAll();
    ElementsViewController* library = sidebarLibrary(GroupType::reflections);
    const auto types = catalogueGroup(GroupType::reflections);
    ASSERT_GE(types.size(), 2);
    // The second entry switches the water on at the default line; the first switches it off.
    for (const auto& type : {types.at(1), types.at(0)}) {
        SCOPED_TRACE(type->name->toStdString());
        const qsizetype steps = ElementStore::shared().undoStack.size();
        ASSERT_TRUE(clickTile(library, *type));
        EXPECT_EQ(liveProperties().reflectionID, type->categoryItem);
        EXPECT_FLOAT_EQ(liveProperties().reflectionHorizon, type->categoryItem == 0 ? 0.f : 0.28f);
        EXPECT_EQ(ElementStore::shared().undoStack.size(), steps + 1);
        EXPECT_TRUE(skies().isEmpty()) << "water adds no layer";
    }
}

TEST_F(SidebarChoicesTest, aSkyOrWaterTileDroppedOnTheCanvasIsTakenAsItsClickIs)
{
    editor->setViewState(S::skyMode);
    clock().runAll();
    const auto skyTypes = catalogueGroup(GroupType::skies);
    const auto waterTypes = catalogueGroup(GroupType::reflections);
    // The editor's point over the middle of the canvas.
    const auto overCanvas = [this] {
        QWidget* viewport = editor->imageContainerView->viewport();
        return viewport->mapTo(editor.get(), viewport->rect().center());
    };
    for (const auto& type : {skyTypes.at(2), skyTypes.at(0)}) {
        QMimeData data;
        data.setText(QString::number(type->elementID));
        ASSERT_EQ(drop_test::dragAndDrop(data, editor.get(), overCanvas()), Qt::CopyAction);
        clock().runAll();
        ASSERT_EQ(skies().size(), 1);
        EXPECT_EQ(skies().first()->elementID, type->elementID);
    }
    QMimeData water;
    water.setText(QString::number(waterTypes.at(1)->elementID));
    ASSERT_EQ(drop_test::dragAndDrop(water, editor.get(), overCanvas()), Qt::CopyAction);
    clock().runAll();
    EXPECT_EQ(liveProperties().reflectionID, waterTypes.at(1)->categoryItem);
    EXPECT_GT(liveProperties().reflectionHorizon, 0.1f);
}

TEST_F(SidebarChoicesTest, theMaskButtonShowsWhileAMaskableElementIsSelected)
{
    struct Row {
        const char* name;
        S state;
        qint64 elementID;
        qint64 groupID;
        QString caption;
    };
    const Row rows[] = {
        {"an element in the elements state", S::elementsMode, 200, 1, QStringLiteral("MASK")},
        {"a text in the text state", S::textMode, view_states::TEXT_ELEMENT_ID, 3, QStringLiteral("MASK")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        editor->setViewState(row.state);
        clock().runAll();
        EXPECT_TRUE(maskButton()->isHidden()) << "nothing selected yet";
        ElementView* element = place(row.elementID, row.groupID);
        editor->elementDidTap(element);
        ASSERT_EQ(editor->selectedElement(), element);
        EXPECT_FALSE(maskButton()->isHidden());
        EXPECT_TRUE(maskButton()->isEnabled());
        EXPECT_EQ(maskButton()->text(), row.caption);

        // Clicked, it enters mask painting and stays as the way back out.
        QTest::mouseClick(maskButton(), Qt::LeftButton);
        clock().runAll();
        EXPECT_EQ(editor->viewState, S::maskMode);
        EXPECT_TRUE(element->editMaskMode);
        EXPECT_FALSE(maskButton()->isHidden());
        QTest::mouseClick(maskButton(), Qt::LeftButton);
        clock().runAll();
        EXPECT_EQ(editor->viewState, row.state);

        editor->elementDidTap(element);
        ASSERT_FALSE(maskButton()->isHidden());
        editor->deselectElements();
        EXPECT_TRUE(maskButton()->isHidden()) << "hidden on deselection";
        editor->removeAllElements();
    }

    // A lens flare has no picture to mask, and a sky is not masked here.
    editor->setViewState(S::elementsMode);
    clock().runAll();
    editor->selectCatalogueElement(200);
    ASSERT_FALSE(maskButton()->isHidden()) << "an element added from the library is selected";
    const auto flares = catalogueGroup(GroupType::overlays);
    ASSERT_FALSE(flares.isEmpty());
    editor->selectCatalogueElement(flares.first()->elementID);
    ASSERT_TRUE(editor->selectedElement());
    EXPECT_TRUE(maskButton()->isHidden());
    editor->setViewState(S::skyMode);
    clock().runAll();
    editor->selectCatalogueElement(100);
    ASSERT_TRUE(editor->selectedElement() && editor->selectedElement()->ep->skyLayer);
    EXPECT_TRUE(maskButton()->isHidden());
}

} // namespace
