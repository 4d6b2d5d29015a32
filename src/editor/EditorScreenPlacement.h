// Where everything of the editor's screen goes, worked out in one place from
// what decides it: the view state, the layout (sidebar or compact), the
// editor's size, what is selected, whether the scene toolbar is on screen and
// which panels the state put up. The view-state table decides which controls
// a state shows; this decides where they go, corrects the few that only make
// sense with a selection or a sky, and gives the free area left for the photo.
//
// Landscape: the top bar across the top, the tool strip of the state at the
// right edge with the tool slider upright beside it, full-width bars stacked
// up from the bottom (scene toolbar, category bar with its library or its
// presets, the mask tools), above them a row with the sky video slider and a
// row with the button that brings the scene tools back and the state's
// caption. The photo gets what is left. A window taller than wide keeps the
// portrait rows of the tool strips.
#pragma once

#include "editor/EditorLayoutFrames.h"
#include "editor/MainViewState.h"
#include "platform/ui/DeviceIdiom.h"

#include <QList>
#include <QRect>
#include <QSize>

namespace editor_layout {

// What is selected on the canvas, as far as the screen cares.
enum class Selected { none, element, text };

struct ScreenInput {
    MainViewState state = MainViewState::adjustMode;
    // The state mask editing returns to (read in mask editing only).
    MainViewState maskReturnState = MainViewState::elementsMode;
    // The element library lives in the sidebar (the sidebar layout).
    bool sidebar = false;
    platform::ui::DeviceIdiom idiom = platform::ui::DeviceIdiom::pad;
    QSize view;
    Selected selected = Selected::none;
    // A sky layer is on the canvas, and it plays a video.
    bool skyOnCanvas = false;
    bool skyHasVideo = false;
    // The scene toolbar is (or is going) on screen.
    bool sceneToolbarOnScreen = false;
    // The panels the state and the selection put up.
    bool elementToolsShown = false;
    bool filterToolsShown = false;
    bool sliderShown = false;
    bool elementLibraryShown = false;  // the category bar and the library
    bool filterCategoriesShown = false;
    bool filterPresetsShown = false;
    bool maskToolsShown = false;
    bool maskButtonShown = false;
    bool showSceneIconsButtonShown = false;
    bool captionShown = false;
    // Sizes the layout keeps: the scene toolbar's and the sky video slider's height.
    int sceneToolbarHeight = 96;
    int skyVideoSliderHeight = 40;
    // How many mask tools sit in the mask bar.
    int maskToolCount = 6;
};

// A frame and whether it shows.
struct Placed {
    QRect frame;
    bool visible = false;
    bool operator==(const Placed&) const = default;
};

struct ScreenPlacement {
    Placed elementToolsView;
    Placed filterToolsView;
    Placed slider;
    bool sliderUpright = true;
    bool stripsScrollVertically = true;
    Placed elementCategoryView;
    Placed elementsView;
    Placed filterCategoryView;
    Placed filtersView;
    Placed maskIconView;
    // Inside the mask bar (its own coordinates): the slider's caption, the
    // slider, and each tool's cell in order.
    QRect maskSliderLabel;
    QRect maskSlider;
    QList<QRect> maskTools;
    bool maskButtonVisible = false;
    Placed skyVideoSlider;
    Placed sceneLabel;
    Placed showSceneIconsButton;
    // The scene toolbar's x and width (its y slides), and its two places.
    QRect sceneToolbarShown;
    QRect sceneToolbarHidden;
    // What the bars leave for the photo, in the editor's coordinates.
    QRect freeArea;
};

// The top bar's height: the photo starts below it.
inline constexpr int topBarHeight = 70;
// The tool strips' width at the right edge, and the upright slider's.
inline constexpr int stripWidth = 88;
inline constexpr int uprightSliderWidth = 50;
inline constexpr int stripOverhang = 3;
// The category bar with its library (or the presets) and the mask bar.
inline constexpr int categoryBarHeight = 210;
inline constexpr int maskBarHeight = 140;
// The row with the scene tools' button and the caption.
inline constexpr int captionRowHeight = 44;
// Room kept between the photo's area and a bar.
inline constexpr int barGap = 6;

ScreenPlacement placeScreen(const ScreenInput& input);

} // namespace editor_layout
