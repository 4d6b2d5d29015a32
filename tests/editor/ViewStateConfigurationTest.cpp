// The table of the editor's view states in both layouts: the panels each
// state shows, its caption, group and sidebar, its controls, which elements
// stay editable, and the phone's slider placement.
#include "editor/ViewStateConfiguration.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace view_states;
using S = MainViewState;
using G = GroupType;
using P = Panel;

namespace {

// Used in trace messages only, to name the row that failed.
const char* layoutName(Layout layout)
{
    return layout == Layout::compact ? "compact" : "sidebar";
}

// Takes its list by value, so the caller's list keeps its order. Sorting both sides makes the
// order of panels in a row irrelevant, while a missing, extra or repeated panel still fails.
QList<P> sorted(QList<P> panels)
{
    std::sort(panels.begin(), panels.end());
    return panels;
}

// A panel in neither list is one that the state does not mention. The scene state has both lists
// empty in both layouts.
struct PanelRow {
    S state;
    Layout layout;
    QList<P> shown;
    QList<P> hidden;
};

TEST(ViewStateConfigurationTest, PanelsPerStateAndLayout)
{
    const Layout C = Layout::compact;
    const Layout D = Layout::sidebar;
    // The ten states in both layouts, twenty rows. The layouts differ in more than the library:
    // filters shows the slider and imageView2 in the compact layout, while in the sidebar layout
    // it hides the slider and mentions imageView2 in neither list.
    const PanelRow rows[] = {
        {S::sceneMode, C, {}, {}},
        {S::sceneMode, D, {}, {}},
        {S::skyMode, C,
         {P::elementsView, P::elementCategoryView, P::imageView, P::imageView2, P::elementToolsView,
          P::showElementsIcon},
         {P::slider}},
        {S::skyMode, D, {P::imageView, P::imageView2, P::elementToolsView, P::showElementsIcon}, {P::slider}},
        {S::elementsMode, C, {P::elementsView, P::elementCategoryView, P::imageView, P::imageView2, P::showElementsIcon},
         {}},
        {S::elementsMode, D, {P::imageView, P::imageView2, P::showElementsIcon}, {}},
        {S::overlaysMode, C, {P::elementsView, P::elementCategoryView, P::imageView, P::imageView2, P::showElementsIcon},
         {P::maskEditButton}},
        {S::overlaysMode, D, {P::imageView, P::imageView2, P::showElementsIcon}, {P::maskEditButton}},
        {S::textMode, C, {P::imageView, P::imageView2, P::showElementsIcon}, {}},
        {S::textMode, D, {P::imageView, P::imageView2, P::showElementsIcon}, {}},
        {S::reflectionMode, C,
         {P::slider, P::elementToolsView, P::elementsView, P::elementCategoryView, P::imageView, P::imageView2,
          P::showElementsIcon},
         {P::maskEditButton}},
        {S::reflectionMode, D, {P::slider, P::elementToolsView, P::imageView, P::imageView2, P::showElementsIcon},
         {P::maskEditButton}},
        {S::filters, C, {P::filtersView, P::filterCategoryView, P::slider, P::imageView, P::imageView2}, {}},
        {S::filters, D, {P::filtersView, P::filterCategoryView, P::imageView}, {P::slider}},
        {S::adjustMode, C, {P::filterCategoryView, P::slider, P::imageView, P::imageView2}, {}},
        {S::adjustMode, D, {P::imageView}, {P::slider, P::filtersView, P::filterToolsView}},
        {S::maskMode, C, {P::maskIconView, P::maskSlider, P::maskEditButton, P::imageView, P::imageView2}, {}},
        {S::maskMode, D, {P::maskIconView, P::maskSlider, P::maskEditButton, P::imageView, P::imageView2}, {}},
        {S::lensBlurMode, C, {P::slider, P::imageView}, {}},
        {S::lensBlurMode, D, {P::imageView}, {P::slider}},
    };
    for (const PanelRow& row : rows) {
        SCOPED_TRACE(std::string(mainViewStateName(row.state)) + " " + layoutName(row.layout));
        const ViewStateConfiguration c = viewStateConfiguration(row.state, row.layout);
        // The configuration carries the state and layout it was made for, and these have to match
        // the request.
        EXPECT_EQ(c.state, row.state);
        EXPECT_EQ(c.layout, row.layout);
        // The lists are compared whole, so a panel added to a state has to be added to its row
        // here too.
        EXPECT_EQ(sorted(c.shown), sorted(row.shown));
        EXPECT_EQ(sorted(c.hidden), sorted(row.hidden));
        // Only the compact layout moves the toolbar away and rewinds the category bar first.
        EXPECT_EQ(c.hideToolbarFirst, row.layout == C);
        EXPECT_EQ(c.scrollCategoryToStart, row.layout == C);
        // Only the scene state brings the toolbar back.
        EXPECT_EQ(c.toolbar == Toolbar::slideIn, row.state == S::sceneMode);
        // The library is loaded only where the editor shows it.
        EXPECT_EQ(c.libraryGroup.has_value(), c.shows(P::elementsView));
        // Holds for sky, elements, overlays and reflection in the compact layout. Text shows no
        // elementsView even there, so it has neither a library group nor category tabs.
        EXPECT_EQ(c.categoryTabs.has_value(), c.shows(P::elementsView));
    }
}

// One expected flow per state and layout. The split fields say what the sidebar is asked to show,
// which need not be the editor's own state or group: textMode has the group text but asks for
// elementsMode with the group elements.
struct FlowRow {
    S state;
    Layout layout;
    const char* caption; // nullptr keeps the caption
    G group;
    S splitState;
    G splitGroup;
    bool editability;
    Selection selection;
    ElementTools tools;
    std::optional<SceneIcon> icon;
    std::optional<GroupType> library;
};

TEST(ViewStateConfigurationTest, CaptionGroupSidebarAndEditabilityPerState)
{
    const Layout C = Layout::compact;
    const Layout D = Layout::sidebar;
    const auto none = std::optional<SceneIcon>();
    const auto noLibrary = std::optional<GroupType>();
    // The group depends on the layout in the scene state alone: elements when compact, skies in
    // the sidebar layout. An active icon is mostly a matter of the sidebar layout, but
    // lensBlurMode names one in the compact layout as well.
    const FlowRow rows[] = {
        {S::sceneMode, C, nullptr, G::elements, S::adjustMode, G::elements, false, Selection::deselectAll,
         ElementTools::unchanged, none, noLibrary},
        {S::sceneMode, D, nullptr, G::skies, S::adjustMode, G::elements, false, Selection::deselectAll,
         ElementTools::unchanged, none, noLibrary},
        {S::skyMode, C, "Skies", G::skies, S::skyMode, G::skies, true, Selection::selectSky, ElementTools::unchanged,
         none, G::skies},
        {S::skyMode, D, "Skies", G::skies, S::skyMode, G::skies, true, Selection::selectSky, ElementTools::unchanged,
         SceneIcon::skies, noLibrary},
        {S::elementsMode, C, "Elements", G::elements, S::elementsMode, G::elements, true, Selection::unchanged,
         ElementTools::freshElement, none, G::elements},
        {S::elementsMode, D, "Elements", G::elements, S::elementsMode, G::elements, true, Selection::unchanged,
         ElementTools::freshElement, SceneIcon::elements, noLibrary},
        {S::overlaysMode, C, "LensFlares", G::overlays, S::overlaysMode, G::overlays, true, Selection::unchanged,
         ElementTools::freshElement, none, G::overlays},
        {S::overlaysMode, D, "LensFlares", G::overlays, S::overlaysMode, G::overlays, true, Selection::unchanged,
         ElementTools::freshElement, SceneIcon::overlays, noLibrary},
        // Text in the sidebar runs the compact text steps, so text stays editable.
        {S::textMode, C, "Text", G::text, S::elementsMode, G::elements, true, Selection::unchanged,
         ElementTools::freshText, none, noLibrary},
        {S::textMode, D, "Text", G::text, S::elementsMode, G::elements, true, Selection::unchanged,
         ElementTools::freshText, none, noLibrary},
        {S::reflectionMode, C, "Water", G::reflections, S::reflectionMode, G::reflections, true, Selection::unchanged,
         ElementTools::water, none, G::reflections},
        {S::reflectionMode, D, "Water", G::reflections, S::reflectionMode, G::reflections, true,
         Selection::unchanged, ElementTools::water, SceneIcon::water, noLibrary},
        {S::filters, C, "Filters", G::skies, S::adjustMode, G::elements, false, Selection::drop,
         ElementTools::unchanged, none, noLibrary},
        {S::filters, D, "Filters", G::skies, S::adjustMode, G::elements, false, Selection::drop,
         ElementTools::unchanged, SceneIcon::filters, noLibrary},
        {S::adjustMode, C, "Adjust", G::skies, S::adjustMode, G::elements, false, Selection::drop,
         ElementTools::unchanged, none, noLibrary},
        {S::adjustMode, D, "Adjust", G::skies, S::adjustMode, G::elements, false, Selection::drop,
         ElementTools::unchanged, SceneIcon::adjust, noLibrary},
        {S::maskMode, C, " ", G::skies, S::elementsMode, G::elements, false, Selection::unchanged,
         ElementTools::unchanged, none, noLibrary},
        {S::maskMode, D, " ", G::skies, S::elementsMode, G::elements, false, Selection::unchanged,
         ElementTools::unchanged, none, noLibrary},
        {S::lensBlurMode, C, "Lens Blur", G::skies, S::lensBlurMode, G::elements, false, Selection::drop,
         ElementTools::unchanged, SceneIcon::lensBlur, noLibrary},
        {S::lensBlurMode, D, "Lens Blur", G::skies, S::lensBlurMode, G::elements, false, Selection::drop,
         ElementTools::unchanged, SceneIcon::lensBlur, noLibrary},
    };
    for (const FlowRow& row : rows) {
        SCOPED_TRACE(std::string(mainViewStateName(row.state)) + " " + layoutName(row.layout));
        const ViewStateConfiguration c = viewStateConfiguration(row.state, row.layout);
        // A null caption in the row means that the configuration must carry no caption at all,
        // which is not the same as an empty one.
        if (row.caption) {
            // Stops before the next line reads the optional, since dereferencing an empty one is
            // undefined.
            ASSERT_TRUE(c.caption.has_value());
            EXPECT_EQ(*c.caption, QString::fromUtf8(row.caption));
        } else {
            EXPECT_FALSE(c.caption.has_value());
        }
        // The mask state's single space is shown as it stands.
        EXPECT_EQ(c.captionLocalized, row.state != S::maskMode);
        EXPECT_EQ(c.group, row.group);
        // A split request is expected in every row, the compact ones included, so an empty one
        // ends the test before it is read.
        ASSERT_TRUE(c.split.has_value());
        EXPECT_EQ(c.split->state, row.splitState);
        EXPECT_EQ(c.split->group, row.splitGroup);
        EXPECT_EQ(c.editabilityPass, row.editability);
        // Narrower than the pass itself: sky, text and reflection also run the editability pass,
        // but only elements and overlays ask for it after the split.
        EXPECT_EQ(c.editabilityAfterSplit, row.state == S::elementsMode || row.state == S::overlaysMode);
        EXPECT_EQ(c.selection, row.selection);
        EXPECT_EQ(c.elementTools, row.tools);
        EXPECT_EQ(c.activeIcon, row.icon);
        EXPECT_EQ(c.libraryGroup, row.library);
        // Both sky flags belong to skyMode in either layout. The other states must leave them off,
        // even those that show the slider or the element tools.
        EXPECT_EQ(c.refreshSkyTools, row.state == S::skyMode);
        EXPECT_EQ(c.sliderFollowsSky, row.state == S::skyMode);
        // The scene state in the sidebar ends with the adjust icon marked.
        EXPECT_EQ(c.finalIcon.has_value(), row.state == S::sceneMode && row.layout == D);
    }
    // The loop checks only whether a final icon is present; this checks which one. The same
    // configuration has no active icon, so the mark comes from the final icon alone.
    EXPECT_EQ(viewStateConfiguration(S::sceneMode, Layout::sidebar).finalIcon, SceneIcon::adjust);
    // Icons that lead come before the selection work; elements and overlays mark theirs before the caption.
    EXPECT_TRUE(viewStateConfiguration(S::skyMode, Layout::sidebar).iconFirst);
    // The compact layout is used on purpose: lensBlurMode names its icon there too, so the order
    // matters in both layouts.
    EXPECT_TRUE(viewStateConfiguration(S::lensBlurMode, Layout::compact).iconFirst);
    EXPECT_FALSE(viewStateConfiguration(S::elementsMode, Layout::sidebar).iconFirst);
}

// An empty optional means that the state leaves the control as it is, which differs from false or
// from an alpha of 0. The number of pan touches has no such setting, so each state has to give
// one.
struct ControlRow {
    S state;
    Layout layout;
    std::optional<bool> slidersEnabled;
    std::optional<double> slidersAlpha;
    std::optional<bool> layersEnabled;
    std::optional<bool> sliderEnabled;
    std::optional<double> sliderAlpha;
    std::optional<bool> filterToolsTouches;
    std::optional<bool> filterCollectionTouches;
    MaskButtonLook maskLook;
    std::optional<QString> maskCaption;
    std::optional<double> maskAlpha;
    std::optional<bool> panEnabled;
    int panTouches;
};

TEST(ViewStateConfigurationTest, ControlsPerState)
{
    const Layout C = Layout::compact;
    const Layout D = Layout::sidebar;
    // Default-constructed optionals are empty, so these names stand for "leave it as it is" in the
    // rows below.
    const std::optional<bool> keep;
    const std::optional<double> keepAlpha;
    const std::optional<QString> keepCaption;
    const auto U = MaskButtonLook::unchanged;
    // A selection of rows, not the full table: filters, adjust and lens blur appear in both
    // layouts because their slider differs. It is enabled when compact and disabled in the sidebar
    // layout, with an alpha of 1.0 in both.
    const ControlRow rows[] = {
        {S::sceneMode, C, keep, keepAlpha, keep, keep, keepAlpha, keep, keep, U, keepCaption, keepAlpha, keep, 1},
        {S::skyMode, C, true, 1.0, true, keep, keepAlpha, keep, keep, MaskButtonLook::plain, QString("SKY MASK"),
         keepAlpha, true, 1},
        {S::elementsMode, C, true, 0.3, true, keep, keepAlpha, keep, keep, U, keepCaption, 0.5, true, 1},
        {S::overlaysMode, D, true, 0.3, true, keep, keepAlpha, keep, keep, U, keepCaption, 0.5, true, 1},
        {S::textMode, C, true, 0.3, true, keep, keepAlpha, keep, keep, MaskButtonLook::plain, QString("MASK"), 0.5,
         true, 1},
        {S::reflectionMode, C, true, 1.0, false, keep, 1.0, keep, keep, U, keepCaption, keepAlpha, true, 1},
        {S::filters, C, false, keepAlpha, false, true, 1.0, false, false, U, keepCaption, keepAlpha, true, 1},
        {S::filters, D, false, keepAlpha, false, false, 1.0, false, false, U, keepCaption, keepAlpha, true, 1},
        {S::adjustMode, C, false, keepAlpha, false, true, 1.0, keep, true, U, keepCaption, keepAlpha, true, 1},
        {S::adjustMode, D, false, keepAlpha, false, false, 1.0, false, keep, U, keepCaption, keepAlpha, true, 1},
        // Mask painting: one finger paints, panning takes two; the pan's enabled flag is left alone.
        {S::maskMode, C, false, keepAlpha, false, keep, keepAlpha, keep, keep, MaskButtonLook::selected, keepCaption,
         keepAlpha, keep, 2},
        {S::lensBlurMode, C, false, keepAlpha, false, true, 1.0, false, keep, U, keepCaption, keepAlpha, true, 1},
        {S::lensBlurMode, D, false, keepAlpha, false, false, 1.0, false, keep, U, keepCaption, keepAlpha, true, 1},
    };
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(std::string(mainViewStateName(row.state)) + " " + layoutName(row.layout));
        const ViewStateConfiguration c = viewStateConfiguration(row.state, row.layout);
        // An empty optional equals only another empty one. A row that keeps a control therefore
        // fails as soon as the configuration sets that control, even to the value it usually has.
        EXPECT_EQ(c.slidersIconEnabled, row.slidersEnabled);
        EXPECT_EQ(c.slidersIconAlpha, row.slidersAlpha);
        EXPECT_EQ(c.layersIconEnabled, row.layersEnabled);
        EXPECT_EQ(c.sliderEnabled, row.sliderEnabled);
        EXPECT_EQ(c.sliderAlpha, row.sliderAlpha);
        // The two touch settings are separate. In adjustMode the compact layout turns the
        // collection's touches on and leaves the filter tools alone, while the sidebar layout
        // turns the filter tools' touches off and leaves the collection alone.
        EXPECT_EQ(c.filterToolsTouches, row.filterToolsTouches);
        EXPECT_EQ(c.filterToolCollectionTouches, row.filterCollectionTouches);
        EXPECT_EQ(c.maskButtonLook, row.maskLook);
        EXPECT_EQ(c.maskButtonCaption, row.maskCaption);
        EXPECT_EQ(c.maskButtonAlpha, row.maskAlpha);
        EXPECT_EQ(c.panEnabled, row.panEnabled);
        // Two in maskMode and one in the other states, so leaving mask painting also sets the pan
        // back to one finger.
        EXPECT_EQ(c.panTouches, row.panTouches);
        // The button that brings the toolbar back is hidden only while painting a mask.
        EXPECT_EQ(c.showSceneIconsButtonVisible, row.state == S::maskMode ? std::optional<bool>(false) : keep);
    }
}

TEST(ViewStateConfigurationTest, SidebarsThePartsOfThePictureAsk)
{
    // Scene, filters and adjust ask for the adjustments sidebar; mask and
    // text ask for the element library with the elements group.
    for (S state : {S::sceneMode, S::filters, S::adjustMode})
        for (Layout layout : {Layout::compact, Layout::sidebar})
            EXPECT_EQ(viewStateConfiguration(state, layout).split, (SplitRequest{S::adjustMode, G::elements}))
                << mainViewStateName(state);
    // Only the compact layout is asked here; the sidebar rows for mask and text are in the caption
    // and group table above.
    for (S state : {S::maskMode, S::textMode})
        EXPECT_EQ(viewStateConfiguration(state, Layout::compact).split, (SplitRequest{S::elementsMode, G::elements}))
            << mainViewStateName(state);
    // The selection goes without the setter's effects exactly in the whole-picture states.
    for (int i = 0; i <= 9; ++i) {
        // Walks the states by number, which relies on their values running from 0 to 9. A state
        // added after these is not covered until the loop's bound is raised.
        const S state = S(i);
        // Lens blur drops the selection like filters and adjust, although it asks for its own
        // sidebar state. The scene state is not among them: it deselects with deselectAll instead.
        const bool drops = state == S::filters || state == S::adjustMode || state == S::lensBlurMode;
        for (Layout layout : {Layout::compact, Layout::sidebar})
            EXPECT_EQ(viewStateConfiguration(state, layout).selection == Selection::drop, drops)
                << mainViewStateName(state);
    }
}

// The group and the element identifier are separate inputs because text is recognised by its
// identifier and the other kinds by their group.
struct EditRow {
    const char* name;
    S state;
    qint64 groupID;
    qint64 elementID;
    bool admitted;
};

TEST(ViewStateConfigurationTest, EditabilityTable)
{
    // In these rows group 0 holds skies, 1 elements and 2 overlays. Text passes in the elements
    // state even with group 4, so its identifier outweighs the group there. In the text state an
    // ordinary element of group 1 is refused, so sharing the group with text is not enough. The
    // water state admits a sky, an overlay and a text alike.
    const EditRow rows[] = {
        {"sky in sky state", S::skyMode, 0, 12, true},
        {"imported sky in sky state", S::skyMode, 0, IMPORT_SKY_ID, true},
        {"element in sky state", S::skyMode, 1, 40, false},
        {"element in elements state", S::elementsMode, 1, 40, true},
        {"text in elements state", S::elementsMode, 1, TEXT_ELEMENT_ID, true},
        {"text of another group in elements state", S::elementsMode, 4, TEXT_ELEMENT_ID, true},
        {"overlay in elements state", S::elementsMode, 2, 70, false},
        {"sky in elements state", S::elementsMode, 0, 12, false},
        {"overlay in overlays state", S::overlaysMode, 2, 70, true},
        {"element in overlays state", S::overlaysMode, 1, 40, false},
        {"text in text state", S::textMode, 1, TEXT_ELEMENT_ID, true},
        {"element in text state", S::textMode, 1, 40, false},
        {"sky in water state", S::reflectionMode, 0, 12, true},
        {"overlay in water state", S::reflectionMode, 2, 70, true},
        {"text in water state", S::reflectionMode, 1, TEXT_ELEMENT_ID, true},
    };
    // The row's name is added to the message, since the numbers alone would not tell which rule
    // failed.
    for (const EditRow& row : rows)
        EXPECT_EQ(admitsElement(row.state, row.groupID, row.elementID), row.admitted) << row.name;
}

TEST(ViewStateConfigurationTest, PhoneSliderPlacementAndToolbarIcons)
{
    // The three views get different top edges, 600, 650 and 700, so that the result tells which of
    // them the slider was placed against.
    PhoneSliderFrames f;
    f.elementToolsView = QRectF(0, 600, 390, 72);
    f.filterCategoryView = QRectF(0, 650, 390, 150);
    f.filterToolsView = QRectF(0, 700, 390, 70);
    f.sliderHeight = 40;
    // The slider sits directly on the element tools: their top edge at 600 less the slider's
    // height of 40 gives 560.
    for (S state : {S::skyMode, S::elementsMode, S::overlaysMode, S::textMode, S::reflectionMode})
        EXPECT_EQ(phoneSliderY(state, f), std::optional<double>(560)) << mainViewStateName(state);
    // With a height of 40 the slider ends at 630, which leaves a gap of 20 above the category bar
    // at 650. The other states tested here have no such gap.
    EXPECT_EQ(phoneSliderY(S::filters, f), std::optional<double>(590));
    // The top edge of the filter tools at 700 less the slider's height of 40 gives 660. Lens blur
    // shares this place.
    EXPECT_EQ(phoneSliderY(S::adjustMode, f), std::optional<double>(660));
    EXPECT_EQ(phoneSliderY(S::lensBlurMode, f), std::optional<double>(660));
    // Scene and mask have no place for the slider. The empty result has to be told apart from a
    // position of 0, so a caller must check it before use.
    EXPECT_FALSE(phoneSliderY(S::sceneMode, f).has_value());
    EXPECT_FALSE(phoneSliderY(S::maskMode, f).has_value());

    // Unlike the configuration's active icon, this function gives an icon for each of the ten
    // states. Scene, text, filters and mask fall back to the elements icon. For filters the two
    // sources differ: the sidebar configuration marks SceneIcon::filters, while this one answers
    // elements.
    const std::pair<S, SceneIcon> marks[] = {
        {S::sceneMode, SceneIcon::elements},    {S::skyMode, SceneIcon::skies},     {S::elementsMode, SceneIcon::elements},
        {S::overlaysMode, SceneIcon::overlays}, {S::textMode, SceneIcon::elements}, {S::reflectionMode, SceneIcon::water},
        {S::filters, SceneIcon::elements},      {S::adjustMode, SceneIcon::adjust}, {S::maskMode, SceneIcon::elements},
        {S::lensBlurMode, SceneIcon::lensBlur},
    };
    for (const auto& [state, icon] : marks)
        EXPECT_EQ(sceneIconForState(state), icon) << mainViewStateName(state);
}

} // namespace

namespace {

// Whether the button shows depends on the state first and on the selection second: sky, elements
// and text follow the selection, mask painting shows the button regardless, and the remaining
// states keep it hidden.
TEST(ViewStateConfigurationTest, MaskButtonFollowsTheSelectionInTheElementStates)
{
    // An empty caption means that no new text is given. This is so when the button is hidden, and
    // also in maskMode, where it is shown without a new caption.
    struct Row {
        S state;
        bool maskableSelected;
        bool shown;
        std::optional<QString> caption;
    };
    // The last six rows pass a maskable selection, the very input that shows the button in the
    // sky, elements and text states. They prove that the selection cannot bring the button up
    // where the state rules it out.
    const Row rows[] = {
        {S::skyMode, true, true, QStringLiteral("SKY MASK")},
        {S::skyMode, false, false, std::nullopt},
        {S::elementsMode, true, true, QStringLiteral("MASK")},
        {S::elementsMode, false, false, std::nullopt},
        {S::textMode, true, true, QStringLiteral("MASK")},
        {S::textMode, false, false, std::nullopt},
        // The way out of mask painting, with or without a selection.
        {S::maskMode, true, true, std::nullopt},
        {S::maskMode, false, true, std::nullopt},
        // States whose table hides the button keep it hidden.
        {S::overlaysMode, true, false, std::nullopt},
        {S::reflectionMode, true, false, std::nullopt},
        {S::sceneMode, true, false, std::nullopt},
        {S::filters, true, false, std::nullopt},
        {S::adjustMode, true, false, std::nullopt},
        {S::lensBlurMode, true, false, std::nullopt},
    };
    for (const Row& row : rows) {
        // Visibility and caption come from one call, so the two cannot disagree about the
        // selection they were made for.
        const MaskButtonForSelection button = maskButtonForSelection(row.state, row.maskableSelected);
        EXPECT_EQ(button.shown, row.shown) << mainViewStateName(row.state) << " " << row.maskableSelected;
        EXPECT_EQ(button.caption, row.caption) << mainViewStateName(row.state) << " " << row.maskableSelected;
    }
}

} // namespace
