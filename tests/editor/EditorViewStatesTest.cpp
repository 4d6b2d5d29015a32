// The view states on the real editor screen: the split view's sidebar
// following the state, every state's panels and controls in both layouts,
// which canvas elements stay editable, the sky element's selection and
// sliders, the scene toolbar's 0.2-second moves on the dispatch clock, and
// the layout pass keeping a tall window's portrait arrangement.
#include "app/coordinator/CoordinatorFixture.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/EditorLayoutFrames.h"
#include "editor/ViewStateConfiguration.h"
#include "editor/panels/SidebarPanels.h"
#include "editor/tools/ElementToolManager.h"
#include "catalogue/OEElementType.h"
#include "model/OEElementProperties.h"
#include "platform/ui/DeviceIdiom.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

using namespace view_states;
using S = MainViewState;

namespace {

class EditorViewStatesTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        CoordinatorFixture::SetUp();
        editor->loadViewIfNeeded();
        clock().runAll();
    }

    // An element of the canvas with its group and identity.
    ElementView* addCanvasElement(qint64 groupID, qint64 elementID, bool skyLayer = false, bool videoLayer = false)
    {
        QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        auto* element = new ElementView(new CanvasImageView(picture), elementID);
        element->ep->groupID = groupID;
        element->ep->skyLayer = skyLayer;
        element->ep->videoLayer = videoLayer;
        element->setTag(ElementView::elementTag);
        editor->imageView->addSubview(element);
        return element;
    }

    QWidget* panel(Panel p) const
    {
        switch (p) {
        case Panel::elementsView: return editor->elementsView;
        case Panel::elementCategoryView: return editor->elementCategoryView;
        case Panel::elementToolsView: return editor->elementToolsView;
        case Panel::filtersView: return editor->filtersView;
        case Panel::filterCategoryView: return editor->filterCategoryView;
        case Panel::filterToolsView: return editor->filterToolsView;
        case Panel::maskIconView: return editor->maskIconView;
        case Panel::maskSlider: return editor->maskSlider;
        case Panel::maskEditButton: return editor->maskEditButton;
        case Panel::slider: return editor->slider;
        case Panel::showElementsIcon: return editor->showElementsIcon;
        case Panel::imageView:
        case Panel::imageView2: return nullptr;
        }
        return nullptr;
    }
};

TEST_F(EditorViewStatesTest, StateChangeMovesTheSplitViewsPrimaryColumn)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    SplitViewController split;
    split.setViewController(editor.get(), SplitViewController::Column::secondary);
    KestruneManager& manager = KestruneManager::shared();
    manager.splitViewController = &split;
    manager.mainViewController = editor.get();
    ElementsViewController* elements = editor->sidebar_elements.get();

    struct Row {
        S state;
        bool sidebar;
        QWidget* primary;
        GroupType libraryGroup;
        S libraryState;
    };
    const Row rows[] = {
        {S::skyMode, true, elements, GroupType::skies, S::skyMode},
        {S::lensBlurMode, true, editor->sidebar_lensblur.get(), GroupType::skies, S::skyMode},
        {S::overlaysMode, true, elements, GroupType::overlays, S::overlaysMode},
        {S::filters, true, editor->sidebar_adjustments.get(), GroupType::overlays, S::overlaysMode},
        {S::reflectionMode, false, elements, GroupType::reflections, S::reflectionMode},
        {S::sceneMode, false, editor->sidebar_adjustments.get(), GroupType::reflections, S::reflectionMode},
        // Text and mask put the element library in with the elements group and state.
        {S::textMode, false, elements, GroupType::elements, S::elementsMode},
        {S::lensBlurMode, false, editor->sidebar_lensblur.get(), GroupType::elements, S::elementsMode},
        {S::maskMode, true, elements, GroupType::elements, S::elementsMode},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(mainViewStateName(row.state)) + (row.sidebar ? " sidebar" : " compact"));
        editor->sidebarMode = row.sidebar;
        editor->setViewState(row.state);
        EXPECT_EQ(editor->viewState, row.state);
        EXPECT_EQ(split.viewController(SplitViewController::Column::primary), row.primary);
        EXPECT_EQ(elements->groupType, row.libraryGroup);
        EXPECT_EQ(elements->viewState, row.libraryState);
    }
}

TEST_F(EditorViewStatesTest, EachStatesPanelsAndControlsOnTheScreen)
{
    const QList<Panel> switched = {Panel::elementsView, Panel::elementCategoryView, Panel::elementToolsView,
                                   Panel::filtersView,  Panel::filterCategoryView,  Panel::filterToolsView,
                                   Panel::maskIconView, Panel::maskSlider,          Panel::maskEditButton,
                                   Panel::slider};
    for (Layout layout : {Layout::compact, Layout::sidebar}) {
        for (int i = 0; i <= 9; ++i) {
            const S state = S(i);
            SCOPED_TRACE(std::string(mainViewStateName(state)) + (layout == Layout::sidebar ? " sidebar" : " compact"));
            editor->sidebarMode = layout == Layout::sidebar;
            // Start from a state that shows much, so that every reset shows.
            editor->setViewState(S::reflectionMode);
            editor->setViewState(state);
            clock().advance(0.5);
            const ViewStateConfiguration c = viewStateConfiguration(state, layout);
            for (Panel p : switched) {
                QWidget* widget = panel(p);
                ASSERT_NE(widget, nullptr);
                bool shown = c.shows(p);
                // With no sky on the canvas the sky state's tools have nothing to act on.
                if (state == S::skyMode && p == Panel::elementToolsView)
                    shown = false;
                // Without the sidebar, Adjust is its strip of adjustment tools;
                // the preset categories belong to the filters.
                if (state == S::adjustMode && layout == Layout::compact && p == Panel::filterToolsView)
                    shown = true;
                if (state == S::adjustMode && layout == Layout::compact && p == Panel::filterCategoryView)
                    shown = false;
                EXPECT_EQ(widget->isHidden(), !shown) << "panel " << int(p);
            }
            EXPECT_TRUE(editor->skyVideoSlider->isHidden());
            if (c.shows(Panel::imageView2)) {
                EXPECT_FALSE(editor->imageView2->isHidden());
            }
            if (c.caption) {
                EXPECT_EQ(editor->sceneLabel->text(), c.caption->toUpper());
            }
            if (c.slidersIconEnabled) {
                EXPECT_EQ(editor->slidersIcon->isEnabled(), *c.slidersIconEnabled);
            }
            if (c.slidersIconAlpha) {
                EXPECT_DOUBLE_EQ(ViewHelpers::alpha(editor->slidersIcon), *c.slidersIconAlpha);
            }
            if (c.layersIconEnabled) {
                EXPECT_EQ(editor->layersIcon->isEnabled(), *c.layersIconEnabled);
            }
            if (c.sliderEnabled) {
                EXPECT_EQ(editor->slider->isEnabled(), *c.sliderEnabled);
            }
            if (c.filterToolsTouches) {
                EXPECT_EQ(editor->filterToolsView->testAttribute(Qt::WA_TransparentForMouseEvents),
                          !*c.filterToolsTouches);
            }
            if (c.filterToolCollectionTouches && editor->filterToolCollectionView) {
                EXPECT_EQ(editor->filterToolCollectionView->testAttribute(Qt::WA_TransparentForMouseEvents),
                          !*c.filterToolCollectionTouches);
            }
            EXPECT_EQ(editor->groupType, c.group);

            // The scene toolbar: shown only in the scene state; in the compact
            // layout every other state moved it below the view.
            const QRect toolbar = editor->sceneToolbarScrollView->geometry();
            if (state == S::sceneMode) {
                EXPECT_EQ(toolbar.y(), editor->height() - toolbar.height() + 2);
            } else if (layout == Layout::compact) {
                EXPECT_EQ(toolbar.y(), editor->height());
            }
            if (layout == Layout::compact) {
                // Shown while the scene tools are away, except in mask editing.
                EXPECT_EQ(editor->showSceneIconsButton->isHidden(), state == S::maskMode || state == S::sceneMode);
            }

            // The marked icons.
            const bool water = layout == Layout::sidebar && state == S::reflectionMode;
            EXPECT_EQ(editor->sceneWaterIcon->isActive, water);
            const bool adjust = layout == Layout::sidebar && (state == S::adjustMode || state == S::sceneMode);
            EXPECT_EQ(editor->sceneAdjustIcon->isActive, adjust);
            EXPECT_EQ(editor->sceneLensBlurIcon->isActive, state == S::lensBlurMode);
        }
    }
    // The mask state: selected look of the mask button and its single-space caption.
    editor->sidebarMode = false;
    editor->setViewState(S::maskMode);
    EXPECT_EQ(editor->sceneLabel->text(), QStringLiteral(" "));
    EXPECT_EQ(editor->maskEditButton->palette().color(QPalette::Button), QColor(Qt::white));
    EXPECT_EQ(editor->maskEditButton->palette().color(QPalette::ButtonText), QColor(Qt::black));
    editor->setViewState(S::skyMode);
    EXPECT_EQ(editor->maskEditButton->text(), QStringLiteral("SKY MASK"));
    EXPECT_EQ(editor->maskEditButton->palette().color(QPalette::ButtonText), QColor(Qt::white));
    // The scene state keeps the caption of the state before.
    editor->setViewState(S::sceneMode);
    EXPECT_EQ(editor->sceneLabel->text(), QStringLiteral("SKIES"));
}

TEST_F(EditorViewStatesTest, EditabilityOfTheCanvasElements)
{
    editor->sidebarMode = false;
    ElementView* sky = addCanvasElement(0, 12, true);
    ElementView* element = addCanvasElement(1, 40);
    ElementView* overlay = addCanvasElement(2, 70);
    ElementView* text = addCanvasElement(1, TEXT_ELEMENT_ID);
    ElementView* deleted = addCanvasElement(1, 41);
    deleted->isDeleted = true;
    deleted->isEditable = false;
    const QList<ElementView*> all = {sky, element, overlay, text};

    struct Row {
        S state;
        QList<ElementView*> editable;
    };
    const Row rows[] = {
        {S::skyMode, {sky}},
        {S::elementsMode, {element, text}},
        {S::overlaysMode, {overlay}},
        {S::textMode, {text}},
        {S::reflectionMode, {sky, element, overlay, text}},
        // The whole-picture states keep what the state before set.
        {S::filters, {sky, element, overlay, text}},
        {S::adjustMode, {sky, element, overlay, text}},
        {S::sceneMode, {sky, element, overlay, text}},
        {S::overlaysMode, {overlay}},
        {S::lensBlurMode, {overlay}},
        {S::maskMode, {overlay}},
    };
    for (bool sidebar : {false, true}) {
        editor->sidebarMode = sidebar;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(mainViewStateName(row.state)) + (sidebar ? " sidebar" : " compact"));
            editor->setViewState(row.state);
            for (ElementView* view : all) {
                const bool editable = row.editable.contains(view);
                EXPECT_EQ(view->isEditable, editable) << view->elementID;
                EXPECT_EQ(view->isUserInteractionEnabled(), editable) << view->elementID;
            }
            // A deleted element is left as it is.
            EXPECT_FALSE(deleted->isEditable);
        }
    }
    // In the water state every element may be touched and none shows handles.
    editor->setViewState(S::reflectionMode);
    for (ElementView* view : all)
        EXPECT_FALSE(view->showEditingHandlers());
}

TEST_F(EditorViewStatesTest, SkyStateSelectsTheSkyAndPicksItsSlider)
{
    editor->sidebarMode = false;
    // No sky: nothing selected, both sliders hidden.
    editor->setViewState(S::skyMode);
    EXPECT_EQ(editor->selectedElement(), nullptr);
    EXPECT_TRUE(editor->slider->isHidden());
    EXPECT_TRUE(editor->skyVideoSlider->isHidden());

    ElementView* element = addCanvasElement(1, 40);
    ElementView* sky = addCanvasElement(0, 12, true, true);
    editor->setViewState(S::skyMode);
    EXPECT_EQ(editor->selectedElement(), sky);
    EXPECT_TRUE(sky->maskEraseMode);
    EXPECT_TRUE(sky->isEditable);
    EXPECT_FALSE(element->isEditable);
    EXPECT_FALSE(editor->skyVideoSlider->isHidden());
    EXPECT_TRUE(editor->slider->isHidden());

    sky->ep->videoLayer = false;
    editor->setViewState(S::skyMode);
    EXPECT_TRUE(editor->skyVideoSlider->isHidden());
    EXPECT_FALSE(editor->slider->isHidden());

    // The whole-picture states drop the selection and its mask-edit flag
    // without the setter's effects.
    sky->editMaskMode = true;
    editor->setViewState(S::filters);
    EXPECT_EQ(editor->selectedElement(), nullptr);
    EXPECT_FALSE(sky->editMaskMode);
    EXPECT_FALSE(sky->showEditingHandlers());
}

TEST_F(EditorViewStatesTest, StatesLoadTheirElementTools)
{
    editor->sidebarMode = false;
    ElementToolManager* tools = editor->elementToolManager.get();
    ASSERT_NE(tools, nullptr);
    auto types = [](const QList<FilterToolItem>& items) {
        QList<FilterToolType> list;
        for (const FilterToolItem& item : items)
            list.append(item.type);
        return list;
    };
    // Water: the water tools, the horizon active, the slider showing its value.
    editor->setViewState(S::reflectionMode);
    EXPECT_EQ(types(tools->allTools), types(ElementToolManager::waterTools()));
    EXPECT_EQ(tools->activeTool, FilterToolType::reflectionHorizon);
    EXPECT_FLOAT_EQ(editor->slider->value(), tools->activeToolValue());
    EXPECT_FALSE(editor->elementToolsView->isHidden());
    EXPECT_TRUE(editor->slider->isEnabled());

    // Elements: the tools of a fresh element type that is no sky.
    editor->setViewState(S::elementsMode);
    const bool phone = platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone;
    EXPECT_EQ(types(tools->allTools), types(ElementToolManager::toolsFor(OEElementType(), phone)));

    // An imported sky: the tools of a fresh sky type, the first one active.
    ElementView* sky = addCanvasElement(0, IMPORT_SKY_ID, true);
    editor->setViewState(S::skyMode);
    OEElementType freshSky;
    freshSky.skyLayer = true;
    EXPECT_EQ(types(tools->allTools), types(ElementToolManager::toolsFor(freshSky, phone)));
    ASSERT_FALSE(tools->allTools.isEmpty());
    EXPECT_EQ(tools->activeTool, tools->allTools.first().type);
    EXPECT_EQ(tools->ep, sky->ep);
}

TEST_F(EditorViewStatesTest, SceneToolbarSlidesOnTheDispatchClock)
{
    editor->sidebarMode = false;
    editor->setViewState(S::adjustMode);
    QScrollArea* toolbar = editor->sceneToolbarScrollView;
    const int h = editor->height();
    const int shownY = h - toolbar->height() + 2;
    ASSERT_EQ(toolbar->y(), h);
    const int x = toolbar->x();

    editor->setViewState(S::sceneMode);
    // The move has begun, not ended.
    EXPECT_EQ(toolbar->y(), h);
    clock().advance(0.1);
    EXPECT_LT(toolbar->y(), h);
    EXPECT_GT(toolbar->y(), shownY);
    clock().advance(0.15);
    EXPECT_EQ(toolbar->y(), shownY);
    EXPECT_EQ(toolbar->x(), x);
    // The scene tools are back: no button to bring them back.
    EXPECT_TRUE(editor->showSceneIconsButton->isHidden());

    // Hiding with animation; a switch in the middle sets the final place at once.
    editor->hideSceneToolbar(true);
    clock().advance(0.1);
    EXPECT_GT(toolbar->y(), shownY);
    EXPECT_LT(toolbar->y(), h);
    editor->setViewState(S::filters);
    EXPECT_EQ(toolbar->y(), h);
    clock().advance(0.5);
    EXPECT_EQ(toolbar->y(), h);

    // showSceneToolbar marks the elements icon for the filters state.
    editor->showSceneToolbar(false, true);
    EXPECT_EQ(toolbar->y(), shownY);
    EXPECT_TRUE(editor->sceneElementsIcon->isActive);
    EXPECT_TRUE(editor->filtersView->isHidden());
}

TEST_F(EditorViewStatesTest, LayoutPassKeepsATallWindowInPortrait)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    editor->resize(800, 1100);
    editor->viewDidLayoutSubviews();
    EXPECT_EQ(editor->slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(editor->elementToolsView->height(), 70);
    // A second pass does not flip it back to landscape.
    editor->viewDidLayoutSubviews();
    EXPECT_EQ(editor->elementToolsView->height(), 70);

    editor->resize(1200, 800);
    editor->viewDidLayoutSubviews();
    EXPECT_EQ(editor->slider->orientation(), Qt::Vertical);
    EXPECT_EQ(editor->elementToolsView->geometry(), QRect(1200 - 85, 90, 88, 800 - 273));
    EXPECT_EQ(editor->slider->geometry().right() + 1, editor->elementToolsView->x());
    // Upright, the slider's thumb climbs with the value: at the top for the maximum.
    PDLSlider* slider = editor->slider;
    slider->setRange(0, 1);
    slider->setValue(1);
    const QImage upright = slider->grab().toImage();
    const int middle = slider->width() / 2;
    EXPECT_EQ(upright.pixelColor(middle * upright.devicePixelRatio(), 14 * upright.devicePixelRatio()),
              QColor(Qt::white));
    slider->setValue(0);
    const QImage low = slider->grab().toImage();
    EXPECT_EQ(low.pixelColor(middle * low.devicePixelRatio(), (slider->height() - 14) * low.devicePixelRatio()),
              QColor(Qt::white));
    EXPECT_NE(low.pixelColor(middle * low.devicePixelRatio(), 14 * low.devicePixelRatio()), QColor(Qt::white));

    // A desktop window narrower than the scene toolbar: at least 622 points
    // (wider when the captions need it), scrolling, every icon on it and
    // none over its neighbour.
    editor->resize(500, 400);
    editor->viewDidLayoutSubviews();
    QWidget* row = editor->sceneToolbarView;
    EXPECT_GE(row->width(), 622);
    EXPECT_EQ(editor->sceneToolbarScrollView->widget(), row);
    EXPECT_GT(row->width(), editor->sceneToolbarScrollView->viewport()->width());
    int previousRight = -1;
    for (ToolIconButton* icon : {editor->sceneProIcon.data(), editor->sceneSkiesIcon.data(),
                                 editor->sceneElementsIcon.data(), editor->sceneOverlaysIcon.data(),
                                 editor->sceneWaterIcon.data(), editor->sceneAdjustIcon.data(),
                                 editor->sceneImportIcon.data(), editor->sceneCropIcon.data(),
                                 editor->sceneFiltersIcon.data(), editor->sceneLensBlurIcon.data(),
                                 editor->sceneTextIcon.data()}) {
        const QRect caption = icon->titleLabel2->geometry().united(icon->geometry());
        EXPECT_GT(caption.left(), previousRight) << icon->objectName().toStdString();
        EXPECT_LE(caption.right(), row->width()) << icon->objectName().toStdString();
        previousRight = caption.right();
    }
    EXPECT_TRUE(editor->showElementsIcon2->isHidden());
    // No room for the zoom buttons beside redo: they give way, and come back
    // with the room.
    EXPECT_TRUE(editor->zoomInButton->isHidden());
    EXPECT_FALSE(editor->redoIcon->isHidden());
    editor->resize(1200, 800);
    editor->viewDidLayoutSubviews();
    EXPECT_FALSE(editor->zoomInButton->isHidden());
    EXPECT_LT(editor->redoIcon->geometry().right(), editor->zoomOutButton->x());
}

} // namespace
