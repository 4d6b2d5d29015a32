// The mask editor offscreen with its real element view and the virtual
// clock: the element's size and starting mode per run and screen scale, a
// returned mask, strokes and drags as the canvas host receives them, undo to
// the built state, Reset, Done's snapshot and mask, and Close.
#include "ai/edit/KestruneImageEdit.h"

#include "ai/edit/ImageEditElementStore.h"
#include "canvas/element/ElementView.h"
#include "canvas/mask/PDLDrawView.h"
#include "canvas/view/CanvasGestureRouter.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The editor is presented in a real window and driven by mouse events sent to its canvas viewport,
// then judged by the alpha of the element's picture and by the undo and redo stacks of the shared
// element store. Building the element is one step, and so is a starting mask, a stroke or a drag,
// so stack sizes tell what was recorded. The clock runs after each action before anything is read.
// Done and Cancel report to the recording delegate, while Close reports nothing. The store
// outlives editors, so it is reset around tests and cleared between table rows.
QImage picture(int width, int height, QColor colour = QColor(220, 120, 40))
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Opaque over the left half: that part of the picture is erased.
QImage leftHalfMask(int side)
{
    QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
    // The fill comes first because a new QImage has undefined pixels, and the right half is never
    // written below.
    mask.fill(Qt::transparent);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side / 2; ++x)
            mask.setPixel(x, y, qRgba(255, 0, 0, 255));
    return mask;
}

// Counts the calls as well as keeping the images, so a test can tell a report that came twice from
// one that came once. The QImage copies stay valid after the editor is gone.
class RecordingEditDelegate : public KestruneImageEditDelegate {
public:
    void imageEditDidFinish(const QImage& image, const QImage& mask) override
    {
        ++finished;
        snapshot = image;
        // The parameter hides the member of the same name, so this-> is needed to store it.
        this->mask = mask;
    }
    void imageEditDidCancel() override { ++cancelled; }
    int finished = 0;
    int cancelled = 0;
    QImage snapshot;
    QImage mask;
};

class KestruneImageEditTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        ImageEditElementStore::resetShared();
        window = std::make_unique<QWidget>();
        window->resize(1500, 1200);
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, then the clock runs what its closing left behind, and the store
        // is reset last so that none of that work leaves steps for the next test.
        window.reset();
        clock().runAll();
        ImageEditElementStore::resetShared();
    }

    // The fields are set before presenting because the element is built from them by the time this
    // returns. The screen scale is passed in so that the sizes do not depend on the machine's
    // display, and the opening is not animated.
    KestruneImageEdit* open(ImageEditMode mode, const QImage& source, const QImage& mask = {}, double scale = 2)
    {
        auto* editor = new KestruneImageEdit();
        editor->image = source;
        editor->imageEditMode = mode;
        editor->maskImage = mask;
        editor->screenScale = scale;
        editor->delegate = &recorder;
        platform::ui::PresentationOptions options;
        options.preferredContentSize = QSize(1500, 1200);
        options.animated = false;
        platform::ui::Presenter::present(editor, window.get(), options);
        clock().runAll();
        return editor;
    }

    ImageEditElementStore& store() { return ImageEditElementStore::shared(); }

    // Sends the event straight to the viewport and returns when it has been handled, without the
    // system's pointer. `button` is the one that changed and `buttons` those held, so a move
    // passes no button but keeps the held one.
    void mouse(KestruneImageEdit* editor, QEvent::Type type, const QPointF& at, Qt::MouseButton button,
               Qt::MouseButtons buttons)
    {
        QWidget* viewport = editor->canvasHost->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    // A drag with `button` between two points of the host's viewport.
    void drag(KestruneImageEdit* editor, Qt::MouseButton button, QPointF from, QPointF to)
    {
        mouse(editor, QEvent::MouseButtonPress, from, button, button);
        // One move for every 4 pixels at most, and at least one even for a drag of no length. A
        // drag by (80, 30) is 85.4 long and gives 22 moves.
        const int steps = std::max(1, int(std::ceil(std::hypot(to.x() - from.x(), to.y() - from.y()) / 4)));
        // Each point is worked out from the start, so rounding does not add up and the last move
        // lands on the end point.
        for (int i = 1; i <= steps; ++i)
            mouse(editor, QEvent::MouseMove, from + (to - from) * (double(i) / steps), Qt::NoButton, button);
        // On a release the button is already missing from the held ones, as Qt reports it.
        mouse(editor, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
        clock().runAll();
    }

    // A point of the element's picture, given in hundredths of its width
    // and height, in the host's viewport.
    static QPointF onPicture(ElementView* element, QPointF percent)
    {
        const QSizeF size = element->contentView->bounds().size();
        // Converting from the content view keeps the point on the same spot of the picture after
        // the element has been moved.
        return element->contentView->convertPointTo(
            QPointF(size.width() * percent.x() / 100, size.height() * percent.y() / 100), nullptr);
    }

    // A left stroke across the middle of the picture.
    void strokeAcrossMiddle(KestruneImageEdit* editor)
    {
        ElementView* element = editor->selectedElement();
        // The stroke runs at half height from 20 to 80 percent of the width, so it crosses the
        // centre and stays clear of the top, where tests look for untouched pixels. It erases only
        // in erase mode.
        drag(editor, Qt::LeftButton, onPicture(element, {20, 50}), onPicture(element, {80, 50}));
    }

    // Takes pixels of the element's own image, not points of the view; 0 means erased and 255
    // kept.
    static int alphaAt(ElementView* element, int x, int y) { return qAlpha(element->contentView->image().pixel(x, y)); }

    std::unique_ptr<QWidget> window;
    RecordingEditDelegate recorder;
};

// The factor is background over canvas, rounded down and never below 1. A square background goes
// by height: 2048 / 1048 is 1.95 and gives 1, 2048 / 1024 gives 2. A wide one goes by width: 4096
// / 1000 gives 4. A larger canvas would round down to 0, so it is raised to 1.
TEST(KestruneImageEditGeometry, SnapshotFactorIsAtLeastOne)
{
    struct Row {
        const char* name;
        QSizeF background;
        QSizeF canvas;
        double factor;
    };
    const Row rows[] = {
        {"square background, shorter canvas", {2048, 2048}, {1500, 1048}, 1},
        {"square background, canvas half as tall", {2048, 2048}, {1500, 1024}, 2},
        {"wide background goes by width", {4096, 2048}, {1000, 3000}, 4},
        {"canvas taller than the background", {2048, 2048}, {3000, 2500}, 1},
        {"canvas wider than a wide background", {2048, 1024}, {2500, 800}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KestruneImageEdit::snapshotFactor(row.background, row.canvas), row.factor);
    }
}

// The ratio is 1.01 for replace and 0.8 for portrait up to a 2x screen. Above that it shrinks by 2
// / scale, so replace at 3x gives about 0.673, while a 1x screen does not enlarge it.
TEST_F(KestruneImageEditTest, OpensSizedAndInTheModeOfItsRun)
{
    struct Row {
        const char* name;
        ImageEditMode mode;
        double scale;
        // Element box height ÷ canvas height.
        double ratio;
        bool erase;
    };
    const Row rows[] = {
        {"replace on a 2x screen", ImageEditMode::replace, 2, 1.01, true},
        {"portrait on a 2x screen", ImageEditMode::portrait, 2, 0.8, false},
        {"replace on a 3x screen", ImageEditMode::replace, 3, 1.01 * 2 / 3, true},
        {"replace on a 1x screen", ImageEditMode::replace, 1, 1.01, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The store is shared, so without this the step count below would depend on the earlier
        // rows.
        ImageEditElementStore::shared().clear();
        QPointer<KestruneImageEdit> editor = open(row.mode, picture(400, 300), {}, row.scale);
        ElementView* element = editor->selectedElement();
        ASSERT_TRUE(element);
        const double canvasHeight = editor->imageView->bounds().height();
        // Makes sure the canvas has been laid out; against an empty one the ratio would mean
        // nothing.
        ASSERT_GT(canvasHeight, 500);
        EXPECT_NEAR(element->bounds().height() / canvasHeight, row.ratio, 1e-6);
        // The picture is 400 x 300, yet the element's box is square.
        EXPECT_EQ(element->bounds().width(), element->bounds().height());
        EXPECT_EQ(element->center(), editor->imageView->bounds().center());
        EXPECT_EQ(element->editMaskMode, row.erase);
        // True in both modes: editMaskMode alone tells painting from moving.
        EXPECT_TRUE(element->maskEraseMode);
        // In erase mode a single touch paints, so moving the element takes two; in move mode one
        // is enough.
        EXPECT_EQ(editor->panGestureRecognizer->minimumNumberOfTouches(), row.erase ? 2 : 1);
        QPushButton* active = row.erase ? editor->eraseButton : editor->moveButton;
        EXPECT_EQ(ButtonHelpers::borderColor(active), QColor(Qt::magenta));
        EXPECT_EQ(ButtonHelpers::borderWidth(active), 2);
        EXPECT_EQ(ButtonHelpers::borderWidth(editor->brushButton), 1);
        EXPECT_TRUE(element->showEditingHandlers());
        EXPECT_FALSE(element->enableClose());
        EXPECT_EQ(element->customElementStore, &store());
        // The building step is recorded, but the buttons wait for the first refresh.
        EXPECT_EQ(store().undoStack.size(), 1);
        EXPECT_FALSE(editor->undoButton->isEnabled());
        EXPECT_FALSE(editor->redoButton->isEnabled());
        editor->onClose();
        clock().runAll();
        // Closing may already have deleted the editor. The QPointer is null then, and deleting
        // null does nothing; otherwise it is freed here before the next row.
        delete editor.data();
    }
}

TEST_F(KestruneImageEditTest, AReturnedMaskReappearsAsOneStep)
{
    KestruneImageEdit* editor = open(ImageEditMode::replace, picture(512, 512), leftHalfMask(1024));
    ElementView* element = editor->selectedElement();
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->hasMask);
    // The mask is opaque for x below 512 and opaque means erased, so x 100 is gone and x 900
    // stays.
    EXPECT_EQ(alphaAt(element, 100, 512), 0) << "the masked half is erased";
    EXPECT_EQ(alphaAt(element, 900, 512), 255);
    // The building step and the mask, which can therefore be undone separately.
    EXPECT_EQ(store().undoStack.size(), 2);
}

TEST_F(KestruneImageEditTest, ALeftDragInEraseModeErasesAsOneStep)
{
    KestruneImageEdit* editor = open(ImageEditMode::replace, picture(512, 512));
    ElementView* element = editor->selectedElement();
    const QPointF centre = element->center();
    strokeAcrossMiddle(editor);
    EXPECT_TRUE(element->hasMask);
    EXPECT_EQ(alphaAt(element, 512, 512), 0) << "the stroke erased the middle";
    EXPECT_EQ(alphaAt(element, 512, 100), 255) << "away from the stroke the picture stays";
    EXPECT_EQ(element->center(), centre) << "painting does not move the element";
    // The stroke is made of many mouse moves but adds a single step to the building one.
    EXPECT_EQ(store().undoStack.size(), 2);
    EXPECT_TRUE(editor->undoButton->isEnabled());
}

// The element follows the pointer one to one, and a whole drag is one step. A drag that starts
// outside it changes nothing and must not leave an empty step in the history.
TEST_F(KestruneImageEditTest, DragsMoveTheElementOnlyFromInsideIt)
{
    struct Row {
        const char* name;
        ImageEditMode mode;
        Qt::MouseButton button;
        bool inside;
    };
    const Row rows[] = {
        {"middle drag in erase mode", ImageEditMode::replace, Qt::MiddleButton, true},
        {"left drag in move mode", ImageEditMode::portrait, Qt::LeftButton, true},
        {"middle drag from outside", ImageEditMode::replace, Qt::MiddleButton, false},
        {"left drag from outside in move mode", ImageEditMode::portrait, Qt::LeftButton, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageEditElementStore::shared().clear();
        QPointer<KestruneImageEdit> editor = open(row.mode, picture(512, 512));
        ElementView* element = editor->selectedElement();
        const QPointF centre = element->center();
        // (40, 300) is close to the left edge of the wide canvas, left of the square element in
        // its centre.
        const QPointF from = row.inside ? onPicture(element, {50, 50}) : QPointF(40, 300);
        drag(editor, row.button, from, from + QPointF(80, 30));
        if (row.inside) {
            EXPECT_EQ(element->center(), centre + QPointF(80, 30));
            EXPECT_EQ(store().undoStack.size(), 2);
        } else {
            EXPECT_EQ(element->center(), centre);
            EXPECT_EQ(store().undoStack.size(), 1);
        }
        EXPECT_FALSE(element->hasMask) << "dragging paints nothing";
        editor->onClose();
        clock().runAll();
        delete editor.data();
    }
}

// Undo has to lead back through every kind of step, including the starting mask, and leave the
// element as it was built.
TEST_F(KestruneImageEditTest, UndoingEverythingGivesBackTheBuiltElement)
{
    KestruneImageEdit* editor = open(ImageEditMode::replace, picture(512, 512), leftHalfMask(1024));
    ElementView* element = editor->selectedElement();
    const QPointF centre = element->center();
    const QRectF bounds = element->bounds();
    strokeAcrossMiddle(editor);
    const QPointF from = onPicture(element, {50, 20});
    drag(editor, Qt::MiddleButton, from, from + QPointF(-60, 40));
    // Building, starting mask, stroke and move.
    ASSERT_EQ(store().undoStack.size(), 4);
    ASSERT_NE(element->center(), centre);

    // The standard keys act as the buttons.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    clock().runAll();
    EXPECT_EQ(element->center(), centre);
    // Only the move has been undone, so it is the one step that can be redone.
    EXPECT_EQ(store().redoStack.size(), 1);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    clock().runAll();
    EXPECT_EQ(element->center(), centre + QPointF(-60, 40));

    // This also undoes the building step. The element itself has to survive that, since its
    // centre, bounds and picture are read afterwards.
    while (!store().undoStack.isEmpty())
        editor->onUndo();
    clock().runAll();
    EXPECT_EQ(element->center(), centre);
    EXPECT_EQ(element->bounds(), bounds);
    EXPECT_FALSE(element->hasMask);
    EXPECT_EQ(alphaAt(element, 100, 512), 255) << "the starting mask is gone";
    EXPECT_EQ(alphaAt(element, 512, 512), 255) << "the stroke is gone";
    EXPECT_FALSE(editor->undoButton->isEnabled());
    EXPECT_TRUE(editor->redoButton->isEnabled());
}

TEST_F(KestruneImageEditTest, ResetLeavesOneStepAndNoRedo)
{
    KestruneImageEdit* editor = open(ImageEditMode::replace, picture(512, 512), leftHalfMask(1024));
    strokeAcrossMiddle(editor);
    // Undoing the stroke fills the redo stack, so the later check shows that Reset empties it and
    // not that it was empty anyway.
    editor->onUndo();
    clock().runAll();
    ASSERT_TRUE(editor->redoButton->isEnabled());
    // The ID is copied because Reset puts a new element in place of the old one, whose pointer
    // must not be used afterwards.
    const QString oldID = editor->selectedElement()->ID;

    editor->onReset();
    clock().runAll();
    ElementView* element = editor->selectedElement();
    ASSERT_TRUE(element);
    EXPECT_NE(element->ID, oldID);
    EXPECT_EQ(editor->imageView->subviews().size(), 1) << "the old element left the canvas";
    EXPECT_EQ(store().undoStack.size(), 1);
    EXPECT_TRUE(store().redoStack.isEmpty());
    // The new building step can be undone at once, unlike right after opening, where the button is
    // still off.
    EXPECT_TRUE(editor->undoButton->isEnabled());
    EXPECT_FALSE(editor->redoButton->isEnabled());
    // x 100 lies in the half the starting mask had erased, so full alpha shows that the new
    // element began without it.
    EXPECT_EQ(alphaAt(element, 100, 512), 255) << "the starting mask is not applied again";
    EXPECT_TRUE(element->editMaskMode) << "replace goes back to erase mode";
}

TEST_F(KestruneImageEditTest, DoneDeliversATransparentErasedSnapshotAndTheMask)
{
    QPointer<KestruneImageEdit> editor = open(ImageEditMode::replace, picture(512, 512));
    strokeAcrossMiddle(editor);
    editor->onDone();
    clock().runAll();
    ASSERT_EQ(recorder.finished, 1);
    const QImage& shot = recorder.snapshot;
    ASSERT_FALSE(shot.isNull());
    // The limits are in points: the pixel size divided by the image's device pixel ratio.
    const QSizeF points = shot.deviceIndependentSize();
    EXPECT_LE(points.width(), 1024);
    EXPECT_LE(points.height(), 1024);
    EXPECT_GE(points.width(), 1000);
    EXPECT_TRUE(shot.hasAlphaChannel());
    const int mid = shot.width() / 2;
    EXPECT_EQ(qAlpha(shot.pixel(mid, mid)), 0) << "the erased middle stays transparent";
    // An eighth of the way down is clear of the stroke. The colour may be off by 2 because scaling
    // and premultiplied alpha round it.
    const QColor kept = shot.pixelColor(mid, shot.height() / 8);
    EXPECT_EQ(kept.alpha(), 255);
    EXPECT_NEAR(kept.red(), 220, 2);
    EXPECT_NEAR(kept.green(), 120, 2);
    ASSERT_FALSE(recorder.mask.isNull());
    // The mask is the reverse of the snapshot: opaque where the picture was erased, transparent
    // where it was kept. That is the same sense in which the editor takes a starting mask.
    EXPECT_EQ(qAlpha(recorder.mask.pixel(recorder.mask.width() / 2, recorder.mask.height() / 2)), 255);
    EXPECT_EQ(qAlpha(recorder.mask.pixel(recorder.mask.width() / 2, recorder.mask.height() / 8)), 0);
    EXPECT_TRUE(store().undoStack.isEmpty());
    // The editor may be deleted by now, so the pointer is tested before it is used.
    EXPECT_FALSE(editor && platform::ui::Presenter::isPresented(editor));
}

// Cancel reports once, delivers no images and empties both the undo steps and the stored states.
TEST_F(KestruneImageEditTest, CancelReportsAndEmptiesTheHistory)
{
    QPointer<KestruneImageEdit> editor = open(ImageEditMode::portrait, picture(512, 512));
    editor->onCancel();
    clock().runAll();
    EXPECT_EQ(recorder.cancelled, 1);
    EXPECT_EQ(recorder.finished, 0);
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_TRUE(store().state.isEmpty());
}

TEST_F(KestruneImageEditTest, CloseKeepsTheHistoryUntilTheNextOpening)
{
    QPointer<KestruneImageEdit> first = open(ImageEditMode::replace, picture(512, 512));
    strokeAcrossMiddle(first);
    first->onClose();
    clock().runAll();
    // Close is neither a finish nor a cancel, so the delegate hears nothing.
    EXPECT_EQ(recorder.finished + recorder.cancelled, 0);
    EXPECT_EQ(store().undoStack.size(), 2) << "Close leaves the steps";
    EXPECT_FALSE(first && platform::ui::Presenter::isPresented(first));

    KestruneImageEdit* second = open(ImageEditMode::replace, picture(512, 512));
    ASSERT_TRUE(second->selectedElement());
    // The first run left two steps, so without clearing on opening there would be three here.
    EXPECT_EQ(store().undoStack.size(), 1) << "only the new building step";
    EXPECT_EQ(store().state.size(), 1) << "the earlier run's states are gone";
}

} // namespace
