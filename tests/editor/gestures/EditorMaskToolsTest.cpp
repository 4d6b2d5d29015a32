// The editor's mask tools on the real editor: the mask button entering and
// leaving mask editing (and emptying the history), strokes painted with the
// mouse on the canvas host as the running program receives them, the brush
// and slider-mode buttons, the reset, and the mask slider.
#include "editor/selection/SelectionFixture.h"

#include "canvas/mask/PDLDrawView.h"
#include "editor/tools/TouchPhase.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>

using selection_test::SelectionTest;
using S = MainViewState;

namespace {

// Strokes are given in the points of the element's picture and sent as mouse events to the
// viewport, so they pass through the same routing as a user's drag. The results are read from the
// alpha of the element's picture, the editor's buttons and slider, and the shared history.
class EditorMaskToolsTest : public SelectionTest {
protected:
    // A selected 60 × 40 element in elementsMode, then mask editing.
    ElementView* enterMaskEditing()
    {
        // The order matters: the mask button works on the selected element and its effect depends
        // on the state, so elementsMode and the selection come first. The button is a toggle, and
        // calling it again from maskMode leaves mask editing.
        editor->setViewState(S::elementsMode);
        clock().runAll();
        ElementView* element = place(1, 1);
        editor->selectElement(element);
        element->updateBrushWidth();
        editor->onMaskEdit();
        clock().runAll();
        return element;
    }

    QWidget* viewport() const { return editor->imageContainerView->viewport(); }

    void mouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }

    // A left drag across the element's picture, `from` and `to` in picture points.
    void drag(ElementView* element, QPointF from, QPointF to)
    {
        auto screen = [&](QPointF p) { return element->contentView->convertPointTo(p, nullptr); };
        mouse(QEvent::MouseButtonPress, screen(from), Qt::LeftButton, Qt::LeftButton);
        // About one move per picture point: from (5, 20) to (40, 20) makes 35 moves. `to` is an
        // end point, not an offset, and the last move already reaches it.
        const int steps = int(std::ceil(std::hypot(to.x() - from.x(), to.y() - from.y())));
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, screen(from + (to - from) * (double(i) / steps)), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, screen(to), Qt::LeftButton, Qt::NoButton);
    }

    // How much of the opaque test picture is cut away at a pixel: 0 where it shows fully, 255
    // where it is gone. The pixel must lie inside the image.
    static int hidden(const ElementView* element, int x, int y)
    {
        return 255 - qAlpha(element->contentView->image().pixel(x, y));
    }

    ElementStore& store() { return ElementStore::shared(); }
};

TEST_F(EditorMaskToolsTest, TheMaskButtonInSkyModeOnlyEmptiesTheHistory)
{
    editor->setViewState(S::skyMode);
    clock().runAll();
    ElementView* element = place(1, 1, false, true);
    // Copies a step across so that both stacks hold something and their emptying can be seen.
    // back() needs a step in the undo stack, which the placing above has to have left.
    store().redoStack.append(store().undoStack.back());
    editor->onMaskEdit();
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_TRUE(store().redoStack.isEmpty());
    EXPECT_EQ(editor->viewState, S::skyMode);
    EXPECT_FALSE(element->editMaskMode);
}

TEST_F(EditorMaskToolsTest, MouseStrokesPaintInMaskModeAndCannotBeUndoneAfterLeaving)
{
    ElementView* element = enterMaskEditing();
    ASSERT_EQ(editor->viewState, S::maskMode);
    EXPECT_TRUE(element->editMaskMode);
    EXPECT_TRUE(element->drawView->isEnabled());
    EXPECT_TRUE(editor->eraseMaskIcon->isActive);
    EXPECT_EQ(editor->maskSliderLabel->text(), "BRUSH SIZE");
    EXPECT_FLOAT_EQ(editor->maskSlider->value(), element->maskSize);
    const QPointF canvas = editor->imageView->center();
    const QPointF centre = element->center();

    drag(element, QPointF(5, 20), QPointF(40, 20));
    EXPECT_TRUE(element->hasMask);
    // (20, 20) lies on the stroke's line, while (55, 2), checked next, is 15 points past its end
    // and 18 above it. The limit of 240 leaves room for an edge that is not fully opaque.
    EXPECT_GT(hidden(element, 20, 20), 240) << "the stroke hides the picture under it";
    EXPECT_EQ(hidden(element, 55, 2), 0);
    EXPECT_EQ(editor->imageView->center(), canvas) << "a one-finger drag paints, it does not pan";
    EXPECT_EQ(element->center(), centre);
    // One stroke is one step, however many moves it was made of.
    EXPECT_EQ(store().undoStack.size(), 1u);
    EXPECT_FALSE(editor->isDragging);

    // Leaving empties the history but keeps the mask, so what was painted stays and can no longer
    // be taken back step by step.
    editor->onMaskEdit(); // leaving
    clock().runAll();
    EXPECT_EQ(editor->viewState, S::elementsMode);
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_FALSE(element->drawView->isEnabled());
    EXPECT_GT(hidden(element, 20, 20), 240) << "the mask stays";

    // Entering again: the strokes before are still not undoable.
    editor->selectElement(element);
    editor->onMaskEdit();
    EXPECT_TRUE(store().undoStack.isEmpty());
}

TEST_F(EditorMaskToolsTest, AfterAResetTheNextStrokeErases)
{
    ElementView* element = enterMaskEditing();
    // Switches the brush from erasing to restoring. The same stroke is then drawn twice in this
    // test, once in each mode, so the difference comes from the mode alone.
    editor->onMaskRestore();
    EXPECT_FALSE(element->maskEraseMode);
    EXPECT_TRUE(editor->restoreMaskIcon->isActive);
    EXPECT_FALSE(editor->eraseMaskIcon->isActive);
    drag(element, QPointF(5, 20), QPointF(40, 20));
    EXPECT_EQ(hidden(element, 20, 20), 0) << "restoring on an empty mask hides nothing";

    // The stroke above may have left a step, and the reset is to be counted alone.
    store().undoStack.clear();
    editor->onMaskReset();
    EXPECT_FALSE(element->hasMask);
    // The reset also puts the brush back to erasing, which the stroke below relies on: no erase
    // button is pressed before it.
    EXPECT_TRUE(element->maskEraseMode);
    EXPECT_EQ(store().undoStack.size(), 1u) << "the reset is one step";

    drag(element, QPointF(5, 20), QPointF(40, 20));
    EXPECT_EQ(element->drawView->brush().color, QColor(Qt::red));
    EXPECT_GT(hidden(element, 20, 20), 240);
}

TEST_F(EditorMaskToolsTest, ChoosingABrushKeepsTheCaptionAndSetsTheSizeMode)
{
    ElementView* element = enterMaskEditing();
    // Set before the opacity button is pressed, as that button loads the slider from the element's
    // value.
    element->maskOpacity = 0.4f;
    editor->onMaskOpacity();
    EXPECT_EQ(editor->maskSliderLabel->text(), "BRUSH OPACITY");
    EXPECT_EQ(editor->maskSliderMode, MaskSliderMode::maskSliderOpacity);
    EXPECT_FLOAT_EQ(editor->maskSlider->value(), 0.4f);
    // The brush buttons set the slider's mode to size but leave the caption alone, so the two are
    // checked separately.
    editor->onMaskErase();
    EXPECT_EQ(editor->maskSliderLabel->text(), "BRUSH OPACITY");
    EXPECT_EQ(editor->maskSliderMode, MaskSliderMode::maskSliderSize);
    EXPECT_TRUE(editor->eraseMaskIcon->isActive);
    EXPECT_FALSE(editor->opacityMaskIcon->isActive);
}

TEST_F(EditorMaskToolsTest, TheMaskSliderSetsSizeOpacityAndSoftness)
{
    // Chosen before mask editing begins; the brush width of 21 expected below is the one for this
    // idiom at full size.
    platform::ui::setIdiomOverride(platform::ui::DeviceIdiom::mac);
    ElementView* element = enterMaskEditing();
    editor->onMaskSize();
    editor->maskSlider->setValue(1.0f);
    // Moving the slider changes nothing on the element by itself. This call applies the value, and
    // the began phase does so at once.
    editor->maskSliderDidChange(TouchPhase::began);
    EXPECT_FLOAT_EQ(element->maskSize, 1.0f);
    EXPECT_NEAR(element->drawView->brush().width, 21, 1e-4);

    // Only every tenth move shows the label and the circle.
    editor->sliderCount = 0;
    // The counter starts from zero so that the tenth move is known exactly. The nine before it
    // leave the size at 1.0 although the slider already stands at 0.5, and the tenth applies it
    // and shows 0.5 as "50".
    editor->maskSlider->setValue(0.5f);
    for (int i = 0; i < 9; ++i)
        editor->maskSliderDidChange(TouchPhase::moved);
    EXPECT_FLOAT_EQ(element->maskSize, 1.0f);
    EXPECT_TRUE(editor->sliderLabel->isHidden());
    editor->maskSliderDidChange(TouchPhase::moved);
    EXPECT_FLOAT_EQ(element->maskSize, 0.5f);
    EXPECT_FALSE(editor->sliderLabel->isHidden());
    EXPECT_EQ(editor->sliderLabel->text(), "50");
    ASSERT_TRUE(element->dragCircleLayer);
    EXPECT_FALSE(element->dragCircleLayer->isHidden());

    editor->maskSliderDidChange(TouchPhase::ended);
    // The circle and the label go at different times after the release: at 0.3 the circle is
    // hidden and the label still shows, and at 0.3 + 0.8 = 1.1 the label is gone too.
    clock().advance(0.3);
    EXPECT_TRUE(element->dragCircleLayer->isHidden());
    EXPECT_FALSE(editor->sliderLabel->isHidden());
    clock().advance(0.8);
    EXPECT_TRUE(editor->sliderLabel->isHidden());

    editor->onMaskOpacity();
    editor->maskSlider->setValue(0.25f);
    // The ended phase applies the value without waiting for a tenth move, so the last position of
    // a drag is not lost.
    editor->maskSliderDidChange(TouchPhase::ended);
    EXPECT_FLOAT_EQ(element->maskOpacity, 0.25f);
    EXPECT_DOUBLE_EQ(element->drawView->brush().opacity, 0.25);
    editor->onMaskSoftness();
    editor->maskSlider->setValue(0.75f);
    editor->maskSliderDidChange(TouchPhase::began);
    EXPECT_FLOAT_EQ(element->maskSoftness, 0.75f);
    // The slider is shared by all three settings, and a change writes just the one whose mode is
    // on: the size is still 0.5 after the opacity and softness were set.
    EXPECT_FLOAT_EQ(element->maskSize, 0.5f);
}

TEST_F(EditorMaskToolsTest, TheMaskIconsGetTheirCaptionsAndAllStartInactive)
{
    // Made active first, so that the inactive state checked at the end comes from updateMaskTools
    // and not from the icon's initial state.
    editor->eraseMaskIcon->setActive(true);
    editor->updateMaskTools();
    EXPECT_EQ(editor->eraseMaskIcon->titleLabel2->text(), "ERASE");
    EXPECT_EQ(editor->resetMaskIcon->titleLabel2->text(), "RESET");
    EXPECT_EQ(editor->brushSizeMaskIcon->titleLabel2->text(), "SIZE");
    EXPECT_FALSE(editor->eraseMaskIcon->isActive);
}

} // namespace
