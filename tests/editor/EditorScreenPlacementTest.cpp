// The editor's screen placed from its state: for every state, in both
// layouts, on the editor sizes of the common screens and of a tall window,
// with and without a selection, nothing lies over the photo's area, nothing
// leaves the editor, the mask tools keep their own places, and the controls
// that need a selection or a sky show only with one.
#include "editor/EditorScreenPlacement.h"

#include <gtest/gtest.h>

using namespace editor_layout;

namespace {

const QList<MainViewState> kStates = {
    MainViewState::sceneMode,   MainViewState::skyMode,        MainViewState::elementsMode,
    MainViewState::overlaysMode, MainViewState::textMode,      MainViewState::reflectionMode,
    MainViewState::filters,     MainViewState::adjustMode,     MainViewState::maskMode,
    MainViewState::lensBlurMode};

// What the view-state table puts up in each state (as the editor reads it
// back from its widgets), with an element selected where one may be.
ScreenInput inputFor(MainViewState state, bool sidebar, QSize view)
{
    ScreenInput in;
    in.state = state;
    in.sidebar = sidebar;
    in.view = view;
    in.skyOnCanvas = true;
    in.selected = Selected::element;
    in.captionShown = true;
    const bool library = !sidebar && (state == MainViewState::skyMode || state == MainViewState::elementsMode ||
                                      state == MainViewState::overlaysMode || state == MainViewState::reflectionMode);
    in.elementLibraryShown = library;
    in.sceneToolbarOnScreen = state == MainViewState::sceneMode ||
                              (sidebar && state != MainViewState::filters && state != MainViewState::maskMode);
    in.elementToolsShown = state == MainViewState::skyMode || state == MainViewState::elementsMode ||
                           state == MainViewState::overlaysMode || state == MainViewState::textMode ||
                           state == MainViewState::reflectionMode;
    in.sliderShown = in.elementToolsShown || (!sidebar && (state == MainViewState::filters ||
                                                           state == MainViewState::adjustMode ||
                                                           state == MainViewState::lensBlurMode));
    in.filterCategoriesShown = state == MainViewState::filters || (!sidebar && state == MainViewState::adjustMode);
    in.filterPresetsShown = state == MainViewState::filters;
    in.maskToolsShown = state == MainViewState::maskMode;
    in.maskButtonShown = true;
    in.showSceneIconsButtonShown = true;
    return in;
}

QList<std::pair<const char*, Placed>> placedParts(const ScreenPlacement& p)
{
    return {{"elementToolsView", p.elementToolsView}, {"filterToolsView", p.filterToolsView},
            {"slider", p.slider},                     {"elementCategoryView", p.elementCategoryView},
            {"elementsView", p.elementsView},         {"filterCategoryView", p.filterCategoryView},
            {"filtersView", p.filtersView},           {"maskIconView", p.maskIconView},
            {"skyVideoSlider", p.skyVideoSlider},     {"sceneLabel", p.sceneLabel},
            {"showSceneIconsButton", p.showSceneIconsButton}};
}

struct Screen {
    const char* name;
    QSize view;
};

// The editor beside the sidebar and alone, on the two common screens, on a
// small window and on a tall one.
const QList<Screen> kScreens = {{"1366 with sidebar", QSize(1010, 690)}, {"1366 alone", QSize(1366, 690)},
                                {"1920 with sidebar", QSize(1560, 990)}, {"1920 alone", QSize(1920, 990)},
                                {"small", QSize(900, 600)},              {"tall", QSize(700, 1000)}};

TEST(EditorScreenPlacement, NothingLiesOverThePhotoOrLeavesTheEditorInAnyState)
{
    for (const Screen& screen : kScreens)
        for (bool sidebar : {false, true})
            for (MainViewState state : kStates) {
                SCOPED_TRACE(std::string(screen.name) + (sidebar ? ", sidebar, state " : ", compact, state ") +
                             std::to_string(int(state)));
                ScreenInput in = inputFor(state, sidebar, screen.view);
                if (state == MainViewState::skyMode)
                    in.skyHasVideo = true;
                const ScreenPlacement p = placeScreen(in);
                const QRect editor(QPoint(0, 0), screen.view);
                ASSERT_FALSE(p.freeArea.isEmpty());
                EXPECT_GE(p.freeArea.top(), topBarHeight);
                // The photo keeps at least a third of the editor's height.
                EXPECT_GE(p.freeArea.height() * 3, screen.view.height()) << p.freeArea.height();
                for (const auto& [name, part] : placedParts(p)) {
                    if (!part.visible)
                        continue;
                    EXPECT_FALSE(part.frame.intersects(p.freeArea)) << name << " lies over the photo's area";
                    // The strips reach a little past the right edge, on purpose.
                    EXPECT_TRUE(editor.adjusted(0, 0, stripOverhang, 0).contains(part.frame))
                        << name << " leaves the editor";
                }
                // No two of what shows lie over each other, a bar and the
                // part of it that it holds aside.
                const auto parts = placedParts(p);
                for (int i = 0; i < parts.size(); ++i)
                    for (int j = i + 1; j < parts.size(); ++j) {
                        const auto& [a, pa] = parts[i];
                        const auto& [b, pb] = parts[j];
                        const QString first = QString::fromLatin1(a);
                        const QString second = QString::fromLatin1(b);
                        const bool nested = (first == QLatin1String("elementCategoryView") &&
                                             second == QLatin1String("elementsView")) ||
                                            (first == QLatin1String("filterCategoryView") &&
                                             second == QLatin1String("filtersView"));
                        if (pa.visible && pb.visible && !nested) {
                            EXPECT_FALSE(pa.frame.intersects(pb.frame)) << a << " and " << b << " overlap";
                        }
                    }
                if (in.sceneToolbarOnScreen) {
                    EXPECT_FALSE(p.sceneToolbarShown.intersects(p.freeArea));
                }
                EXPECT_EQ(p.sceneToolbarShown.width(), screen.view.width());
            }
}

// Which of the controls show, by what they act on.
struct ShowRow {
    const char* name;
    MainViewState state;
    bool sidebar;
    Selected selected;
    bool sky;
    bool video;
    bool toolbarOnScreen;
    // Expected.
    bool elementTools;
    bool filterTools;
    bool filterCategories;
    bool slider;
    bool videoSlider;
    bool maskButton;
    bool bringBack;
};

TEST(EditorScreenPlacement, ControlsShowOnlyWithWhatTheyActOn)
{
    using S = MainViewState;
    const ShowRow rows[] = {
        // The sky state without a sky: nothing for the tools or the slider.
        {"skies, no sky", S::skyMode, false, Selected::none, false, false, false, false, false, false, false, false,
         false, true},
        {"skies, still sky", S::skyMode, false, Selected::element, true, false, false, true, false, false, true,
         false, true, true},
        {"skies, video sky", S::skyMode, false, Selected::element, true, true, false, true, false, false, false, true,
         true, true},
        // The video slider belongs to the sky state alone.
        {"text, video sky", S::textMode, false, Selected::text, true, true, false, true, false, false, true, false,
         true, true},
        // Without the sidebar Adjust is its strip of tools and the slider.
        {"adjust, compact", S::adjustMode, false, Selected::none, false, false, false, false, true, false, true,
         false, false, true},
        {"filters, compact", S::filters, false, Selected::none, false, false, false, false, false, true, true, false,
         false, true},
        // Nothing selected: no mask button.
        {"elements, nothing selected", S::elementsMode, false, Selected::none, false, false, false, false, false,
         false, false, false, false, true},
        // The bring-back button shows only while the scene toolbar is away.
        {"scene", S::sceneMode, false, Selected::none, false, false, true, false, false, false, false, false, false,
         false},
        {"elements, sidebar", S::elementsMode, true, Selected::element, false, false, true, true, false, false, true,
         false, true, false},
        // Mask editing: the mask tools, the mask button as the way out, no bring-back button.
        {"mask", S::maskMode, false, Selected::element, false, false, false, false, false, false, false, false, true,
         false},
    };
    for (const ShowRow& row : rows) {
        SCOPED_TRACE(row.name);
        ScreenInput in = inputFor(row.state, row.sidebar, QSize(1366, 690));
        in.selected = row.selected;
        in.skyOnCanvas = row.sky;
        in.skyHasVideo = row.video;
        in.sceneToolbarOnScreen = row.toolbarOnScreen;
        // The tools of a previous state may still be up when the state starts.
        if (row.state == S::skyMode)
            in.elementToolsShown = in.sliderShown = true;
        if (row.state == S::elementsMode && row.selected == Selected::none)
            in.elementToolsShown = in.sliderShown = false;
        const ScreenPlacement p = placeScreen(in);
        EXPECT_EQ(p.elementToolsView.visible, row.elementTools) << "element tools";
        EXPECT_EQ(p.filterToolsView.visible, row.filterTools) << "adjustment tools";
        EXPECT_EQ(p.filterCategoryView.visible, row.filterCategories) << "filter categories";
        EXPECT_EQ(p.slider.visible, row.slider) << "tool slider";
        EXPECT_EQ(p.skyVideoSlider.visible, row.videoSlider) << "sky video slider";
        EXPECT_EQ(p.maskButtonVisible, row.maskButton) << "mask button";
        EXPECT_EQ(p.showSceneIconsButton.visible, row.bringBack) << "bring-back button";
    }
}

TEST(EditorScreenPlacement, MaskToolsTheirCaptionsAndTheSliderEachHaveTheirOwnPlace)
{
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        const ScreenPlacement p = placeScreen(inputFor(MainViewState::maskMode, false, screen.view));
        ASSERT_TRUE(p.maskIconView.visible);
        const QRect bar(QPoint(0, 0), p.maskIconView.frame.size());
        ASSERT_EQ(p.maskTools.size(), 6);
        QList<QRect> taken = {p.maskSlider, p.maskSliderLabel};
        for (const QRect& tool : p.maskTools) {
            // A tool's caption lies 18 points above it, twice its width.
            const QRect caption(tool.center().x() - tool.width(), tool.top() - 18, 2 * tool.width(), 18);
            for (const QRect& other : taken)
                EXPECT_FALSE(tool.intersects(other) || caption.intersects(other))
                    << "a mask tool at x " << tool.x() << " runs into what is at x " << other.x();
            EXPECT_TRUE(bar.contains(tool));
            taken << tool << caption;
        }
        EXPECT_TRUE(bar.contains(p.maskSlider));
    }
}

// The photo's area follows the state, not the selection: picking an element
// or a video sky brings controls into the room kept for them.
TEST(EditorScreenPlacement, ThePhotosAreaStaysPutWhileTheSelectionChanges)
{
    for (MainViewState state : kStates)
        for (bool sidebar : {false, true}) {
            SCOPED_TRACE(std::to_string(int(state)) + (sidebar ? " sidebar" : " compact"));
            ScreenInput picked = inputFor(state, sidebar, QSize(1366, 690));
            ScreenInput none = picked;
            none.selected = Selected::none;
            none.elementToolsShown = false;
            // The grading states' slider belongs to the state, not to a selection.
            const bool grading = state == MainViewState::filters || state == MainViewState::adjustMode ||
                                 state == MainViewState::lensBlurMode;
            none.sliderShown = grading && picked.sliderShown;
            none.skyOnCanvas = false;
            picked.skyHasVideo = state == MainViewState::skyMode;
            EXPECT_EQ(placeScreen(picked).freeArea, placeScreen(none).freeArea);
        }
}

// Mask editing keeps the photo where the elements or text state placed it,
// so the brush finds under it what the user saw.
TEST(EditorScreenPlacement, MaskEditingKeepsThePhotoWhereItWas)
{
    for (const Screen& screen : kScreens)
        for (bool sidebar : {false, true})
            for (MainViewState from : {MainViewState::elementsMode, MainViewState::textMode}) {
                SCOPED_TRACE(std::string(screen.name) + (sidebar ? " sidebar " : " compact ") +
                             std::to_string(int(from)));
                ScreenInput mask = inputFor(MainViewState::maskMode, sidebar, screen.view);
                mask.maskReturnState = from;
                ScreenInput before = inputFor(from, sidebar, screen.view);
                before.elementLibraryShown = !sidebar && from == MainViewState::elementsMode;
                const ScreenPlacement masking = placeScreen(mask);
                EXPECT_EQ(masking.freeArea, placeScreen(before).freeArea);
                EXPECT_FALSE(masking.freeArea.intersects(masking.maskIconView.frame));
            }
}

TEST(EditorScreenPlacement, ThePhotosAreaFollowsTheBarsThatShow)
{
    const QSize view(1366, 690);
    // Nothing up but the top bar and the caption: the photo gets almost all.
    ScreenInput bare = inputFor(MainViewState::adjustMode, true, view);
    bare.sliderShown = false;
    bare.filterCategoriesShown = false;
    bare.sceneToolbarOnScreen = false;
    const QRect open = placeScreen(bare).freeArea;
    EXPECT_EQ(open.width(), view.width());
    // The filters' presets take the bottom; the adjustment strip the right.
    const QRect filters = placeScreen(inputFor(MainViewState::filters, false, view)).freeArea;
    EXPECT_LT(filters.bottom(), open.bottom() - categoryBarHeight + 1);
    const QRect adjust = placeScreen(inputFor(MainViewState::adjustMode, false, view)).freeArea;
    EXPECT_LE(adjust.right(), view.width() - stripWidth - uprightSliderWidth);
}

} // namespace
