// Selection and the element events on the real editor: taps per state and
// group, locked elements, the tools the special identities load, the canvas
// pan switched off while a handle is dragged, closing a sky or an element,
// the layer move's stored order, the element lists, the sky reset, the flip
// tool and the element library's two forms.
#include "editor/selection/SelectionFixture.h"

#include "app/KestruneManager.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/ViewStateConfiguration.h"
#include "editor/panels/SidebarPanels.h"
#include "editor/tools/ElementToolManager.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "widgets/controls/SplitViewController.h"
#include "widgets/feedback/helpers/PDLSlider.h"

using selection_test::SelectionTest;
using S = MainViewState;

namespace {

// Adds two questions about the editor's tools to the shared selection fixture, which supplies the
// editor, the elements and the clock.
class EditorSelectionTest : public SelectionTest {
protected:
    // isHidden reports whether the view itself was hidden. isVisible would also be false while the
    // window around it is not shown.
    bool toolsShown() const { return !editor->elementToolsView->isHidden(); }

    // Searches the list left by the last load, so after a selection that loads nothing it still
    // answers for the tools before it.
    bool offersTool(FilterToolType type) const
    {
        for (const FilterToolItem& item : editor->elementToolManager->allTools)
            if (item.type == type)
                return true;
        return false;
    }
};

// One tap: the editor's state, the kind of element, and whether the tap must select it. The same
// answer is expected of the selection and of the editing handles.
struct TapCase {
    const char* name;
    S state;
    bool sky;
    bool locked;
    bool selects;
};

TEST_F(EditorSelectionTest, TapsSelectPerStateAndGroup)
{
    const TapCase cases[] = {
        {"element in elementsMode", S::elementsMode, false, false, true},
        {"element in overlaysMode", S::overlaysMode, false, false, true},
        {"element in textMode", S::textMode, false, false, true},
        {"locked element in elementsMode", S::elementsMode, false, true, false},
        {"element in skyMode", S::skyMode, false, false, false},
        {"element in adjustMode", S::adjustMode, false, false, false},
        {"sky in elementsMode", S::elementsMode, true, false, false},
        {"sky in skyMode", S::skyMode, true, false, true},
        {"sky in filters", S::filters, true, false, false},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.name);
        editor->setViewState(c.state);
        // Lets the state change finish before the element is placed, so its delayed work cannot
        // touch the new element.
        clock().runAll();
        ElementView* element = place(c.sky ? 5 : 1, c.sky ? 0 : 1, c.sky);
        element->isLocked = c.locked;
        // Emptied directly, so a selection found afterwards can only come from the tap.
        editor->_selectedElement = nullptr;
        editor->elementDidTap(element);
        EXPECT_EQ(editor->selectedElement() == element, c.selects);
        EXPECT_EQ(element->showEditingHandlers(), c.selects);
        // Each case starts on an empty canvas; otherwise elements of earlier cases would stay
        // beside the new one.
        editor->removeAllElements();
    }
}

TEST_F(EditorSelectionTest, SkySelectedInSkyModeLoadsTheSkyTools)
{
    editor->setViewState(S::skyMode);
    ElementView* sky = place(view_states::IMPORT_SKY_ID, 0, true);
    editor->_selectedElement = nullptr;
    editor->elementDidTap(sky);
    ASSERT_EQ(editor->selectedElement(), sky);
    // The tool manager works on the sky's own properties and not on a copy, so a change by a tool
    // reaches the element.
    EXPECT_EQ(editor->elementToolManager->ep, sky->ep);
    EXPECT_TRUE(offersTool(FilterToolType::skyColorIntensity));
    EXPECT_FALSE(offersTool(FilterToolType::shadow));
    EXPECT_TRUE(sky->maskEraseMode);
}

TEST_F(EditorSelectionTest, SpecialIdentitiesLoadTheirOwnTools)
{
    editor->setViewState(S::elementsMode);
    ElementView* imported = place(999999);
    // Switched off first, so that the true found afterwards must have been set by the selection.
    imported->maskEraseMode = false;
    editor->selectElement(imported);
    EXPECT_TRUE(offersTool(FilterToolType::shadow));
    EXPECT_TRUE(offersTool(FilterToolType::reflection));
    EXPECT_TRUE(imported->maskEraseMode);

    ElementView* text = place(view_states::TEXT_ELEMENT_ID);
    editor->selectElement(text);
    EXPECT_EQ(editor->selectedElement(), text);
    // The text's tools replace those of the imported element, which offered both.
    EXPECT_FALSE(offersTool(FilterToolType::shadow));
    EXPECT_FALSE(offersTool(FilterToolType::reflection));

    // An identity with neither record nor special meaning loads nothing new.
    const QList<FilterToolItem> before = editor->elementToolManager->allTools;
    ElementView* unknown = place(123456);
    editor->selectElement(unknown);
    EXPECT_EQ(editor->selectedElement(), unknown);
    // Compares the number of tools only. The element is selected all the same, with the text's
    // tools still loaded.
    EXPECT_EQ(editor->elementToolManager->allTools.size(), before.size());
}

TEST_F(EditorSelectionTest, LockedOrNonEditableElementsAreNotSelected)
{
    editor->setViewState(S::elementsMode);
    ElementView* locked = place(1);
    locked->isLocked = true;
    editor->selectElement(locked);
    EXPECT_EQ(editor->selectedElement(), nullptr);
    ElementView* frozen = place(2);
    frozen->isEditable = false;
    // Beginning a move selects an element just as a tap does, and the same refusal has to hold on
    // this way. The free element at the end shows that the call does select when it may.
    editor->elementDidBeginMoving(frozen);
    EXPECT_EQ(editor->selectedElement(), nullptr);
    ElementView* free = place(3);
    editor->elementDidBeginMoving(free);
    EXPECT_EQ(editor->selectedElement(), free);
}

TEST_F(EditorSelectionTest, CanvasPanIsOffWhileAHandleIsDragged)
{
    editor->setViewState(S::elementsMode);
    ElementView* element = place(1);
    // The element gets a shadow before its handle is dragged further down.
    element->hasShadow = true;
    element->setShadow(true);
    const QPointF corner = element->center() + QPointF(40, 30);

    element->handleRotateGesture(ElementGesturePhase::began, corner);
    // With the pan still on, the same drag would move the canvas under the element. It has to come
    // back when the gesture ends, or the canvas would stay fixed.
    EXPECT_FALSE(editor->panGestureEnabled);
    element->handleRotateGesture(ElementGesturePhase::changed, corner + QPointF(10, 10));
    EXPECT_FALSE(editor->panGestureEnabled);
    element->handleRotateGesture(ElementGesturePhase::ended, corner + QPointF(10, 10));
    EXPECT_TRUE(editor->panGestureEnabled);
    // The rotate drag ends with a tap: the element is selected.
    EXPECT_EQ(editor->selectedElement(), element);

    element->handleShadowGesture(ElementGesturePhase::began, QPointF());
    EXPECT_FALSE(editor->panGestureEnabled);
    element->handleShadowGesture(ElementGesturePhase::ended, QPointF(3, 0));
    EXPECT_TRUE(editor->panGestureEnabled);
    clock().runAll();
    // The icon is read only after the clock has run the delayed work of the gestures.
    EXPECT_TRUE(undoIconOn());
}

TEST_F(EditorSelectionTest, ClosingASkyKeepsTheSelectionAndClosingAnElementDropsIt)
{
    editor->setViewState(S::skyMode);
    ElementView* sky = place(5, 0, true);
    editor->selectElement(sky);
    ASSERT_TRUE(toolsShown());
    // A sky that is closed stays the selection and keeps its tools on show, unlike the element
    // below.
    sky->handleCloseGesture();
    EXPECT_EQ(editor->selectedElement(), sky);
    EXPECT_TRUE(toolsShown());

    editor->setViewState(S::elementsMode);
    ElementView* element = place(1);
    editor->selectElement(element);
    // Enabled by hand, so the check after the close shows that closing switched it off.
    editor->maskEditButton->setEnabled(true);
    element->handleCloseGesture();
    EXPECT_EQ(editor->selectedElement(), nullptr);
    EXPECT_FALSE(toolsShown());
    EXPECT_FALSE(editor->maskEditButton->isEnabled());
    EXPECT_EQ(ElementStore::shared().undoStack.last().stateChangeType, StateChangeType::elementDelete);
}

TEST_F(EditorSelectionTest, DeselectingInMaskModeKeepsTheSelectionButHidesTheTools)
{
    editor->setViewState(S::elementsMode);
    ElementView* element = place(1);
    editor->selectElement(element);
    // Written to the field directly. setViewState would also run the work of a state change, which
    // could alter the selection under test.
    editor->viewState = S::maskMode;
    editor->deselectElements();
    EXPECT_EQ(editor->selectedElement(), element);
    EXPECT_FALSE(toolsShown());

    editor->viewState = S::elementsMode;
    // Shown by hand, so the last check proves that deselecting outside the mask state hides it.
    editor->skyVideoSlider->show();
    editor->deselectElements();
    EXPECT_EQ(editor->selectedElement(), nullptr);
    EXPECT_FALSE(element->showEditingHandlers());
    EXPECT_TRUE(editor->skyVideoSlider->isHidden());
}

TEST_F(EditorSelectionTest, MovingALayerSwapsTwoAndStoresIndexesZeroToThree)
{
    ElementView* a = place(1);
    ElementView* b = place(2);
    ElementView* c = place(3);
    ElementView* d = place(4);
    ElementView* gone = place(6);
    // A closed element keeps its place in the shown order but takes no part in the numbering that
    // follows.
    gone->handleCloseGesture();
    ElementStore& store = ElementStore::shared();
    store.undoStack.clear();
    // An empty step to be thrown away: the move is a new change, so it has to empty the redo
    // stack.
    store.redoStack.append(ElementStore::Step{});

    // Swaps the two places and does not shift the rest: a b c d becomes c b a d, where taking a
    // out and putting it behind c would give b c a d.
    editor->moveLayer(a->ID, c->ID);
    EXPECT_EQ(shownOrder(), (QStringList{c->ID, b->ID, a->ID, d->ID, gone->ID}));
    const ElementView* expected[] = {c, b, a, d};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(storedState(expected[i]), nullptr);
        EXPECT_EQ(storedState(expected[i])->index, i) << i;
        // The index is kept twice, in the store and in the element's own state, and both have to
        // agree.
        EXPECT_EQ(expected[i]->elementState->index, i) << i;
    }
    // One step for each of the four live elements, none for the closed one.
    EXPECT_EQ(store.undoStack.size(), 4);
    EXPECT_TRUE(store.redoStack.isEmpty());

    // A later capture of the moved element keeps its new place.
    drag(a, QPointF(5, 5));
    EXPECT_EQ(storedState(a)->index, 2);

    // An unknown source changes nothing; an unknown target only renumbers.
    editor->moveLayer(QStringLiteral("missing"), a->ID);
    // Four steps from the move and one from the drag; the unknown source adds none.
    EXPECT_EQ(store.undoStack.size(), 5);
    editor->moveLayer(d->ID, QStringLiteral("missing"));
    EXPECT_EQ(shownOrder(), (QStringList{c->ID, b->ID, a->ID, d->ID, gone->ID}));
    // The order stays, yet renumbering the four live elements records each of them again: 5 + 4 =
    // 9.
    EXPECT_EQ(store.undoStack.size(), 9);
}

TEST_F(EditorSelectionTest, ElementListsFollowTheCatalogue)
{
    const QList<std::shared_ptr<OEElementType>>& all = OELoadManager::shared().elementTypes;
    ASSERT_FALSE(all.isEmpty());
    editor->elementTypeArray.clear();
    // Called twice to show that it appends. The list must be cleared first, or entries from before
    // would be counted.
    editor->loadAllElementTypes();
    editor->loadAllElementTypes();
    EXPECT_EQ(editor->elementTypeArray.size(), 2 * all.size());

    // This load replaces the list, which held every type twice a moment ago.
    editor->loadElementTypes(GroupType::skies);
    ASSERT_FALSE(editor->elementTypeArray.isEmpty());
    int skies = 0;
    for (const auto& type : all)
        skies += type->groupID == 0;
    EXPECT_EQ(editor->elementTypeArray.size(), skies);
    for (const auto& type : editor->elementTypeArray)
        EXPECT_EQ(type->groupID, 0);


    // Icons in the list's order; a type without an icon, or whose icon does
    // not load, adds none.
    std::shared_ptr<OEElementType> withIcon;
    // Takes the first type whose icon really loads, so the test does not hang on one entry of the
    // catalogue.
    for (const auto& type : all)
        if (type->iconPath && !platform::Resources::shared().image(*type->iconPath).isNull()) {
            withIcon = type;
            break;
        }
    ASSERT_NE(withIcon, nullptr);
    auto missing = std::make_shared<OEElementType>();
    missing->iconPath = QStringLiteral("no-such-icon.png");
    auto none = std::make_shared<OEElementType>();
    editor->elementTypeArray = {missing, withIcon, none};
    editor->loadElementIcons();
    // Only the middle of the three types adds an icon, so places in the icon list do not match
    // places in the type list.
    ASSERT_EQ(editor->elementIcons.size(), 1);
    EXPECT_EQ(editor->elementIcons.first(), platform::Resources::shared().image(*withIcon->iconPath));
}

TEST_F(EditorSelectionTest, SkyResetPlacesThePictureOnTheCanvas)
{
    editor->imageView->setFrame(QRectF(0, 0, 1000, 800));
    QImage picture(2000, 1000, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    auto* sky = new ElementView(new CanvasImageView(picture), 5);
    sky->ep->skyLayer = true;
    sky->setTag(ElementView::elementTag);
    editor->imageView->insertSubview(sky, 0);

    // Takes no argument: the sky is found on the canvas, where it was inserted at the lowest
    // place.
    editor->resetSkyElement();
    // The sky is 50 wider than the canvas of 1000, and the picture's ratio of 2 to 1 gives the
    // height 525.
    EXPECT_EQ(sky->contentView->frame().size(), QSizeF(1050, 525));
    EXPECT_DOUBLE_EQ(sky->frame().x(), -20);
    // The frame's lower edge lies at 400, half the canvas height, whatever the frame's own height
    // is.
    EXPECT_DOUBLE_EQ(sky->frame().y(), 400 - sky->frame().height());
    EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());

    // A tall canvas: 0.63 of its height.
    editor->imageView->setFrame(QRectF(0, 0, 600, 1000));
    editor->resetSkyElement();
    // 0.63 * 1000 is 630, and the ratio then gives 1260 for the width, more than twice the canvas.
    EXPECT_NEAR(sky->contentView->frame().height(), 630, 1e-9);
    EXPECT_NEAR(sky->contentView->frame().width(), 1260, 1e-9);
}

TEST_F(EditorSelectionTest, FlipToggleRecordsOneStepOnlyWhenAllowed)
{
    editor->setViewState(S::elementsMode);
    ElementView* element = place(1);
    editor->flipSelectedElement(); // nothing selected
    EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());

    editor->selectElement(element);
    editor->flipSelectedElement();
    EXPECT_TRUE(element->isFlipped);
    // A horizontal scale of -1 mirrors the content view.
    EXPECT_EQ(element->contentView->transform().m11(), -1);
    EXPECT_EQ(ElementStore::shared().undoStack.size(), 1);

    editor->viewState = S::maskMode;
    editor->flipSelectedElement();
    // Still flipped means that nothing happened, as a second flip would have turned it back to
    // false.
    EXPECT_TRUE(element->isFlipped);
    editor->viewState = S::elementsMode;
    element->isLocked = true;
    editor->flipSelectedElement();
    EXPECT_TRUE(element->isFlipped);
    EXPECT_EQ(ElementStore::shared().undoStack.size(), 1);
}

TEST_F(EditorSelectionTest, RemovingAllElementsLeavesTheStore)
{
    ElementView* element = place(1);
    editor->selectElement(element);
    // Counted with the element in place. An equal count afterwards shows that removal clears the
    // canvas and the selection but not the stored states.
    const int states = ElementStore::shared().state.size();
    editor->removeAllElements();
    EXPECT_TRUE(editor->elementViews().isEmpty());
    EXPECT_EQ(editor->selectedElement(), nullptr);
    EXPECT_EQ(ElementStore::shared().state.size(), states);
}

TEST_F(EditorSelectionTest, ElementLibraryIsTheSidebarOnTheTablet)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    // The split view is local to the test, while the editor in it belongs to the fixture and the
    // manager only gets a pointer.
    SplitViewController split;
    split.setViewController(editor.get(), SplitViewController::Column::secondary);
    KestruneManager::shared().splitViewController = &split;
    KestruneManager::shared().mainViewController = editor.get();
    editor->setViewState(S::overlaysMode);
    // The sidebar starts closed, with its mode off and the button on show, so each check below
    // needs a real change by onShowElements.
    split.hideColumn(SplitViewController::Column::primary);
    editor->sidebarMode = false;
    editor->displayModeButton->show();
    ElementView* element = place(1, 2);
    editor->selectElement(element);

    editor->onShowElements();
    EXPECT_TRUE(split.isColumnVisible(SplitViewController::Column::primary));
    EXPECT_EQ(split.viewController(SplitViewController::Column::primary), editor->sidebar_elements.get());
    // The sidebar takes over the editor's state and so lists what fits the overlays.
    EXPECT_EQ(editor->sidebar_elements->viewState, S::overlaysMode);
    EXPECT_TRUE(editor->sidebarMode);
    EXPECT_TRUE(editor->displayModeButton->isHidden());
    EXPECT_EQ(editor->selectedElement(), nullptr);
    // The split view ends with this test, and the shared manager must not keep pointing to it.
    KestruneManager::shared().splitViewController = nullptr;
}

TEST_F(EditorSelectionTest, ElementLibraryIsAPageSheetElsewhere)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::phone);
    editor->groupType = GroupType::elements;
    editor->viewState = S::elementsMode;
    // Emptied, so that the one presentation found is the one made by this call.
    recorder->presentations.clear();

    editor->onShowElements();
    ASSERT_EQ(recorder->presentations.size(), 1);
    const platform::ui::PresentationRecord& shown = recorder->presentations.first();
    EXPECT_EQ(shown.style, platform::ui::PresentationStyle::pageSheet);
    EXPECT_FALSE(shown.animated);
    auto* library = qobject_cast<ElementsViewController*>(shown.screen.data());
    // The cast gives null when another kind of screen was presented or when it is already gone.
    ASSERT_NE(library, nullptr);
    EXPECT_FALSE(library->sideBarMode);
    EXPECT_EQ(library->groupType, GroupType::elements);
    // The cast is needed for the comparison: the delegate base may lie at another address than the
    // controller itself.
    EXPECT_EQ(library->delegate, static_cast<ElementsViewDelegate*>(editor.get()));
    // Here the library lies over the editor as a sheet, so the editor's layout does not turn to
    // the sidebar form.
    EXPECT_FALSE(editor->sidebarMode);
}

} // namespace
