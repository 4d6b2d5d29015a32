// The editor's whole screen placed from its state; see EditorScreenPlacement.h.
#include "editor/EditorScreenPlacement.h"

#include <algorithm>

namespace editor_layout {

namespace {

constexpr int kStripTop = 90;
constexpr int kSliderInset = 15;
constexpr int kMargin = 12;
constexpr int kButtonSize = 40;
constexpr int kCaptionWidth = 300;
constexpr int kCaptionHeight = 26;
constexpr int kVideoSliderWidth = 760;
constexpr int kLibraryHeight = 164;
constexpr int kPresetsHeight = 130;
constexpr int kPortraitStripHeight = 70;
constexpr int kHorizontalSliderHeight = 50;
// Mask bar rows: the slider's caption, the slider, the tools' captions, the tools.
constexpr int kMaskLabelTop = 4;
constexpr int kMaskLabelHeight = 20;
constexpr int kMaskSliderTop = 26;
constexpr int kMaskSliderHeight = 30;
constexpr int kMaskSliderWidth = 600;
constexpr int kMaskToolTop = 84;
constexpr int kMaskToolSize = 40;
// Each mask tool's cell: wide enough for its caption (twice the icon).
constexpr int kMaskToolPitch = 100;

bool isWideLayout(const QSize& view) { return view.width() >= view.height(); }

// What the state mask editing returns to puts up, as far as the photo's room goes.
ScreenInput returnInput(const ScreenInput& mask)
{
    ScreenInput in;
    in.state = mask.maskReturnState;
    in.sidebar = mask.sidebar;
    in.idiom = mask.idiom;
    in.view = mask.view;
    in.selected = mask.selected;
    in.sceneToolbarOnScreen = mask.sidebar;
    const bool library = in.state == MainViewState::skyMode || in.state == MainViewState::elementsMode ||
                         in.state == MainViewState::overlaysMode || in.state == MainViewState::reflectionMode;
    in.elementLibraryShown = library && !mask.sidebar;
    in.elementToolsShown = true;
    in.sliderShown = true;
    in.captionShown = true;
    in.sceneToolbarHeight = mask.sceneToolbarHeight;
    in.skyVideoSliderHeight = mask.skyVideoSliderHeight;
    in.maskToolCount = mask.maskToolCount;
    return in;
}

} // namespace

ScreenPlacement placeScreen(const ScreenInput& in)
{
    ScreenPlacement out;
    const int w = in.view.width();
    const int h = in.view.height();
    const bool mask = in.state == MainViewState::maskMode;
    const bool sky = in.state == MainViewState::skyMode;
    const bool compactAdjust = !in.sidebar && in.state == MainViewState::adjustMode;

    // ---- what shows ----
    // The sky state edits the sky layer: without one there is nothing for its
    // tools or its slider to act on, and a sky that plays a video takes the
    // video slider instead of the tool slider.
    out.elementToolsView.visible = in.elementToolsShown && !mask && !(sky && !in.skyOnCanvas);
    // Without the sidebar the adjustments are the strip of adjustment tools
    // beside the picture; the preset categories belong to the filters.
    out.filterToolsView.visible = (in.filterToolsShown || compactAdjust) && !mask;
    out.slider.visible = in.sliderShown && !mask && !(sky && (!in.skyOnCanvas || in.skyHasVideo));
    out.skyVideoSlider.visible = sky && in.skyOnCanvas && in.skyHasVideo;
    out.elementCategoryView.visible = in.elementLibraryShown && !mask;
    out.elementsView.visible = out.elementCategoryView.visible;
    out.filterCategoryView.visible = in.filterCategoriesShown && !compactAdjust && !mask;
    out.filtersView.visible = in.filterPresetsShown && !mask;
    out.maskIconView.visible = mask && in.maskToolsShown;
    out.maskButtonVisible = in.maskButtonShown && (mask || in.selected != Selected::none);
    // The button that brings the scene tools back shows only while they are away.
    out.showSceneIconsButton.visible = in.showSceneIconsButtonShown && !mask && !in.sceneToolbarOnScreen;
    out.sceneLabel.visible = in.captionShown;

    // ---- bottom up: the full-width bars ----
    const int toolbarHeight = in.sceneToolbarHeight;
    out.sceneToolbarShown = QRect(0, h - toolbarHeight + 2, w, toolbarHeight);
    out.sceneToolbarHidden = QRect(0, h, w, toolbarHeight);
    int bottom = in.sceneToolbarOnScreen ? out.sceneToolbarShown.top() : h;

    const int libraryTop = bottom - categoryBarHeight;
    out.elementCategoryView.frame = QRect(0, libraryTop, w, categoryBarHeight);
    out.elementsView.frame = QRect(0, bottom - kLibraryHeight, w, kLibraryHeight);
    out.filterCategoryView.frame = QRect(0, libraryTop, w, categoryBarHeight);
    out.filtersView.frame = QRect(0, bottom - kPresetsHeight, w, kPresetsHeight);
    if (out.elementCategoryView.visible || out.filterCategoryView.visible)
        bottom = libraryTop;
    else if (out.filtersView.visible)
        bottom -= kPresetsHeight;

    out.maskIconView.frame = QRect(0, bottom - maskBarHeight, w, maskBarHeight);
    if (out.maskIconView.visible)
        bottom -= maskBarHeight;
    const int sliderWidth = std::min(kMaskSliderWidth, w - 2 * kMargin);
    out.maskSlider = QRect((w - sliderWidth) / 2, kMaskSliderTop, sliderWidth, kMaskSliderHeight);
    out.maskSliderLabel = QRect(w / 2 - 100, kMaskLabelTop, 200, kMaskLabelHeight);
    const int pitch = std::min(kMaskToolPitch, in.maskToolCount > 0 ? w / in.maskToolCount : w);
    const int rowStart = (w - pitch * in.maskToolCount) / 2;
    for (int i = 0; i < in.maskToolCount; ++i)
        out.maskTools.append(
            QRect(rowStart + i * pitch + (pitch - kMaskToolSize) / 2, kMaskToolTop, kMaskToolSize, kMaskToolSize));
    const int barsTop = bottom;

    // ---- the tool strips and the tool slider ----
    int right = w;
    if (isWideLayout(in.view)) {
        out.stripsScrollVertically = true;
        out.sliderUpright = true;
        // The strip runs from under the top bar down to the bars, as long as
        // the rules for a tall window would make it and no longer.
        // The strip reaches a little past the right edge, so it shows no edge there.
        const int stripX = w - stripWidth + stripOverhang;
        const int elementHeight = std::max(0, std::min(h - 273, barsTop - barGap - kStripTop));
        const int filterHeight = std::max(0, std::min(h - 253, barsTop - barGap - kStripTop));
        out.elementToolsView.frame = QRect(stripX, kStripTop, stripWidth, elementHeight);
        out.filterToolsView.frame = QRect(stripX, kStripTop, stripWidth, filterHeight);
        const int sliderX = stripX - uprightSliderWidth;
        out.slider.frame = QRect(sliderX, kStripTop + kSliderInset, uprightSliderWidth, std::max(0, elementHeight - 11));
        // The room is kept for whatever the state may show there, so the
        // photo stays put while a selection brings the tools and takes them away.
        const bool elementState = in.state == MainViewState::skyMode || in.state == MainViewState::elementsMode ||
                                  in.state == MainViewState::overlaysMode || in.state == MainViewState::textMode ||
                                  in.state == MainViewState::reflectionMode;
        const bool stripRoom = elementState || out.elementToolsView.visible || out.filterToolsView.visible;
        const bool sliderRoom = stripRoom || out.slider.visible;
        if (stripRoom)
            right = stripX;
        if (sliderRoom)
            right = sliderX;
    } else {
        // A tall window: the strips are rows above the bars, the slider lies above them.
        out.stripsScrollVertically = false;
        out.sliderUpright = false;
        const QRect row(0, barsTop - kPortraitStripHeight, w, kPortraitStripHeight);
        out.elementToolsView.frame = row;
        out.filterToolsView.frame = row;
        if (out.elementToolsView.visible || out.filterToolsView.visible)
            bottom = row.top();
        out.slider.frame = QRect(80, bottom - kHorizontalSliderHeight, std::max(0, w - 160), kHorizontalSliderHeight);
        if (out.slider.visible)
            bottom = out.slider.frame.top();
    }
    if (right < w)
        right -= barGap;

    // ---- above the bars: the sky video slider's row, then the caption's ----
    const int videoWidth = std::max(0, std::min(kVideoSliderWidth, right - 2 * kMargin));
    out.skyVideoSlider.frame =
        QRect((right - videoWidth) / 2, bottom - in.skyVideoSliderHeight - 2, videoWidth, in.skyVideoSliderHeight);
    // The sky state keeps the video slider's row, so picking a video sky
    // does not move the photo.
    if (out.skyVideoSlider.visible || sky)
        bottom = out.skyVideoSlider.frame.top();
    const int rowTop = bottom - captionRowHeight;
    out.showSceneIconsButton.frame = QRect(kMargin, rowTop + 2, kButtonSize, kButtonSize);
    const int captionX = out.showSceneIconsButton.visible ? kMargin + kButtonSize + kMargin : kMargin + 4;
    out.sceneLabel.frame = QRect(captionX, rowTop + (captionRowHeight - kCaptionHeight) / 2,
                                 std::max(0, std::min(kCaptionWidth, right - captionX)), kCaptionHeight);
    // Mask editing has neither a caption nor the button.
    if (!mask)
        bottom = rowTop;

    // ---- the photo's area ----
    // The states the mask button leads from keep room for the mask tools, and
    // mask editing keeps the photo where that state placed it: the photo
    // stays put under the brush while the mask tools come and go.
    const bool maskable = in.state == MainViewState::elementsMode || in.state == MainViewState::textMode;
    const int toolbarTop = in.sceneToolbarOnScreen ? out.sceneToolbarShown.top() : h;
    if (maskable)
        bottom = std::min(bottom, toolbarTop - maskBarHeight);
    const int top = topBarHeight;
    out.freeArea = QRect(0, top, std::max(0, right), std::max(0, bottom - barGap - top));
    if (mask && in.maskReturnState != MainViewState::maskMode) {
        const QRect kept = placeScreen(returnInput(in)).freeArea;
        if (!kept.intersects(out.maskIconView.frame) && kept.bottom() <= out.freeArea.bottom())
            out.freeArea = kept;
    }
    return out;
}

} // namespace editor_layout
