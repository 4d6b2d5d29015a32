// The table of the editor's view states; see ViewStateConfiguration.h.
#include "editor/ViewStateConfiguration.h"

namespace view_states {

namespace {

using S = MainViewState;

// Shared by the sky, elements, overlays, text and water states. It overwrites these fields
// unconditionally, so a state that wants another value has to set it after the call; the sky and
// water states raise the alpha from 0.3 to 1.0 that way.
void elementControls(ViewStateConfiguration& c)
{
    c.slidersIconEnabled = true;
    c.slidersIconAlpha = 0.3;
    c.layersIconEnabled = true;
    c.panEnabled = true;
    c.panTouches = 1;
}

// The whole-picture states (filters, adjust, lens blur) switch the element
// buttons off and pan with one finger.
void pictureControls(ViewStateConfiguration& c)
{
    // No alpha is set along with this, so the sliders icon keeps the one the previous state gave
    // it.
    c.slidersIconEnabled = false;
    c.layersIconEnabled = false;
    c.panEnabled = true;
    c.panTouches = 1;
}

// Takes out each occurrence and does nothing when the panel is absent, so a caller need not check
// what the state showed.
void remove(QList<Panel>& panels, Panel panel)
{
    panels.removeAll(panel);
}

// Builds the base record for a state. An optional left empty means the control stays as the
// previous state set it, so a value that must not carry over has to be written here. sidebar()
// starts from this result, which means a change to a case reaches both layouts unless sidebar()
// overrides it.
ViewStateConfiguration compact(MainViewState state)
{
    ViewStateConfiguration c;
    c.state = state;
    switch (state) {
    case S::sceneMode:
        c.sceneElementToolsFrame = true;
        c.selection = Selection::deselectAll;
        c.toolbar = Toolbar::slideIn;
        c.group = GroupType::elements;
        c.split = SplitRequest{S::adjustMode, GroupType::elements};
        // Leaving mask painting for the scene gives the canvas back its
        // one-finger pan, as every other state does.
        c.panTouches = 1;
        break;
    case S::skyMode:
        c.hideAllEditingHandlers = true;
        c.selection = Selection::selectSky;
        c.caption = QStringLiteral("Skies");
        c.libraryGroup = GroupType::skies;
        c.reloadLibrary = true;
        c.shown = {Panel::elementsView, Panel::elementCategoryView, Panel::imageView, Panel::imageView2,
                   Panel::elementToolsView, Panel::showElementsIcon};
        // The tool slider is listed as hidden, while sliderFollowsSky below still chooses between
        // it and the sky video slider.
        c.hidden = {Panel::slider};
        c.maskButtonCaption = QStringLiteral("SKY MASK");
        c.maskButtonLook = MaskButtonLook::plain;
        elementControls(c);
        // Must follow elementControls(), which has just written 0.3.
        c.slidersIconAlpha = 1.0;
        c.sliderFollowsSky = true;
        c.refreshSkyTools = true;
        c.categoryTabs = GroupType::skies;
        c.editabilityPass = true;
        c.group = GroupType::skies;
        c.split = SplitRequest{S::skyMode, GroupType::skies};
        break;
    case S::elementsMode:
    case S::overlaysMode: {
        // The two states differ in group, caption and the hidden mask button. For overlaysMode the
        // group is overlays, the caption key "LensFlares" and the split request {overlaysMode,
        // overlays}.
        const bool overlays = state == S::overlaysMode;
        const GroupType group = overlays ? GroupType::overlays : GroupType::elements;
        c.elementTools = ElementTools::freshElement;
        c.hideAllEditingHandlers = true;
        c.caption = overlays ? QStringLiteral("LensFlares") : QStringLiteral("Elements");
        c.libraryGroup = group;
        c.categoryTabs = group;
        c.shown = {Panel::elementsView, Panel::elementCategoryView, Panel::imageView, Panel::imageView2,
                   Panel::showElementsIcon};
        if (overlays)
            c.hidden = {Panel::maskEditButton};
        // Only the alpha is set; caption and look stay as they were, and the caption for a
        // selected element comes from maskButtonForSelection().
        c.maskButtonAlpha = 0.5;
        elementControls(c);
        c.editabilityPass = true;
        c.editabilityAfterSplit = true;
        c.group = group;
        c.split = SplitRequest{state, group};
        break;
    }
    case S::textMode:
        c.elementTools = ElementTools::freshText;
        c.hideAllEditingHandlers = true;
        c.caption = QStringLiteral("Text");
        c.editabilityPass = true;
        c.shown = {Panel::imageView, Panel::imageView2, Panel::showElementsIcon};
        c.maskButtonCaption = QStringLiteral("MASK");
        c.maskButtonLook = MaskButtonLook::plain;
        c.maskButtonAlpha = 0.5;
        elementControls(c);
        c.group = GroupType::text;
        // Text asks for the elements sidebar, although its own group is text.
        c.split = SplitRequest{S::elementsMode, GroupType::elements};
        break;
    case S::reflectionMode:
        c.caption = QStringLiteral("Water");
        c.elementTools = ElementTools::water;
        c.hideAllEditingHandlers = true;
        c.libraryGroup = GroupType::reflections;
        c.reloadLibrary = true;
        c.categoryTabs = GroupType::reflections;
        c.editabilityPass = true;
        c.shown = {Panel::slider,      Panel::elementToolsView, Panel::elementsView,    Panel::elementCategoryView,
                   Panel::imageView,   Panel::imageView2,       Panel::showElementsIcon};
        c.hidden = {Panel::maskEditButton};
        c.sliderAlpha = 1.0;
        elementControls(c);
        c.slidersIconAlpha = 1.0;
        // Has to come after elementControls(), which switches the layers icon on.
        c.layersIconEnabled = false;
        c.group = GroupType::reflections;
        c.split = SplitRequest{S::reflectionMode, GroupType::reflections};
        break;
    case S::filters:
        c.hideAllEditingHandlers = true;
        c.caption = QStringLiteral("Filters");
        c.selection = Selection::drop;
        c.shown = {Panel::filtersView, Panel::filterCategoryView, Panel::slider, Panel::imageView, Panel::imageView2};
        c.sliderEnabled = true;
        c.sliderAlpha = 1.0;
        c.filterToolsTouches = false;
        c.filterToolCollectionTouches = false;
        pictureControls(c);
        // The sidebar request names adjustMode, not filters, so the filters and adjust states ask
        // for the same one.
        c.split = SplitRequest{S::adjustMode, GroupType::elements};
        break;
    case S::adjustMode:
        c.hideAllEditingHandlers = true;
        c.caption = QStringLiteral("Adjust");
        c.selection = Selection::drop;
        c.shown = {Panel::filterCategoryView, Panel::slider, Panel::imageView, Panel::imageView2};
        c.sliderEnabled = true;
        c.sliderAlpha = 1.0;
        // Switches back on what the filters state switched off; without it the setting would carry
        // over from there.
        c.filterToolCollectionTouches = true;
        pictureControls(c);
        c.split = SplitRequest{S::adjustMode, GroupType::elements};
        break;
    case S::maskMode:
        c.caption = QStringLiteral(" ");
        // Keeps the single space from being looked up as a localisation key.
        c.captionLocalized = false;
        // The mask button stays: it is the way back out of mask painting.
        c.shown = {Panel::maskIconView, Panel::maskSlider, Panel::maskEditButton, Panel::imageView,
                   Panel::imageView2};
        c.showSceneIconsButtonVisible = false;
        c.maskButtonLook = MaskButtonLook::selected;
        c.slidersIconEnabled = false;
        c.layersIconEnabled = false;
        // Two fingers pan; one finger paints the mask.
        c.panTouches = 2;
        // Mask painting asks for the elements sidebar, the same request the text state makes.
        c.split = SplitRequest{S::elementsMode, GroupType::elements};
        break;
    case S::lensBlurMode:
        c.activeIcon = SceneIcon::lensBlur;
        c.iconFirst = true;
        c.hideAllEditingHandlers = true;
        c.caption = QStringLiteral("Lens Blur");
        c.selection = Selection::drop;
        c.shown = {Panel::slider, Panel::imageView};
        c.sliderEnabled = true;
        c.sliderAlpha = 1.0;
        c.filterToolsTouches = false;
        pictureControls(c);
        c.split = SplitRequest{S::lensBlurMode, GroupType::elements};
        break;
    }
    return c;
}

// The sidebar shows the library, so the library panels stay hidden and the
// library is neither loaded nor reloaded here.
void withoutLibrary(ViewStateConfiguration& c)
{
    remove(c.shown, Panel::elementsView);
    remove(c.shown, Panel::elementCategoryView);
    c.libraryGroup.reset();
    c.reloadLibrary = false;
    c.categoryTabs.reset();
}

// In the sidebar the whole-picture tools live in the sidebar panel: the tool
// slider on the editor is hidden and switched off.
void sliderInSidebar(ViewStateConfiguration& c)
{
    // Taken out of the shown list before it joins the hidden one, so the slider never stands in
    // both and the result does not depend on which list is applied first.
    remove(c.shown, Panel::slider);
    c.hidden.append(Panel::slider);
    c.sliderEnabled = false;
    c.sliderAlpha = 1.0;
}

// Copies the compact record and edits only what differs. Steps not touched here, among them the
// split request and the selection work, are the compact ones.
ViewStateConfiguration sidebar(MainViewState state)
{
    ViewStateConfiguration c = compact(state);
    c.layout = Layout::sidebar;
    switch (state) {
    case S::sceneMode:
        c.hideAllEditingHandlers = true;
        // Replaces the compact group only; the split request still carries the elements group.
        c.group = GroupType::skies;
        c.finalIcon = SceneIcon::adjust;
        break;
    case S::skyMode:
    case S::reflectionMode:
        c.activeIcon = state == S::skyMode ? SceneIcon::skies : SceneIcon::water;
        c.iconFirst = true;
        withoutLibrary(c);
        break;
    case S::elementsMode:
    case S::overlaysMode:
        c.activeIcon = state == S::elementsMode ? SceneIcon::elements : SceneIcon::overlays;
        // The icon is marked just before the caption, not ahead of the other steps as for sky and
        // water.
        c.iconFirst = false;
        withoutLibrary(c);
        break;
    case S::textMode:
        // The compact text steps: no library panels are involved, and text
        // stays editable while the library sidebar is open.
        break;
    case S::filters:
        c.activeIcon = SceneIcon::filters;
        c.iconFirst = true;
        sliderInSidebar(c);
        // Leaves filtersView, filterCategoryView and imageView as the shown panels.
        remove(c.shown, Panel::imageView2);
        break;
    case S::adjustMode:
        c.activeIcon = SceneIcon::adjust;
        c.iconFirst = true;
        sliderInSidebar(c);
        remove(c.shown, Panel::imageView2);
        remove(c.shown, Panel::filterCategoryView);
        // With the removals above, imageView is the one panel still shown, and the slider,
        // filtersView and filterToolsView are all hidden explicitly.
        c.hidden.append({Panel::filtersView, Panel::filterToolsView});
        c.filterToolsTouches = false;
        // Clears the compact value, so the collection keeps the touches the previous state left;
        // coming from filters they stay off.
        c.filterToolCollectionTouches.reset();
        break;
    case S::maskMode:
        break;
    case S::lensBlurMode:
        // The icon is already set by compact(), so only the slider changes, which leaves imageView
        // as the sole shown panel.
        sliderInSidebar(c);
        break;
    }
    return c;
}

} // namespace

ViewStateConfiguration viewStateConfiguration(MainViewState state, Layout layout)
{
    if (layout == Layout::sidebar)
        return sidebar(state);
    ViewStateConfiguration c = compact(state);
    // These two flags are set here and not in compact(), because sidebar() copies that record and
    // would inherit them.
    c.hideToolbarFirst = true;
    c.scrollCategoryToStart = true;
    return c;
}

// The group numbers equal the GroupType values for skies, elements and overlays. Text is
// recognised by its element ID alone, whatever its group, so the elements state admits ID 999997
// even when groupID is not 1.
bool admitsElement(MainViewState state, qint64 groupID, qint64 elementID)
{
    switch (state) {
    case S::skyMode: return groupID == 0;
    case S::elementsMode: return groupID == 1 || elementID == TEXT_ELEMENT_ID;
    case S::overlaysMode: return groupID == 2;
    case S::textMode: return elementID == TEXT_ELEMENT_ID;
    default: return true;
    }
}

// Puts the slider's bottom edge on the top of the strip that the state uses. With a strip top of
// 600 and a slider height of 40 the result is 560; the filters state leaves a further gap of 20,
// giving 540.
std::optional<double> phoneSliderY(MainViewState state, const PhoneSliderFrames& f)
{
    switch (state) {
    case S::skyMode:
    case S::elementsMode:
    case S::overlaysMode:
    case S::textMode:
    case S::reflectionMode: return f.elementToolsView.top() - f.sliderHeight;
    case S::filters: return f.filterCategoryView.top() - f.sliderHeight - 20.0;
    case S::adjustMode:
    case S::lensBlurMode: return f.filterToolsView.top() - f.sliderHeight;
    case S::sceneMode:
    case S::maskMode: break;
    }
    return std::nullopt;
}

// An empty caption with the button shown means the present caption stays. Mask painting ignores
// maskableSelected, so losing the selection cannot take away the way out. Overlays and water reach
// the default and get a hidden button, which agrees with their hidden lists in compact().
MaskButtonForSelection maskButtonForSelection(MainViewState state, bool maskableSelected)
{
    switch (state) {
    case S::maskMode: return {true, std::nullopt};
    case S::skyMode:
        if (maskableSelected)
            return {true, QStringLiteral("SKY MASK")};
        break;
    case S::elementsMode:
    case S::textMode:
        if (maskableSelected)
            return {true, QStringLiteral("MASK")};
        break;
    default: break;
    }
    return {};
}

// States without a case of their own, such as textMode, fall back to the elements icon.
SceneIcon sceneIconForState(MainViewState state)
{
    switch (state) {
    case S::skyMode: return SceneIcon::skies;
    case S::overlaysMode: return SceneIcon::overlays;
    case S::reflectionMode: return SceneIcon::water;
    case S::adjustMode: return SceneIcon::adjust;
    case S::lensBlurMode: return SceneIcon::lensBlur;
    default: return SceneIcon::elements;
    }
}

} // namespace view_states
