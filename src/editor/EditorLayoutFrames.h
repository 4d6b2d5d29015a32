// The editor's code-set geometry as pure functions: where the toolbar, the
// undo and redo buttons, the category bars, the tool strips, the tool slider,
// the sky video slider and the scene toolbar go for a given idiom and view
// size. Each function takes the frames it reads and returns the frames and
// flags it sets; the editor applies the result to its views. A frame the
// caller does not have (a missing outlet) stays empty and every rule that
// reads or writes it is skipped.
#pragma once

#include "editor/MainViewState.h"
#include "platform/ui/DeviceIdiom.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace editor_layout {

using Frame = std::optional<QRectF>;

// The scene toolbar never gets narrower than this, so on a narrow window it
// scrolls instead of squeezing its icons.
inline constexpr double minimumSceneToolbarWidth = 622.0;

// The name of the scene toolbar's slide animation (a child of the editor).
inline constexpr const char* sceneToolbarSlideName = "sceneToolbarSlide";

// ---- toolbar, zoom, undo and redo, category bars ----
struct ToolbarFrames {
    Frame toolbarView;
    Frame maskEditButton;
    Frame undoIcon;
    Frame redoIcon;
    Frame elementCategoryView;
    Frame filterCategoryView;
    Frame filtersView;
    Frame bottomPanel;
    Frame showElementsIcon;
    // Set by the layout.
    bool zoomButtonsHidden = false;
    bool toolbarClearBackground = false;
};

// Only the coordinates the rules name change; the rest of each frame stays.
ToolbarFrames layoutToolbars(platform::ui::DeviceIdiom idiom, ToolbarFrames frames);

// ---- tool strips and sliders ----
enum class Arrangement { landscape, portrait };

// The arrangement a layout pass applies: portrait when the view is taller
// than wide, landscape otherwise (a square view included).
Arrangement arrangementFor(const QSizeF& viewSize);

struct StripFrames {
    // The editor's view frame (its size is W × H).
    QRectF view;
    Frame elementCategoryView;
    Frame filterCategoryView;
    Frame elementToolsView;
    Frame filterToolsView;
    Frame slider;
    Frame skyVideoSlider;
    // Set by the layout.
    bool stripsScrollVertically = false;
    // The tool slider stands upright (turned by −π/2): its value grows upwards.
    bool sliderUpright = false;
    // The sky video slider's track height, when the arrangement sets one.
    std::optional<double> skyVideoTrackHeight;
};

// Tool strips at the right edge, 88 points wide, the slider upright to their
// left, the sky video slider 760 points wide centred above the category bar.
StripFrames layoutLandscape(StripFrames frames);
// Tool strips as rows above (elements) and below (adjustments) their category
// bars, the slider lying above the strip of the state (`state` only moves the
// slider in `adjustMode` and `filters`).
StripFrames layoutPortrait(StripFrames frames, MainViewState state);
StripFrames layoutStrips(Arrangement arrangement, StripFrames frames, MainViewState state);

// ---- category scroller and scene toolbar (the rest of a layout pass) ----
struct ScrollerFrames {
    // The editor's view bounds.
    QSizeF view;
    Frame elementCategoryScrollView0;
    std::optional<QSizeF> elementCategoryContentSize;
    Frame sceneToolbarView;
    std::optional<QSizeF> sceneToolbarContentSize;
};

ScrollerFrames layoutScrollers(platform::ui::DeviceIdiom idiom, ScrollerFrames frames);

// The scene toolbar's two places, keeping its x, width and height: shown,
// its top edge 2 points below view height − toolbar height (it reaches past
// the bottom edge), and hidden, its top edge at the view height.
QRectF sceneToolbarShown(const QRectF& toolbar, double viewHeight);
QRectF sceneToolbarHidden(const QRectF& toolbar, double viewHeight);

// The element tool strip's frame in the scene state: a 72-point row 76 points
// above the element category bar, as wide as it.
QRectF sceneElementToolsFrame(const QRectF& elementCategoryView);

// A child that fills its parent: (0, 0, width, height) of the parent's bounds.
QRectF filling(const QRectF& parent);

} // namespace editor_layout
