// The element library over the shipped catalogue: titles and buttons by mode,
// sections, headers and tiles per group, the tile sizes, clicks and drags, the
// category buttons, an empty catalogue, and the sheet the real editor presents.
#include "canvas/element/ElementView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/EditorSingletons.h"
#include "editor/panels/CellImageView.h"
#include "editor/panels/ElementCell.h"
#include "editor/panels/SidebarPanels.h"
#include "model/RenderCoreInterface.h"
#include "platform/resources/Resources.h"
#include "render/KestruneCore.h"
#include "widgets/controls/CategoryButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::ui::DeviceIdiom;
using platform::ui::ScopedIdiomOverride;

namespace {

// Records what the library hands over.
struct RecordingDelegate : ElementsViewDelegate {
    QList<qint64> chosen;
    void selectCatalogueElement(qint64 elementID) override { chosen.append(elementID); }
    void addImportedElement(const QImage&, bool) override {}
    void addImportedSky(const QImage&) override {}
};

class ElementLibraryTest : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        // The shipped catalogue, as the editor loads it when it starts.
        OELoadManager::shared().loadData();
    }
    void TearDown() override
    {
        library.reset();
        EditorTest::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
    }

    // A library of `group` in a mode, laid out at 400 × 900 with its grid loaded.
    ElementsViewController* open(GroupType group, bool sidebar)
    {
        library = std::make_unique<ElementsViewController>();
        library->sideBarMode = sidebar;
        library->groupType = group;
        library->reloadElements();
        library->resize(400, 900);
        library->show();
        clock().runAll();
        library->elementCollectionView->layoutIfNeeded();
        return library.get();
    }

    static QList<std::shared_ptr<OEElementType>> typesOf(GroupType group)
    {
        QList<std::shared_ptr<OEElementType>> found;
        for (const auto& type : OELoadManager::shared().elementTypes)
            if (type->groupID == qint64(group))
                found.append(type);
        return found;
    }

    std::unique_ptr<ElementsViewController> library;
};

TEST_F(ElementLibraryTest, titleAndButtonsFollowTheGroupAndTheMode)
{
    const std::pair<GroupType, QString> titles[] = {{GroupType::skies, "SKIES"},
                                                    {GroupType::elements, "ELEMENTS"},
                                                    {GroupType::overlays, "OVERLAYS"},
                                                    {GroupType::reflections, "WATER"},
                                                    {GroupType::text, "SKIES"}};
    for (const auto& [group, title] : titles) {
        open(group, true);
        EXPECT_EQ(library->titleLabel->text(), title);
    }

    open(GroupType::elements, true);
    EXPECT_TRUE(library->dragLabel->isVisible());
    EXPECT_EQ(library->dragLabel->text(), QStringLiteral("Drag onto your photo"));
    EXPECT_FALSE(library->closeButton->isVisible());
    EXPECT_TRUE(library->displayModeButton->isVisible());
    EXPECT_TRUE(library->importButton->isVisible());
    EXPECT_TRUE(library->helpButton->isVisible());

    open(GroupType::elements, false);
    EXPECT_FALSE(library->dragLabel->isVisible());
    EXPECT_TRUE(library->closeButton->isVisible());
    EXPECT_FALSE(library->displayModeButton->isVisible());
}

TEST_F(ElementLibraryTest, sectionsHeadersAndTilesComeFromTheCatalogue)
{
    const GroupType groups[] = {GroupType::skies, GroupType::elements, GroupType::overlays, GroupType::reflections};
    const platform::Resources& resources = platform::Resources::shared();
    for (GroupType group : groups) {
        SCOPED_TRACE(int(group));
        open(group, true);
        CollectionView* grid = library->elementCollectionView;
        const auto types = typesOf(group);
        ASSERT_FALSE(types.isEmpty());
        const int sections = int(OELoadManager::shared().getCategoryCountByGroupType(
            ElementsViewController::catalogueGroupName(group)));
        ASSERT_EQ(grid->numberOfSections(), sections);
        int total = 0;
        for (int s = 0; s < sections; ++s)
            total += grid->numberOfItemsInSection(s);
        EXPECT_EQ(total, types.size());

        // Every tile on screen shows its own type's icon, whatever the group.
        const QList<IndexPath> visible = grid->indexPathsForVisibleItems();
        ASSERT_FALSE(visible.isEmpty());
        for (const IndexPath& path : visible) {
            auto* cell = dynamic_cast<ElementCell*>(grid->cellForItemAtIndexPath(path));
            ASSERT_NE(cell, nullptr);
            const auto type = library->elementTypeAt(path, group);
            ASSERT_TRUE(type);
            EXPECT_EQ(type->categoryID, path.section);
            EXPECT_EQ(type->categoryItem, path.item);
            EXPECT_EQ(cell->elementID, type->elementID);
            ASSERT_TRUE(type->iconPath);
            EXPECT_EQ(cell->thumbnailImageView->image(), resources.image(*type->iconPath)) << type->iconPath->toStdString();
        }
        // The headers read the category in upper case; the buttons carry the same names.
        for (int s = 0; s < std::min(sections, 5); ++s) {
            const auto first = library->elementTypeAt({s, 0}, group);
            EXPECT_EQ(library->categoryButtons[s]->isHidden(), false);
            EXPECT_EQ(library->categoryButtons[s]->titleLabel2->text(), first->category->toUpper());
        }
        for (int s = sections; s < 5; ++s)
            EXPECT_TRUE(library->categoryButtons[s]->isHidden());
        const QList<QLabel*> headers = grid->findChildren<QLabel*>();
        bool headerShown = false;
        for (QLabel* label : headers)
            if (label->isVisible() && label->text() == library->elementTypeAt({0, 0}, group)->category->toUpper())
                headerShown = true;
        EXPECT_TRUE(headerShown);
    }
}

TEST_F(ElementLibraryTest, tilesTakeTheirShareOfTheWidthAtOnePointSevenFive)
{
    struct Case {
        bool sidebar;
        DeviceIdiom idiom;
        int perRow;
    };
    const Case cases[] = {{true, DeviceIdiom::pad, 2}, {false, DeviceIdiom::pad, 4}, {false, DeviceIdiom::phone, 3}};
    for (const Case& c : cases) {
        ScopedIdiomOverride idiom(c.idiom);
        open(GroupType::elements, c.sidebar);
        CollectionView* grid = library->elementCollectionView;
        for (int width : {400, 700}) {
            library->resize(width, 900);
            grid->layoutIfNeeded();
            const double section = grid->viewport()->width() - 2 * ElementGridLayout::inset;
            const auto attributes = grid->collectionViewLayout()->layoutAttributesForItemAtIndexPath({0, 0});
            ASSERT_TRUE(attributes);
            const QRectF place = attributes->frame.adjusted(-5, -5, 5, 5);
            EXPECT_NEAR(place.width(), section / c.perRow, 1e-6) << c.perRow << " " << width;
            EXPECT_NEAR(place.width() / place.height(), 1.75, 1e-6);
            // The tile on screen follows the new width without being rebuilt.
            auto* cell = grid->cellForItemAtIndexPath({0, 0});
            ASSERT_NE(cell, nullptr);
            EXPECT_NEAR(cell->width(), attributes->frame.width(), 1.0);
        }
    }
}

TEST_F(ElementLibraryTest, aSheetClickHandsTheIDAndClosesASidebarClickDoesNothing)
{
    RecordingDelegate recording;
    open(GroupType::overlays, true);
    library->delegate = &recording;
    library->didSelectItemAtIndexPath(library->elementCollectionView, {0, 1});
    EXPECT_TRUE(recording.chosen.isEmpty());
    EXPECT_TRUE(recorder->dismissals.isEmpty());

    for (ElementsViewDelegate* delegate : {static_cast<ElementsViewDelegate*>(&recording),
                                           static_cast<ElementsViewDelegate*>(nullptr)}) {
        auto* sheet = new ElementsViewController;
        sheet->sideBarMode = false;
        sheet->groupType = GroupType::overlays;
        sheet->delegate = delegate;
        sheet->reloadElements();
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::pageSheet;
        options.animated = false;
        auto* host = new QWidget;
        host->resize(1000, 800);
        platform::ui::Presenter::present(sheet, host, options);
        clock().runAll();
        const qsizetype before = recorder->dismissals.size();
        sheet->didSelectItemAtIndexPath(sheet->elementCollectionView, {0, 1});
        ASSERT_EQ(recorder->dismissals.size(), before + 1);
        EXPECT_FALSE(recorder->dismissals.last().animated);
        clock().runAll();
        delete host;
    }
    ASSERT_EQ(recording.chosen.size(), 1);
    EXPECT_EQ(recording.chosen.first(), library->elementTypeAt({0, 1}, GroupType::overlays)->elementID);
}

TEST_F(ElementLibraryTest, dragsCarryTheIDAndCategoryButtonsScroll)
{
    open(GroupType::elements, true);
    CollectionView* grid = library->elementCollectionView;
    const auto type = library->elementTypeAt({1, 2}, GroupType::elements);
    ASSERT_TRUE(type);
    EXPECT_EQ(library->dragTextForItem(grid, {1, 2}), QString::number(type->elementID));

    library->resize(400, 300);
    grid->layoutIfNeeded();
    library->onCategory(2);
    EXPECT_TRUE(library->categoryButtons[1]->isActive);
    EXPECT_FALSE(library->categoryButtons[0]->isActive);
    const auto second = grid->collectionViewLayout()->layoutAttributesForItemAtIndexPath({1, 0});
    ASSERT_TRUE(second);
    EXPECT_GT(grid->contentOffset().y(), 0);
    EXPECT_NEAR(grid->contentOffset().y(), std::min(second->frame.top(), grid->collectionViewLayout()->collectionViewContentSize().height() - grid->viewport()->height()), 1.0);

    // A button past the last section is hidden and does nothing.
    const int sections = grid->numberOfSections();
    if (sections < 5) {
        const QPointF before = grid->contentOffset();
        library->onCategory(5);
        EXPECT_TRUE(library->categoryButtons[4]->isHidden());
        EXPECT_TRUE(library->categoryButtons[1]->isActive);
        EXPECT_EQ(grid->contentOffset(), before);
    }
}

// The sidebar's one library moving to another group: the grid shows that
// group from its top with its first tab lit, whatever the group before had
// scrolled to or lit, and with every tab of the new group back.
TEST_F(ElementLibraryTest, anotherGroupShowsFromItsTopWithItsFirstTabLit)
{
    struct Switch {
        GroupType from;
        GroupType to;
    };
    const Switch switches[] = {{GroupType::skies, GroupType::elements},
                               {GroupType::elements, GroupType::overlays},
                               {GroupType::overlays, GroupType::skies},
                               {GroupType::elements, GroupType::skies}};
    for (const Switch& change : switches) {
        SCOPED_TRACE(QStringLiteral("%1 to %2").arg(int(change.from)).arg(int(change.to)).toStdString());
        open(change.from, true);
        library->resize(400, 300);
        CollectionView* grid = library->elementCollectionView;
        grid->layoutIfNeeded();
        // Scrolled down by the last tab of the group (or the wheel's worth
        // when it has one section), which that tab then lights.
        int last = 0;
        while (last + 1 < 5 && !library->categoryButtons[last + 1]->isHidden())
            ++last;
        if (last > 0)
            library->onCategory(last + 1);
        else
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        ASSERT_GT(grid->contentOffset().y(), 0);

        library->groupType = change.to;
        library->reloadElements();
        clock().runAll();
        grid->layoutIfNeeded();

        EXPECT_EQ(grid->contentOffset(), QPointF(0, 0)) << "the grid kept the other group's offset";
        const int sections = grid->numberOfSections();
        for (int n = 0; n < 5; ++n) {
            EXPECT_EQ(library->categoryButtons[n]->isHidden(), n >= sections) << "tab " << n + 1;
            EXPECT_EQ(library->categoryButtons[n]->isActive, n == 0) << "tab " << n + 1;
        }
        // The same group shown again keeps where the user left it.
        if (sections > 1) {
            library->onCategory(2);
            const QPointF left = grid->contentOffset();
            library->reloadElements();
            clock().runAll();
            EXPECT_EQ(grid->contentOffset(), left);
            EXPECT_TRUE(library->categoryButtons[1]->isActive);
        }
    }
}

TEST_F(ElementLibraryTest, anEmptyCatalogueShowsNothingAndCrashesNothing)
{
    OELoadManager::shared().elementTypes.clear();
    RecordingDelegate recording;
    open(GroupType::elements, false);
    library->delegate = &recording;
    CollectionView* grid = library->elementCollectionView;
    EXPECT_EQ(grid->numberOfSections(), 1);
    EXPECT_EQ(grid->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(library->dragTextForItem(grid, {0, 0}).isEmpty());
    library->didSelectItemAtIndexPath(grid, {0, 0});
    EXPECT_TRUE(recording.chosen.isEmpty());
    for (CategoryButton* button : library->categoryButtons)
        EXPECT_TRUE(button->isHidden());
    library->onCategory(1);
    EXPECT_EQ(library->elementTypeAt({0, 0}, GroupType::elements), nullptr);
}

TEST_F(ElementLibraryTest, theEditorPresentsASheetThatAddsTheClickedElementAndEscapeCloses)
{
    ScopedIdiomOverride idiom(DeviceIdiom::phone);
    editor = std::make_unique<MainViewController>();
    editor->resize(1200, 800);
    editor->show();
    clock().runAll();
    editor->setViewState(MainViewState::elementsMode);
    clock().runAll();

    const qsizetype shown = recorder->presentations.size();
    editor->onShowElements();
    ASSERT_EQ(recorder->presentations.size(), shown + 1);
    auto* sheet = qobject_cast<ElementsViewController*>(recorder->presentations.last().screen.data());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(recorder->presentations.last().style, platform::ui::PresentationStyle::pageSheet);
    EXPECT_FALSE(recorder->presentations.last().animated);
    EXPECT_FALSE(sheet->sideBarMode);
    clock().runAll();

    const qsizetype before = editor->elementViews().size();
    const auto type = sheet->elementTypeAt({0, 0}, sheet->groupType);
    ASSERT_TRUE(type);
    sheet->didSelectItemAtIndexPath(sheet->elementCollectionView, {0, 0});
    clock().runAll();
    ASSERT_EQ(editor->elementViews().size(), before + 1);
    EXPECT_EQ(editor->elementViews().last()->elementID, type->elementID);
    EXPECT_EQ(recorder->dismissals.last().className, QStringLiteral("ElementsViewController"));

    editor->onShowElements();
    auto* second = qobject_cast<ElementsViewController*>(recorder->presentations.last().screen.data());
    ASSERT_NE(second, nullptr);
    const qsizetype closed = recorder->dismissals.size();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(second, &escape);
    ASSERT_EQ(recorder->dismissals.size(), closed + 1);
    EXPECT_FALSE(recorder->dismissals.last().animated);
    EXPECT_EQ(recorder->dismissals.last().className, QStringLiteral("ElementsViewController"));
}

} // namespace
