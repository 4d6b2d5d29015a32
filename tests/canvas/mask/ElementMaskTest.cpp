// Mask editing on an element view: the drawing view over the picture, the
// brush width and circle by scale and idiom, painting on and off, and
// committed strokes: what they hide (also on a flipped element), their soft
// or hard edges, the step each records and the delegate's report.
#include "canvas/element/ElementViewTestSupport.h"

#include "canvas/mask/BrushCircleView.h"
#include "platform/ui/DeviceIdiom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using element_test::ElementTest;
using element_test::RecordingDelegate;

// Adds the mask report to the calls the base delegate notes, so a stroke's report can be checked
// for its place in the list and for the undo depth at that moment.
class MaskRecordingDelegate : public RecordingDelegate {
public:
    void elementMaskUpdate(ElementView*) override { record("maskUpdate"); }
};

class ElementMaskTest : public ElementTest {
protected:
    // Brush widths as on the phone and the desktop proper (no doubling).
    void SetUp() override
    {
        ElementTest::SetUp();
        // Set once the base class has prepared its part, so a test starts from the mac idiom and
        // may then replace it, as the width cases do with pad.
        platform::ui::setIdiomOverride(platform::ui::DeviceIdiom::mac);
    }
    void TearDown() override
    {
        // The override is not held by the fixture object, so it has to be cleared here. Otherwise
        // the idiom a test left behind, such as pad from the width cases, would carry over into
        // later tests of the same process.
        platform::ui::setIdiomOverride(std::nullopt);
        ElementTest::TearDown();
    }

    // A 60 × 40 element: left half red, right half blue, with its first state.
    std::unique_ptr<ElementView> halves()
    {
        // Two plain colours show from a pixel which half it came from, which the flipped stroke
        // relies on. The picture starts fully opaque, so an alpha below 255 comes from masking.
        QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                picture.setPixel(x, y, x < 30 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        auto element = std::make_unique<ElementView>(new CanvasImageView(picture), element_test::plainType);
        element->initElementState();
        element->setShowEditingHandlers(true);
        return element;
    }

    // A stroke on the element's drawing view, `from` and `to` in the 60 × 40
    // picture's pixels (the drawing view covers the picture at any scale).
    void paint(ElementView& element, QPointF from, QPointF to)
    {
        PDLDrawView* draw = element.drawView;
        const QSizeF size = draw->bounds().size();
        // Scales a picture point to the view's present size: (15, 20) becomes (30, 40) in a view
        // of 120 × 80. The same stroke coordinates therefore work at different element scales.
        auto at = [&](QPointF p) { return QPointF(p.x() / 60 * size.width(), p.y() / 40 * size.height()); };
        draw->touchesBegan(PDLTouch{PDLTouch::Type::direct, at(from), at(from)});
        QPointF previous = at(from);
        // One move per picture pixel of length, rounded up, so (5, 20) to (25, 20) gives 20 moves
        // and the last lands on `to`. With equal ends the count is 0, the loop is skipped and
        // nothing is divided by zero.
        const int steps = int(std::ceil(std::hypot(to.x() - from.x(), to.y() - from.y())));
        for (int i = 1; i <= steps; ++i) {
            const QPointF p = at(from + (to - from) * (double(i) / steps));
            draw->touchesMoved(PDLTouch{PDLTouch::Type::direct, p, previous});
            previous = p;
        }
        draw->touchesEnded(PDLTouch{PDLTouch::Type::direct, previous, previous});
    }

    static int alpha(const ElementView& element, int x, int y)
    {
        // Read from the picture the element shows, not from the mask, so 0 means hidden and 255
        // fully visible.
        return qAlpha(element.contentView->image().pixel(x, y));
    }
};

TEST_F(ElementMaskTest, TheDrawingViewLiesOverThePictureAndFollowsItsSize)
{
    auto element = halves();
    ASSERT_TRUE(element->drawView);
    EXPECT_EQ(element->drawView->frame(), element->contentView->frame());
    EXPECT_FALSE(element->drawView->isEnabled());
    EXPECT_EQ(element->drawView->delegate, element.get());
    element->setScale(0, 1);
    element->setScale(1, 2);
    EXPECT_EQ(element->drawView->frame(), element->contentView->frame());
}

struct WidthCase {
    const char* name;
    float size;
    double scale;
    bool tablet;
    double width;
};

TEST_F(ElementMaskTest, BrushWidthFollowsSizeScaleAndIdiom)
{
    // The expected widths fit (1 + 20 × size) × scale, doubled for the tablet idiom. Size 0.5 at
    // scale 2 gives 11 × 2 = 22, size 1 on the tablet gives 21 × 2 = 42, and size 0 still leaves 1
    // point.
    const WidthCase cases[] = {
        {"size 0", 0.f, 1, false, 1},
        {"size 1", 1.f, 1, false, 21},
        {"size 1 on the tablet idiom", 1.f, 1, true, 42},
        {"size 0.5 at scale 2", 0.5f, 2, false, 22},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ui::setIdiomOverride(c.tablet ? platform::ui::DeviceIdiom::pad : platform::ui::DeviceIdiom::mac);
        auto element = halves();
        element->setScale(0, 1);
        element->setScale(1, float(c.scale));
        // The size is set after idiom and scale, because the resulting width depends on both.
        element->setMaskSize(c.size);
        EXPECT_NEAR(element->drawView->brush().width, c.width, 1e-4);
        element->showBrushCircle(false, c.size);
        // A layer of another class would give null here, and the assertion then ends the test
        // before the radius is read.
        auto* circle = qobject_cast<BrushCircleView*>(element->dragCircleLayer);
        ASSERT_TRUE(circle);
        EXPECT_NEAR(circle->radius(), c.width, 1e-4);
    }
}

TEST_F(ElementMaskTest, TheBrushCircleSitsInTheMiddleAndHidesAfterAQuarterSecond)
{
    auto element = halves();
    element->showBrushCircle(true, 0.2f);
    CanvasView* circle = element->dragCircleLayer;
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->center(), QPointF(element->bounds().width() / 2, element->bounds().height() / 2));
    EXPECT_FALSE(circle->isHidden());
    // The test clock is moved by hand: 0.2 s is still short of the quarter second, and a further
    // 0.1 s makes 0.3 s and passes it.
    clock().advance(0.2);
    EXPECT_FALSE(circle->isHidden());
    clock().advance(0.1);
    EXPECT_TRUE(circle->isHidden());

    element->showBrushCircle(false, 0.2f);
    // Read through the element again, because the pointer taken above need not be the circle this
    // second call shows.
    EXPECT_NE(element->dragCircleLayer, nullptr);
    clock().advance(1);
    EXPECT_FALSE(element->dragCircleLayer->isHidden()) << "without autoHide the circle stays";
}

TEST_F(ElementMaskTest, PaintingTurnsOnAndOffAndStopsWithTheHandles)
{
    auto element = halves();
    element->setMaskEditMode(true);
    EXPECT_TRUE(element->editMaskMode);
    EXPECT_FALSE(element->showEditingCorners());
    EXPECT_TRUE(element->drawView->isEnabled());
    EXPECT_FALSE(element->drawView->isHidden());
    EXPECT_EQ(element->drawView->acceptedMouseButtons(), Qt::LeftButton);

    element->setShowEditingHandlers(false);
    EXPECT_FALSE(element->drawView->isEnabled());
    EXPECT_TRUE(element->drawView->isHidden());
    EXPECT_TRUE(element->editMaskMode) << "the flag stays";
    element->setShowEditingHandlers(true);
    EXPECT_FALSE(element->drawView->isEnabled()) << "only setMaskEditMode starts painting again";

    element->setMaskEditMode(false);
    // The touches go straight to the view, past any event dispatch, so the view's own check of
    // being enabled has to refuse them.
    paint(*element, QPointF(5, 20), QPointF(20, 20));
    EXPECT_FALSE(element->hasMask) << "no stroke while painting is off";
}

TEST_F(ElementMaskTest, AnEraseStrokeHidesWhatItCoversAsOneStepAndARestoreBringsItBack)
{
    auto element = halves();
    MaskRecordingDelegate delegate;
    element->delegate = &delegate;
    element->setMaskEditMode(true);
    element->maskSoftness = 0;
    element->setMaskSize(0.5f); // 11 points wide
    // Emptied after the setup, so the counts below cover the strokes alone, whatever the calls
    // above recorded.
    store().undoStack.clear();

    paint(*element, QPointF(5, 20), QPointF(25, 20));
    EXPECT_TRUE(element->hasMask);
    // The finished stroke now lives in the mask. A line left in the view would be composed a
    // second time with the next stroke.
    EXPECT_TRUE(element->drawView->lines.isEmpty());
    // A width of 11 centred on row 20 reaches from about 14.5 to 25.5. Row 20 is therefore hidden,
    // while rows 27 and 35 lie outside, and x 45 is well past the stroke's end at 25.
    EXPECT_EQ(alpha(*element, 15, 20), 0);
    EXPECT_EQ(alpha(*element, 15, 35), 255);
    EXPECT_EQ(alpha(*element, 45, 20), 255);
    ASSERT_EQ(store().undoStack.size(), 1u);
    const ElementState& state = *store().undoStack.back().newValue;
    EXPECT_TRUE(state.hasMask);
    EXPECT_FALSE(state.elementMask.isEmpty());
    EXPECT_EQ(delegate.calls.last(), "maskUpdate");
    EXPECT_EQ(delegate.undoDepth.last(), 1) << "the step is recorded before the report";
    // Hard edges at softness 0: full coverage right next to the cut.
    EXPECT_EQ(alpha(*element, 15, 27), 255);

    // Erasing was in force without being set in this test, so restoring has to be asked for. The
    // same path then takes away the coverage the first stroke added.
    element->maskEraseMode = false;
    paint(*element, QPointF(5, 20), QPointF(25, 20));
    EXPECT_EQ(alpha(*element, 15, 20), 255);
    EXPECT_EQ(store().undoStack.size(), 2u);
}

TEST_F(ElementMaskTest, AStrokeStepHoldsTheMaskUnencodedAndUndoesToItOrToItsBytes)
{
    auto element = halves();
    element->setMaskEditMode(true);
    element->maskSoftness = 0;
    element->setMaskSize(0.5f);
    store().undoStack.clear();

    paint(*element, QPointF(5, 20), QPointF(25, 20)); // erase
    // Copied out of the step, so it can still be examined after further strokes and undos have
    // changed the stack.
    const DeferredPng erased = store().undoStack.back().newValue->elementMask;
    EXPECT_EQ(erased.heldImage(), element->elementMaskView->image()) << "no encoding on the stroke's end";

    element->maskEraseMode = false;
    paint(*element, QPointF(5, 20), QPointF(25, 20)); // restore
    ASSERT_EQ(alpha(*element, 15, 20), 255);
    store().undo();
    // Undo moves the store alone. The element shows the older mask once the state under the
    // store's current ID is handed back to it.
    element->restoreElementState(store().state.value(*store().lastStateID)); // as the editor does
    EXPECT_EQ(alpha(*element, 15, 20), 0) << "undone to the held picture";
    EXPECT_EQ(alpha(*element, 15, 35), 255);

    // Once written out (a session or project save), the step keeps only the
    // bytes, and undoing to it decodes them.
    store().redo();
    // Back at the restored picture first, so the undo below has a visible change to make: alpha
    // 255 returns to 0.
    element->restoreElementState(store().state.value(*store().lastStateID));
    ASSERT_EQ(alpha(*element, 15, 20), 255);
    // Asking for the bytes is what does the encoding, so the check that the held picture is gone
    // has to come after it.
    EXPECT_FALSE(erased.bytes().isEmpty());
    EXPECT_TRUE(erased.heldImage().isNull());
    store().undo();
    element->restoreElementState(store().state.value(*store().lastStateID));
    EXPECT_EQ(alpha(*element, 15, 20), 0) << "undone to the decoded bytes";
    EXPECT_EQ(alpha(*element, 45, 20), 255);
}

TEST_F(ElementMaskTest, SoftnessFeathersTheEdgeScaledByTheElement)
{
    // Two runs of the same stroke, at scale 1 and then at scale 2, keep their edge alpha here for
    // the comparison at the end.
    int edge[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto element = halves();
        element->setMaskEditMode(true);
        element->maskSoftness = 0.2f; // a radius of 2 points at scale 1
        if (i == 1) {
            element->setScale(0, 1);
            element->setScale(1, 2);
        }
        element->setMaskSize(0.5f);
        paint(*element, QPointF(5, 20), QPointF(25, 20));
        // Outside the stroke's hard edge, partly hidden by the feather.
        edge[i] = alpha(*element, 15, 28);
        // Row 28 is about 2.5 pixels past the hard edge near 25.5, so without a feather it would
        // stay at 255.
        EXPECT_LT(edge[i], 255);
    }
    EXPECT_LT(edge[1], edge[0]) << "a larger element gets a wider feather";
}

TEST_F(ElementMaskTest, AStrokeOnAFlippedElementHidesThePixelsUnderThePointer)
{
    auto element = halves();
    element->handleFlipGesture();
    ASSERT_TRUE(element->isFlipped);
    element->setMaskEditMode(true);
    element->maskSoftness = 0;
    // The left of the shown, mirrored picture is its blue half.
    paint(*element, QPointF(5, 20), QPointF(15, 20));
    // Shown x 10 is stored pixel 49, in the blue half, and is hidden. Stored pixel 10 would be
    // hidden instead if the stroke were applied unmirrored. Stored pixel 34 shows at 25, ten
    // pixels past the stroke's end.
    const QImage shown = element->contentView->image();
    // Unmirrored pixel x shows at 59 − x: the stroke hid the shown x 5…15.
    EXPECT_EQ(qAlpha(shown.pixel(59 - 10, 20)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(10, 20)), 255);
    EXPECT_EQ(qBlue(shown.pixel(59 - 25, 20)), 255) << "blue stays beside the stroke";
}

TEST_F(ElementMaskTest, ACancelDropsTheStroke)
{
    auto element = halves();
    element->setMaskEditMode(true);
    element->drawView->touchesBegan(PDLTouch{PDLTouch::Type::direct, QPointF(5, 5), QPointF(5, 5)});
    element->drawView->touchesMoved(PDLTouch{PDLTouch::Type::direct, QPointF(20, 5), QPointF(5, 5)});
    // Called by hand, because the view reports a cancelled touch as a finish and would commit the
    // stroke rather than drop it.
    element->pdlDrawWithDidCancelDrawingIn(element->drawView, PDLTouch{});
    EXPECT_TRUE(element->drawView->lines.isEmpty());
    EXPECT_FALSE(element->hasMask);
}

TEST_F(ElementMaskTest, RestoreStrokesArePaintedCyanAndEraseStrokesRed)
{
    auto element = halves();
    element->setMaskEditMode(true);
    element->maskEraseMode = false;
    // The callback does two things: it answers whether painting may begin and sets the brush
    // colour for the current mode. That is why it is called again below with its answer ignored.
    EXPECT_TRUE(element->pdlDrawWithShouldBeginDrawingIn(element->drawView, PDLTouch{}));
    EXPECT_EQ(element->drawView->brush().color, QColor(Qt::cyan));
    element->maskEraseMode = true;
    element->pdlDrawWithShouldBeginDrawingIn(element->drawView, PDLTouch{});
    EXPECT_EQ(element->drawView->brush().color, QColor(Qt::red));
    // Cleared directly, without setMaskEditMode, to show that the refusal follows from the flag
    // itself.
    element->editMaskMode = false;
    EXPECT_FALSE(element->pdlDrawWithShouldBeginDrawingIn(element->drawView, PDLTouch{}));
}

} // namespace
