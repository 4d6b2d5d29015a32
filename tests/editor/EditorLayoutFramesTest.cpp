// The editor's code-set geometry: the toolbar rules per idiom, the landscape
// and portrait arrangements of the tool strips and sliders, which of them a
// layout pass picks, the category scroller and the scene toolbar's width,
// and the toolbar's shown and hidden places.
#include "editor/EditorLayoutFrames.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace editor_layout;
using platform::ui::DeviceIdiom;

namespace {

// Compares one optional frame with its expected rectangle. The location of a failure lies in here,
// not in the test, so `what` and the caller's SCOPED_TRACE are what tell the cases apart.
void expectFrame(const Frame& actual, const QRectF& expected, const char* what)
{
    // A fatal assertion returns from this helper only: it keeps an empty frame from being
    // dereferenced below, while the calling test carries on with its next check.
    ASSERT_TRUE(actual.has_value()) << what;
    EXPECT_DOUBLE_EQ(actual->x(), expected.x()) << what;
    EXPECT_DOUBLE_EQ(actual->y(), expected.y()) << what;
    EXPECT_DOUBLE_EQ(actual->width(), expected.width()) << what;
    EXPECT_DOUBLE_EQ(actual->height(), expected.height()) << what;
}

// A complete input from which a test can take frames away. Undo is 40 wide and redo 44, so a rule
// that aligns redo by its right edge cannot pass with the wrong button's width.
ToolbarFrames toolbarInput()
{
    ToolbarFrames f;
    f.toolbarView = QRectF(0, 20, 1024, 60);
    f.maskEditButton = QRectF(400, 30, 120, 36);
    f.undoIcon = QRectF(10, 10, 40, 40);
    f.redoIcon = QRectF(60, 10, 44, 40);
    f.elementCategoryView = QRectF(0, 500, 1024, 150);
    f.filterCategoryView = QRectF(0, 520, 1024, 150);
    f.filtersView = QRectF(0, 300, 1024, 120);
    f.bottomPanel = QRectF(0, 560, 1024, 200);
    f.showElementsIcon = QRectF(900, 12, 44, 44);
    return f;
}

// One idiom with its expected results. `zoomHidden` also stands for the clear toolbar background,
// since both flags are expected to change together.
struct ToolbarRow {
    const char* name;
    DeviceIdiom idiom;
    bool zoomHidden;
    QRectF toolbar, undo, redo, elementCategory, filterCategory, filters, showElements;
};

// The mask button, x 400 to 520, anchors undo and redo. On the tablet they stand 90 points outside
// it: undo starts at 400 - 90 = 310 and redo ends at 520 + 90 = 610, so it starts at 566. On phone
// and mac they line up with its edges, 26 points below its top. Only the tablet makes the category
// bars 60 points higher (150 to 210) and moves the preset panel to the bottom panel's top, y 560.
TEST(EditorLayoutFramesTest, ToolbarRulesPerIdiom)
{
    // The mask button stands at (400, 30), 120 wide; undo is 40 high, redo 44 wide and 40 high.
    const ToolbarRow rows[] = {
        {"tablet", DeviceIdiom::pad, false, QRectF(0, -6, 1024, 60), QRectF(310, 24, 40, 40),
         QRectF(400 + 90 + 120 - 44, 24, 44, 40), QRectF(0, 500, 1024, 210), QRectF(0, 520, 1024, 210),
         QRectF(0, 560, 1024, 120), QRectF(900, 0, 44, 44)},
        {"phone", DeviceIdiom::phone, true, QRectF(0, 0, 1024, 60), QRectF(400, 30 + 26, 40, 40),
         QRectF(400 + 120 - 44, 30 + 26, 44, 40), QRectF(0, 500, 1024, 150), QRectF(0, 520, 1024, 150),
         QRectF(0, 300, 1024, 120), QRectF(900, 12, 44, 44)},
        {"mac", DeviceIdiom::mac, true, QRectF(0, 0, 1024, 60), QRectF(400, 56, 40, 40), QRectF(476, 56, 44, 40),
         QRectF(0, 500, 1024, 150), QRectF(0, 520, 1024, 150), QRectF(0, 300, 1024, 120),
         QRectF(900, 12, 44, 44)},
    };
    for (const ToolbarRow& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolbarFrames out = layoutToolbars(row.idiom, toolbarInput());
        EXPECT_EQ(out.zoomButtonsHidden, row.zoomHidden);
        EXPECT_EQ(out.toolbarClearBackground, row.zoomHidden);
        expectFrame(out.toolbarView, row.toolbar, "toolbar");
        expectFrame(out.undoIcon, row.undo, "undo");
        expectFrame(out.redoIcon, row.redo, "redo");
        expectFrame(out.elementCategoryView, row.elementCategory, "element category bar");
        expectFrame(out.filterCategoryView, row.filterCategory, "filter category bar");
        expectFrame(out.filtersView, row.filters, "preset panel");
        expectFrame(out.showElementsIcon, row.showElements, "elements button");
        // The anchor itself must come out unmoved in every idiom, as the undo and redo places are
        // measured from it.
        expectFrame(out.maskEditButton, QRectF(400, 30, 120, 36), "mask button");
    }
}

// A rule whose source frame is empty leaves its target as it came in, and a frame that is empty on
// entry stays empty rather than being made up.
TEST(EditorLayoutFramesTest, MissingFramesAreSkipped)
{
    ToolbarFrames in = toolbarInput();
    in.maskEditButton.reset();
    in.bottomPanel.reset();
    in.elementCategoryView.reset();
    const ToolbarFrames out = layoutToolbars(DeviceIdiom::pad, in);
    // Without the mask button undo and redo keep their places; without the
    // bottom panel the preset panel stays.
    expectFrame(out.undoIcon, QRectF(10, 10, 40, 40), "undo");
    expectFrame(out.redoIcon, QRectF(60, 10, 44, 40), "redo");
    expectFrame(out.filtersView, QRectF(0, 300, 1024, 120), "preset panel");
    EXPECT_FALSE(out.elementCategoryView.has_value());
    // The two category bars are handled independently: this one still grows from 150 to 210
    // although the element bar is gone.
    expectFrame(out.filterCategoryView, QRectF(0, 520, 1024, 210), "filter category bar");

    // Only the view and the two sliders are set, so neither slider has the frame it would be
    // placed against.
    StripFrames strips;
    strips.view = QRectF(0, 0, 1000, 700);
    strips.slider = QRectF(0, 0, 200, 30);
    strips.skyVideoSlider = QRectF(0, 0, 300, 30);
    const StripFrames landscape = layoutLandscape(strips);
    EXPECT_FALSE(landscape.elementToolsView.has_value());
    expectFrame(landscape.slider, QRectF(0, 0, 200, 30), "slider without its strip");
    expectFrame(landscape.skyVideoSlider, QRectF(0, 0, 300, 30), "sky slider without the category bar");
    // The track height is set along with the slider's placement, so it stays empty when the slider
    // could not be placed.
    EXPECT_FALSE(landscape.skyVideoTrackHeight.has_value());
}

// Builds the bars from the view's size, so one helper serves both shapes: the element bar ends 10
// points above the bottom edge, the filter bar exactly on it. The tool strips get throwaway frames
// (1, 2, 3, 4 and 5, 6, 7, 8), which makes any value carried over from the input show up in a
// comparison.
StripFrames stripInput(double width, double height)
{
    StripFrames f;
    f.view = QRectF(0, 0, width, height);
    f.elementCategoryView = QRectF(20, height - 220, width - 40, 210);
    f.filterCategoryView = QRectF(10, height - 210, width - 20, 210);
    f.elementToolsView = QRectF(1, 2, 3, 4);
    f.filterToolsView = QRectF(5, 6, 7, 8);
    f.slider = QRectF(0, 0, 300, 50);
    f.skyVideoSlider = QRectF(0, 0, 100, 34);
    return f;
}

// At 1024 × 768 the strips start at 1024 - 88 + 3 = 939. The slider comes in lying down, 300 × 50,
// and goes out standing: its 50 becomes the width, which puts its left edge at 939 - 50 = 889.
TEST(EditorLayoutFramesTest, LandscapePutsTheStripsAtTheRightEdge)
{
    const StripFrames out = layoutLandscape(stripInput(1024, 768));
    EXPECT_TRUE(out.stripsScrollVertically);
    EXPECT_TRUE(out.sliderUpright);
    expectFrame(out.elementToolsView, QRectF(939, 90, 88, 495), "element tools");
    expectFrame(out.filterToolsView, QRectF(939, 90, 88, 515), "adjustment tools");
    expectFrame(out.slider, QRectF(889, 105, 50, 484), "slider");
    // 88 points wide at the right edge (3 points past it), the slider standing just to their left.
    EXPECT_DOUBLE_EQ(out.elementToolsView->right(), 1024 + 3);
    EXPECT_DOUBLE_EQ(out.slider->right(), out.elementToolsView->left());
    EXPECT_GT(out.slider->height(), out.slider->width());
    // Centred on the view's middle, 512, and 50 points above the element bar, whose top is 768 -
    // 220 = 548. The height of 34 is the input's.
    expectFrame(out.skyVideoSlider, QRectF(512 - 380, 548 - 50, 760, 34), "sky video slider");
    ASSERT_TRUE(out.skyVideoTrackHeight.has_value());
    EXPECT_DOUBLE_EQ(*out.skyVideoTrackHeight, 10.0);
}

// Only the slider's y depends on the state in portrait; the other expected frames are shared by
// the rows.
struct PortraitRow {
    const char* name;
    MainViewState state;
    double sliderY;
};

TEST(EditorLayoutFramesTest, PortraitRowsAndTheSliderPerState)
{
    // 768 × 1024: element bar at y 804 (x 20, 728 wide), filter bar at y 814 (x 10, 748 wide).
    const double elementToolsY = 804 - 70;
    // The adjustment strip starts at 830, inside the filter bar that begins at 814, whereas the
    // element strip ends at 734 + 70 = 804, right on top of its bar.
    const double filterToolsY = 814 + 20 - 4;
    // The slider is 50 high and is measured up from the strip its state uses. Adjust leaves a gap
    // of 20 below it (830 - 50 - 20 = 760) and filters one of 40 (740); the remaining states set
    // it directly on the element strip (734 - 50 = 684).
    const PortraitRow rows[] = {
        {"adjust", MainViewState::adjustMode, filterToolsY - 50 - 20},
        {"filters", MainViewState::filters, filterToolsY - 50 - 40},
        {"sky", MainViewState::skyMode, elementToolsY - 50},
        {"scene", MainViewState::sceneMode, elementToolsY - 50},
        {"lens blur", MainViewState::lensBlurMode, elementToolsY - 50},
    };
    for (const PortraitRow& row : rows) {
        SCOPED_TRACE(row.name);
        const StripFrames out = layoutPortrait(stripInput(768, 1024), row.state);
        EXPECT_FALSE(out.stripsScrollVertically);
        EXPECT_FALSE(out.sliderUpright);
        expectFrame(out.elementToolsView, QRectF(20, elementToolsY, 728, 70), "element tools");
        expectFrame(out.filterToolsView, QRectF(10, filterToolsY, 748, 70), "adjustment tools");
        // The horizontal place comes from the element bar in every state, even where y comes from
        // the adjustment strip: x is 20 + 60 and the width 728 - 160 = 568.
        expectFrame(out.slider, QRectF(80, row.sliderY, 728 - 160, 50), "slider");
        expectFrame(out.skyVideoSlider, QRectF(80, 804 - 175, 728 - 160, 34), "sky video slider");
        // Unlike landscape, portrait sets no track height, so a caller has to expect an empty
        // value here.
        EXPECT_FALSE(out.skyVideoTrackHeight.has_value());
    }
}

TEST(EditorLayoutFramesTest, EachPassPicksTheArrangementByShape)
{
    EXPECT_EQ(arrangementFor(QSizeF(1024, 768)), Arrangement::landscape);
    EXPECT_EQ(arrangementFor(QSizeF(768, 1024)), Arrangement::portrait);
    // A square counts as landscape: portrait needs a height strictly greater than the width.
    EXPECT_EQ(arrangementFor(QSizeF(700, 700)), Arrangement::landscape);

    // A tall window keeps its portrait rows through a pass; a wide one its columns.
    const StripFrames tall =
        layoutStrips(arrangementFor(QSizeF(768, 1024)), stripInput(768, 1024), MainViewState::skyMode);
    EXPECT_FALSE(tall.sliderUpright);
    EXPECT_DOUBLE_EQ(tall.elementToolsView->height(), 70);
    const StripFrames wide =
        layoutStrips(arrangementFor(QSizeF(1024, 768)), stripInput(1024, 768), MainViewState::skyMode);
    EXPECT_TRUE(wide.sliderUpright);
    EXPECT_DOUBLE_EQ(wide.elementToolsView->width(), 88);
}

struct ScrollerRow {
    const char* name;
    DeviceIdiom idiom;
    double viewWidth;
    double categoryContentWidth;
    double categoryBarWidth;
    double sceneToolbarWidth;
};

// Outside the phone the category bar and its content take the view's width, and the scene toolbar
// takes the larger of that width and 622: a view of 500 gives 622, one of 1300 gives 1300.
TEST(EditorLayoutFramesTest, SceneToolbarNeverNarrowerThanItsIcons)
{
    const ScrollerRow rows[] = {
        // A desktop window narrower than the toolbar: 622 points, scrolling.
        {"narrow desktop", DeviceIdiom::pad, 500, 500, 500, 622},
        {"exactly 622", DeviceIdiom::pad, 622, 622, 622, 622},
        {"wide desktop", DeviceIdiom::pad, 1300, 1300, 1300, 1300},
        {"mac", DeviceIdiom::mac, 400, 400, 400, 622},
        // The phone keeps its toolbar and scroller widths.
        {"phone", DeviceIdiom::phone, 390, 333, 333, 900},
    };
    for (const ScrollerRow& row : rows) {
        SCOPED_TRACE(row.name);
        ScrollerFrames in;
        in.view = QSizeF(row.viewWidth, 800);
        // The input widths differ from one another (333, 10, 900, 20), so the phone row shows
        // where each result comes from: both content widths are replaced by the width of their own
        // scroller, 333 and 900, not by the view's 390.
        in.elementCategoryScrollView0 = QRectF(4, 5, 333, 44);
        in.elementCategoryContentSize = QSizeF(10, 44);
        in.sceneToolbarView = QRectF(0, 0, 900, 90);
        in.sceneToolbarContentSize = QSizeF(20, 90);
        const ScrollerFrames out = layoutScrollers(row.idiom, in);
        EXPECT_DOUBLE_EQ(out.elementCategoryContentSize->width(), row.categoryContentWidth);
        EXPECT_DOUBLE_EQ(out.elementCategoryContentSize->height(), 44);
        expectFrame(out.elementCategoryScrollView0, QRectF(4, 5, row.categoryBarWidth, 44), "category bar");
        expectFrame(out.sceneToolbarView, QRectF(0, 0, row.sceneToolbarWidth, 90), "scene toolbar");
        EXPECT_DOUBLE_EQ(out.sceneToolbarContentSize->width(), row.sceneToolbarWidth);
        EXPECT_DOUBLE_EQ(out.sceneToolbarContentSize->height(), 90);
    }
}

// Both places keep the toolbar's x and size and ignore its current y of 123, so the result does
// not depend on where the toolbar stands when asked. Shown, it starts at 674 and ends at 770, 2
// points past the bottom edge; hidden, it starts exactly at that edge, 768.
TEST(EditorLayoutFramesTest, SceneToolbarPlacesAndTheSceneStrip)
{
    const QRectF toolbar(7, 123, 900, 96);
    EXPECT_EQ(sceneToolbarShown(toolbar, 768), QRectF(7, 768 - 96 + 2, 900, 96));
    EXPECT_EQ(sceneToolbarHidden(toolbar, 768), QRectF(7, 768, 900, 96));
    // The strip is 72 high and ends at 524 + 72 = 596, 4 points above the bar it is derived from,
    // taking over that bar's x and width.
    EXPECT_EQ(sceneElementToolsFrame(QRectF(20, 600, 700, 210)), QRectF(20, 524, 700, 72));
    // The origin is dropped and the size kept, which gives a child's frame in its parent's own
    // coordinates.
    EXPECT_EQ(filling(QRectF(30, 40, 88, 400)), QRectF(0, 0, 88, 400));
}

} // namespace
