// The scene toolbar on the real editor, its icons clicked: each action's
// state in the compact and the sidebar layout (the toolbar slides away in
// the compact one; in sidebar mode it stays for all but filters and mask),
// the water icon marked, the button that brings the toolbar back emptying
// the undo history, the home icon's tab bar per idiom, the captions of the
// tool icons, and the editor returning to the scene state whenever its
// sidebar hides or the split view collapses.
#include "app/coordinator/CoordinatorFixture.h"
#include "editor/EditorPictures.h"
#include "editor/EditorSingletons.h"
#include "render/KestruneCore.h"

#include "app/KestruneManager.h"
#include "app/QuennelViewController.h"
#include "editor/panels/SidebarPanels.h"
#include "editor/tools/FilterToolManager.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "widgets/controls/SplitViewController.h"
#include "widgets/controls/ToolIconButton.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using S = MainViewState;

namespace {

class SceneToolbarTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        // Also the catalogues, which hold the services of the test before.
        editor_test::resetSingletons();
        CoordinatorFixture::SetUp();
        editor->loadViewIfNeeded();
        clock().runAll();
    }
    void TearDown() override
    {
        platform::ui::setLocalizationTable({});
        CoordinatorFixture::TearDown();
        editor_test::resetSingletons();
    }

    int shownY() const { return editor->height() - editor->sceneToolbarScrollView->height() + 2; }
    int toolbarY() const { return editor->sceneToolbarScrollView->y(); }

    void pushUndoStep()
    {
        ElementState state;
        state.id = QUuid::createUuid();
        ElementStore::shared().update(state, false, StateChangeType::elementAdd);
    }

    // The scene state in `sidebar` mode, the toolbar in place.
    void startInScene(bool sidebar)
    {
        editor->sidebarMode = sidebar;
        editor->setViewState(S::sceneMode);
        clock().advance(0.5);
        ASSERT_EQ(toolbarY(), shownY());
    }
};

} // namespace

TEST_F(SceneToolbarTest, EachActionInBothLayouts)
{
    struct Row {
        const char* name;
        QPointer<ToolIconButton> MainViewController::*icon;
        S state;            // the state after the action
        bool hidesInSidebar; // the toolbar also slides away in sidebar mode
    };
    const Row rows[] = {
        {"skies", &MainViewController::sceneSkiesIcon, S::skyMode, false},
        {"elements", &MainViewController::sceneElementsIcon, S::elementsMode, false},
        {"overlays", &MainViewController::sceneOverlaysIcon, S::overlaysMode, false},
        {"water", &MainViewController::sceneWaterIcon, S::reflectionMode, false},
        {"filters", &MainViewController::sceneFiltersIcon, S::filters, true},
        {"adjust", &MainViewController::sceneAdjustIcon, S::adjustMode, false},
        {"lens blur", &MainViewController::sceneLensBlurIcon, S::lensBlurMode, false},
    };
    for (bool sidebar : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (sidebar ? " sidebar" : " compact"));
            startInScene(sidebar);
            ToolIconButton* icon = (*editor.*row.icon).data();
            ASSERT_TRUE(icon && icon->isVisible());
            QTest::mouseClick(icon, Qt::LeftButton);
            clock().advance(0.5);
            EXPECT_EQ(editor->viewState, row.state);
            const bool hidden = !sidebar || row.hidesInSidebar;
            EXPECT_EQ(toolbarY(), hidden ? editor->height() : shownY());
            if (hidden) {
                EXPECT_TRUE(editor->showSceneIconsButton->isVisible());
            }
            EXPECT_EQ(editor->sceneWaterIcon->isActive, row.state == S::reflectionMode)
                << "the water icon is marked even with the toolbar off screen";
        }
    }
}

TEST_F(SceneToolbarTest, MaskHidesTheToolbarAndKeepsTheState)
{
    for (bool sidebar : {false, true}) {
        SCOPED_TRACE(sidebar ? "sidebar" : "compact");
        startInScene(sidebar);
        editor->setViewState(S::adjustMode);
        if (sidebar) {
            ASSERT_EQ(toolbarY(), shownY());
        }
        editor->onSceneMask();
        clock().advance(0.1);
        if (sidebar) {
            EXPECT_GT(toolbarY(), shownY()) << "sliding away over 0.2 s";
            EXPECT_LT(toolbarY(), editor->height());
        }
        clock().advance(0.2);
        EXPECT_EQ(toolbarY(), editor->height());
        EXPECT_EQ(editor->viewState, S::adjustMode);
        EXPECT_TRUE(editor->showSceneIconsButton->isVisible());
    }
}

TEST_F(SceneToolbarTest, TheButtonBackEmptiesTheHistoryAndShowsTheToolbar)
{
    startInScene(false);
    QTest::mouseClick(editor->sceneElementsIcon, Qt::LeftButton);
    clock().advance(0.5);
    pushUndoStep();
    pushUndoStep();
    ElementStore::shared().undo();
    ASSERT_EQ(ElementStore::shared().undoStack.size(), 1);
    ASSERT_EQ(ElementStore::shared().redoStack.size(), 1);
    ASSERT_TRUE(editor->showSceneIconsButton->isVisible());

    QTest::mouseClick(editor->showSceneIconsButton, Qt::LeftButton);
    EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());
    EXPECT_TRUE(ElementStore::shared().redoStack.isEmpty());
    EXPECT_EQ(editor->viewState, S::sceneMode);
    clock().advance(0.5);
    EXPECT_EQ(toolbarY(), shownY());
    EXPECT_FALSE(editor->showSceneIconsButton->isVisible()) << "goes as the toolbar slides in";
}

TEST_F(SceneToolbarTest, HomeOpensTheTabBarPerIdiom)
{
    struct Row {
        platform::ui::DeviceIdiom idiom;
        platform::ui::PresentationStyle style;
        QSize size;
    };
    const Row rows[] = {
        {platform::ui::DeviceIdiom::pad, platform::ui::PresentationStyle::formSheet, QSize(1300, 900)},
        {platform::ui::DeviceIdiom::phone, platform::ui::PresentationStyle::fullScreen, QSize()},
    };
    for (const Row& row : rows) {
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        recorder->presentations.clear();
        startInScene(false);
        QTest::mouseClick(editor->sceneProIcon, Qt::LeftButton);
        ASSERT_EQ(recorder->presentations.size(), 1);
        const platform::ui::PresentationRecord& shown = recorder->presentations[0];
        EXPECT_EQ(shown.className, QStringLiteral("QuennelViewController"));
        EXPECT_EQ(shown.style, row.style);
        EXPECT_EQ(shown.preferredContentSize, row.size);
        EXPECT_FALSE(shown.animated);
        auto* tabBar = qobject_cast<QuennelViewController*>(shown.screen.data());
        ASSERT_TRUE(tabBar);
        EXPECT_EQ(tabBar->quennelViewDelegate, static_cast<QuennelViewDelegate*>(editor.get()));
        EXPECT_EQ(tabBar->photoDelegate, static_cast<PDLPhotoDelegate*>(editor.get()));
        platform::ui::Presenter::dismiss(tabBar, false);
        clock().runAll();
    }
}

TEST_F(SceneToolbarTest, ToolIconCaptionsAreLookedUpAndSetLarger)
{
    platform::ui::setLocalizationTable({{QStringLiteral("Elements"), QStringLiteral("Éléments")},
                                        {QStringLiteral("Lens Blur"), QStringLiteral("Flou")}});
    editor->setupSceneToolbar();
    struct Row {
        ToolIconButton* icon;
        const char* caption;
        bool asTemplate;
    };
    const Row rows[] = {
        {editor->sceneElementsIcon, "Éléments", true}, {editor->sceneOverlaysIcon, "LensFlares", true},
        {editor->sceneFiltersIcon, "Filters", false},  {editor->sceneLensBlurIcon, "Flou", true},
        {editor->sceneAdjustIcon, "Adjust", true},     {editor->sceneCropIcon, "Crop", false},
    };
    const QFont large = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 14);
    const QFont small = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 11);
    ASSERT_NE(large, small);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(row.icon->titleLabel2->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(row.icon->imageIsTemplate(), row.asTemplate);
        EXPECT_EQ(row.icon->titleLabel2->font(), large);
    }
    EXPECT_TRUE(editor->sceneToolbarScrollView->isVisible());
    // The other four keep the captions of the layout, in the same size.
    for (ToolIconButton* icon : {editor->sceneProIcon.data(), editor->sceneSkiesIcon.data(),
                                 editor->sceneWaterIcon.data(), editor->sceneImportIcon.data()}) {
        EXPECT_FALSE(icon->titleLabel2->text().isEmpty());
        EXPECT_EQ(icon->titleLabel2->font(), large);
    }
}

TEST_F(SceneToolbarTest, ClosingTheSidebarEndsInTheSceneState)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    SplitViewController split;
    split.setViewController(editor->sidebar_adjustments.get(), SplitViewController::Column::primary);
    split.setViewController(editor.get(), SplitViewController::Column::secondary);
    split.delegate = editor.get();
    KestruneManager& manager = KestruneManager::shared();
    manager.splitViewController = &split;
    manager.mainViewController = editor.get();

    enum class Close { coordinator, systemHide, collapse };
    const S states[] = {S::skyMode, S::elementsMode, S::reflectionMode, S::filters, S::adjustMode,
                        S::lensBlurMode, S::maskMode};
    for (Close close : {Close::coordinator, Close::systemHide, Close::collapse}) {
        for (S state : states) {
            SCOPED_TRACE(std::string(mainViewStateName(state)) + " close " + std::to_string(int(close)));
            split.showColumn(SplitViewController::Column::primary);
            editor->sidebarMode = true;
            editor->displayModeButton->hide();
            editor->setViewState(state);
            clock().advance(0.5);
            switch (close) {
            case Close::coordinator: manager.hideSidebar(); break;
            case Close::systemHide: split.hideColumn(SplitViewController::Column::primary); break;
            case Close::collapse: editor->didCollapse(split); break;
            }
            EXPECT_FALSE(editor->sidebarMode) << "at once";
            EXPECT_EQ(editor->viewState, state) << "the switch waits for the next turn";
            clock().runPending();
            EXPECT_EQ(editor->viewState, S::sceneMode);
            clock().advance(0.5);
            EXPECT_EQ(toolbarY(), shownY());
            EXPECT_TRUE(editor->showSceneIconsButton->isHidden()) << "the compact layout shows the scene tools";
            if (close == Close::coordinator) {
                EXPECT_FALSE(split.isColumnVisible(SplitViewController::Column::primary));
                EXPECT_FALSE(editor->displayModeButton->isHidden());
            }
        }
    }
    // The end of the user's gesture changes nothing.
    editor->sidebarMode = true;
    editor->setViewState(S::adjustMode);
    editor->interactivePresentationGestureDidEnd(split);
    clock().runAll();
    EXPECT_TRUE(editor->sidebarMode);
    EXPECT_EQ(editor->viewState, S::adjustMode);
    manager.splitViewController = nullptr;
    split.setViewController(nullptr, SplitViewController::Column::secondary);
    split.setViewController(nullptr, SplitViewController::Column::primary);
}

TEST_F(SceneToolbarTest, FiltersAndAdjustStartOnTheFirstToolAndCropOpensTheCropSheet)
{
    for (QPointer<ToolIconButton> MainViewController::*icon :
         {&MainViewController::sceneFiltersIcon, &MainViewController::sceneAdjustIcon}) {
        startInScene(false);
        ASSERT_FALSE(editor->filterToolManager->allTools.isEmpty());
        editor->filterToolManager->activeTool = editor->filterToolManager->allTools.last().type;
        QTest::mouseClick((*editor.*icon).data(), Qt::LeftButton);
        clock().advance(0.5);
        EXPECT_EQ(editor->filterToolManager->activeTool, editor->filterToolManager->allTools.first().type);
    }

    // The crop icon is the crop button: the history goes, the crop sheet opens
    // over the photo.
    KestruneCore::installAsRenderCore();
    editor->setBaseImage(editor_test::landscape(400, 300), false, false, false);
    clock().runAll();
    startInScene(false);
    pushUndoStep();
    recorder->presentations.clear();
    QTest::mouseClick(editor->sceneCropIcon, Qt::LeftButton);
    EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());
    ASSERT_EQ(recorder->presentations.size(), 1);
    EXPECT_EQ(recorder->presentations[0].className, QStringLiteral("CropViewController"));
    platform::ui::Presenter::dismiss(recorder->presentations[0].screen, false);
    clock().runAll();
    // The render core goes after the editor that uses it.
    editor.reset();
    clock().runAll();
    RenderCoreInterface::setSharedProvider(nullptr);
    KestruneCore::resetShared();
}
