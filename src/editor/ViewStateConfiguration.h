// What each of the editor's view states puts on screen, as plain data: the
// panels it shows, the touches and alphas of its controls, its caption, the
// mask button's look, the canvas pan, the element group, the sidebar it asks
// the split view for, which elements stay editable, the tool and library
// loads it runs, and where the phone's tool slider goes. The editor computes
// the record for a state and a layout and applies it step by step; tests read
// the table without a screen.
#pragma once

#include "editor/MainViewState.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace view_states {

// Compact: the panels sit on the editor (the sidebar is closed). Sidebar: the
// element library lives in the split view's primary column.
enum class Layout { compact, sidebar };

// The views a state shows (hidden = false). Everything the panel reset hid
// and a state does not show stays hidden.
enum class Panel {
    elementsView,
    elementCategoryView,
    elementToolsView,
    filtersView,
    filterCategoryView,
    filterToolsView,
    maskIconView,
    maskSlider,
    maskEditButton,
    slider,
    imageView,
    imageView2,
    showElementsIcon,
};

// The scene toolbar's icons that a state marks active.
enum class SceneIcon { skies, elements, overlays, filters, lensBlur, water, adjust, import, crop };

enum class MaskButtonLook {
    unchanged,
    // Clear background, white title, border white at alpha 0.7.
    plain,
    // White background, black title, white border.
    selected,
};

// What the element tool manager loads when a state starts.
enum class ElementTools {
    unchanged,
    // A fresh element type that is no sky.
    freshElement,
    // A fresh element type without sky, shadow and reflection (text).
    freshText,
    // The water tools, the horizon tool active, the slider set from it.
    water,
};

// The selection work a state does before its panels.
enum class Selection {
    unchanged,
    // Every element deselected.
    deselectAll,
    // The first sky element becomes the selection.
    selectSky,
    // The selected element loses its handles and its mask-edit flag and the
    // selection is cleared without the selection setter's effects.
    drop,
};

// Where the scene toolbar goes.
enum class Toolbar { unchanged, slideIn };

struct SplitRequest {
    MainViewState state;
    GroupType group;
    bool operator==(const SplitRequest&) const = default;
};

struct ViewStateConfiguration {
    MainViewState state = MainViewState::sceneMode;
    Layout layout = Layout::compact;

    // ---- the common start ----
    // Compact only: the toolbar jumps off screen (showing the button that
    // brings it back) and the category bar scrolls back to its start.
    bool hideToolbarFirst = false;
    bool scrollCategoryToStart = false;

    // ---- the state's own steps ----
    // Scene state: the element tool strip moves to its scene place.
    bool sceneElementToolsFrame = false;
    Selection selection = Selection::unchanged;
    bool hideAllEditingHandlers = false;
    ElementTools elementTools = ElementTools::unchanged;
    // The icon marked active; `iconFirst` marks it before everything else,
    // otherwise just before the caption.
    std::optional<SceneIcon> activeIcon;
    bool iconFirst = false;
    // Localisation key of the caption (the mask state's single space is not
    // localised); none keeps the caption.
    std::optional<QString> caption;
    bool captionLocalized = true;
    // The library loads this group's element types and icons.
    std::optional<GroupType> libraryGroup;
    bool reloadLibrary = false;
    std::optional<GroupType> categoryTabs;
    Toolbar toolbar = Toolbar::unchanged;

    QList<Panel> shown;
    // Panels the state hides explicitly (beyond the panel reset).
    QList<Panel> hidden;

    // ---- controls (none: left as the previous state set it) ----
    std::optional<QString> maskButtonCaption;
    MaskButtonLook maskButtonLook = MaskButtonLook::unchanged;
    std::optional<double> maskButtonAlpha;
    std::optional<bool> slidersIconEnabled;
    std::optional<double> slidersIconAlpha;
    std::optional<bool> layersIconEnabled;
    std::optional<bool> sliderEnabled;
    std::optional<double> sliderAlpha;
    std::optional<bool> filterToolsTouches;
    std::optional<bool> filterToolCollectionTouches;
    std::optional<bool> showSceneIconsButtonVisible;
    std::optional<bool> panEnabled;
    std::optional<int> panTouches;
    // Sky state: the tool slider or the sky video slider, by the sky's video.
    bool sliderFollowsSky = false;

    // ---- the end ----
    bool refreshSkyTools = false;
    GroupType group = GroupType::skies;
    std::optional<SplitRequest> split;
    bool editabilityPass = false;
    // The elements and overlays states ask for their sidebar first and
    // then run the editability pass; the others the other way round.
    bool editabilityAfterSplit = false;
    // The last sidebar step of the scene state marks this icon.
    std::optional<SceneIcon> finalIcon;

    bool shows(Panel panel) const { return shown.contains(panel); }
};

// The configuration of `state` in `layout`.
ViewStateConfiguration viewStateConfiguration(MainViewState state, Layout layout);

// Whether an element stays editable in a state that runs the editability
// pass: skies in the sky state, the elements group and text in the elements
// state, overlays in the overlays state, text in the text state, every
// element in the others.
bool admitsElement(MainViewState state, qint64 groupID, qint64 elementID);

// The phone's tool slider y for a state; none where the state leaves it.
struct PhoneSliderFrames {
    QRectF elementToolsView;
    QRectF filterCategoryView;
    QRectF filterToolsView;
    double sliderHeight = 0;
};
std::optional<double> phoneSliderY(MainViewState state, const PhoneSliderFrames& frames);

// The icon `showSceneToolbar` marks for the current state.
SceneIcon sceneIconForState(MainViewState state);

// The mask button as the selection leaves it. While an element that takes a
// mask is selected in the sky, elements or text state the button is shown
// and enabled with the state's caption ("SKY MASK", "MASK"); in mask
// editing it stays, as the way back out, with the caption it had; otherwise
// it is hidden.
struct MaskButtonForSelection {
    bool shown = false;
    std::optional<QString> caption;
};
MaskButtonForSelection maskButtonForSelection(MainViewState state, bool maskableSelected);

// Element identities without a catalogue record that the states look at.
inline constexpr qint64 TEXT_ELEMENT_ID = 999997;
inline constexpr qint64 IMPORT_SKY_ID = 999998;

} // namespace view_states
