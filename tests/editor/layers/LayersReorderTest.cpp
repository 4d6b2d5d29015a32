// Reordering in the layers panel with the mouse: a hold of 0.5 s on the
// virtual clock lifts the row, moves carry it over the rows and tell the
// editor, the release drops it. The editor is the real one, so its canvas
// order and recorded steps show what the panel reported.
#include "editor/layers/LayersFixture.h"

using layers_test::LayersTest;

namespace {

class LayersReorderTest : public LayersTest {
protected:
    // A (back), B, C (front): rows C, B, A, and the sky's row last when
    // there is one.
    void placeThree(ElementView* sky = nullptr)
    {
        a = place(1);
        b = place(2);
        c = place(3);
        ASSERT_TRUE(open());
        QStringList expected{c->ID, b->ID, a->ID};
        if (sky)
            expected.append(sky->ID);
        ASSERT_EQ(rowIDs(), expected);
        clearSteps();
    }
    LayersViewController::DragState& drag() { return LayersViewController::dragState(); }
    bool idle() { return !drag().dragIndexPath && !drag().dragSnapshot; }

    ElementView* a = nullptr;
    ElementView* b = nullptr;
    ElementView* c = nullptr;
};

TEST_F(LayersReorderTest, DraggingTheFrontRowDownOneRowSendsItBehindTheNext)
{
    placeThree();
    LayerCell* dragged = panel->cellForRow(0);
    press(rowCentre(0));
    clock().advance(0.45);
    EXPECT_FALSE(drag().dragIndexPath);
    clock().advance(0.06);
    ASSERT_EQ(drag().dragIndexPath, 0);
    ASSERT_TRUE(drag().dragSnapshot);
    EXPECT_TRUE(drag().dragLiftAnimating);

    // The lift: the floating row grows to 1.05, the row itself fades out
    // and is hidden once the lift is over.
    clock().advance(LayersViewController::liftSeconds + 0.05);
    const QPointer<LayerDragSnapshot> snapshot = drag().dragSnapshot;
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(drag().dragLiftAnimating);
    EXPECT_DOUBLE_EQ(snapshot->scale(), 1.05);
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(snapshot), 0.98);
    EXPECT_TRUE(dragged->isHidden());
    ViewHelpers::Layer* layer = ViewHelpers::layer(snapshot);
    EXPECT_EQ(layer->shadowOffset(), QPointF(-5, 0));
    EXPECT_DOUBLE_EQ(layer->shadowRadius(), 5);
    EXPECT_DOUBLE_EQ(layer->shadowOpacity(), 0.4);

    // Within the first row the snapshot follows the pointer's y only.
    const QPoint within = rowCentre(0) + QPoint(30, 12);
    moveTo(within);
    EXPECT_DOUBLE_EQ(snapshot->center().y(), within.y());
    EXPECT_DOUBLE_EQ(snapshot->center().x(), QRectF(panel->rowRect(0)).center().x());
    EXPECT_EQ(undoSteps(), 0);

    moveTo(rowCentre(1));
    EXPECT_EQ(rowIDs(), (QStringList{b->ID, c->ID, a->ID}));
    EXPECT_EQ(panel->cellForRow(1), dragged);
    EXPECT_EQ(dragged->geometry(), panel->rowRect(1));
    EXPECT_EQ(drag().dragIndexPath, 1);
    // One exchange of C and B: B is in front of C now, and the editor
    // recorded the order once (a step per live element).
    EXPECT_EQ(canvasFrontToBack(), (QStringList{b->ID, c->ID, a->ID}));
    EXPECT_EQ(undoSteps(), 3);

    release(rowCentre(1));
    EXPECT_FALSE(dragged->isHidden());
    clock().runAll();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(snapshot);
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(dragged), 1.0);
    EXPECT_EQ(rowIDs(), (QStringList{b->ID, c->ID, a->ID}));
    // The drop itself tells the editor nothing more.
    EXPECT_EQ(undoSteps(), 3);

    // Opaque again, the row carries no effect, and its buttons never do:
    // an effect stacked over another one leaves the buttons undrawn.
    EXPECT_EQ(dragged->graphicsEffect(), nullptr);
    for (QWidget* button : {static_cast<QWidget*>(dragged->visibleButton), static_cast<QWidget*>(dragged->lockedButton)})
        EXPECT_EQ(button->graphicsEffect(), nullptr);
    // The visibility button's eye is in the row's picture.
    const QImage row = dragged->grab().toImage();
    const QRect eye(dragged->visibleButton->mapTo(dragged, QPoint(0, 0)), dragged->visibleButton->size());
    const QImage alone = dragged->visibleButton->grab().toImage();
    int inked = 0;
    for (int y = 0; y < eye.height(); ++y)
        for (int x = 0; x < eye.width(); ++x)
            if (qAlpha(alone.pixel(x, y)) > 200 && qGray(row.pixel(eye.x() + x, eye.y() + y)) > 128)
                ++inked;
    EXPECT_GT(inked, 10);
}

TEST_F(LayersReorderTest, AStepAcrossSeveralRowsKeepsTheCanvasInTheListsOrder)
{
    ElementView* d = nullptr;
    a = place(1);
    b = place(2);
    c = place(3);
    d = place(4);
    ASSERT_TRUE(open());
    ASSERT_EQ(rowIDs(), (QStringList{d->ID, c->ID, b->ID, a->ID}));
    clearSteps();

    press(rowCentre(0));
    hold();
    clock().runAll();
    // One move event from the first row to the last.
    moveTo(rowCentre(3));
    EXPECT_EQ(rowIDs(), (QStringList{c->ID, b->ID, a->ID, d->ID}));
    EXPECT_EQ(canvasFrontToBack(), rowIDs());
    // And back up over two rows.
    moveTo(rowCentre(1));
    EXPECT_EQ(rowIDs(), (QStringList{c->ID, d->ID, b->ID, a->ID}));
    EXPECT_EQ(canvasFrontToBack(), rowIDs());
    release(rowCentre(1));
    clock().runAll();
    EXPECT_TRUE(idle());
    EXPECT_EQ(canvasFrontToBack(), rowIDs());
    // Undo walks the exchanges back: the stored order is the canvas's.
    for (ElementView* element : {a, b, c, d})
        EXPECT_EQ(storedState(element)->index, shownOrder().indexOf(element->ID));
}

TEST_F(LayersReorderTest, AReleaseBeforeTheLiftEndsFadesTheRowBackIn)
{
    placeThree();
    LayerCell* dragged = panel->cellForRow(0);
    press(rowCentre(0));
    hold();
    clock().advance(0.1);
    ASSERT_TRUE(drag().dragLiftAnimating);
    release(rowCentre(0));
    EXPECT_TRUE(drag().dragRevealPending);
    clock().runAll();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(drag().dragRevealPending);
    EXPECT_FALSE(dragged->isHidden());
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(dragged), 1.0);
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(LayersReorderTest, SkyRowsNeitherLiftNorTakeADraggedRow)
{
    struct Case {
        const char* name;
        // Time from the start of the lift to the move onto the sky row.
        double beforeMove;
    };
    const Case cases[] = {{"during the lift", 0.1}, {"after the lift", 0.3}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ElementView* sky = place(9, 0, true);
        placeThree(sky);

        // A hold on the sky row does nothing.
        press(rowCentre(3));
        hold();
        clock().runAll();
        EXPECT_TRUE(idle());
        release(rowCentre(3));

        // A row dragged onto the sky row stops there, shown where it stood.
        LayerCell* dragged = panel->cellForRow(1);
        press(rowCentre(1));
        hold();
        clock().advance(test.beforeMove);
        moveTo(rowCentre(2));
        moveTo(rowCentre(3));
        EXPECT_TRUE(idle());
        clock().runAll();
        EXPECT_FALSE(dragged->isHidden());
        EXPECT_DOUBLE_EQ(ViewHelpers::alpha(dragged), 1.0);
        EXPECT_EQ(panel->cellForRow(2), dragged);
        EXPECT_EQ(rowIDs(), (QStringList{c->ID, a->ID, b->ID, sky->ID}));
        EXPECT_EQ(canvasFrontToBack(), rowIDs());
        // The rest of the gesture finds no drag.
        moveTo(rowCentre(0));
        release(rowCentre(0));
        clock().runAll();
        EXPECT_EQ(rowIDs(), (QStringList{c->ID, a->ID, b->ID, sky->ID}));
        EXPECT_TRUE(idle());

        platform::ui::Presenter::dismiss(panel, false);
        clock().runAll();
        for (ElementView* element : {a, b, c, sky})
            delete element;
    }
}

TEST_F(LayersReorderTest, AMoveBeforeTheHoldEndsOrAShortClickStartsNoDrag)
{
    placeThree();
    // Moving more than 10 points first: no long press.
    press(rowCentre(0));
    moveTo(rowCentre(0) + QPoint(0, 11));
    hold();
    clock().runAll();
    EXPECT_TRUE(idle());
    release(rowCentre(0) + QPoint(0, 11));

    // A click on a row's button is a click, not a drag.
    LayerCell* cell = panel->cellForRow(0);
    QTest::mouseClick(cell->lockedButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_TRUE(c->isLocked);
    EXPECT_TRUE(idle());

    // Held on the button, the press becomes a drag and the button never clicks.
    const QPoint onButton = cell->lockedButton->rect().center();
    QTest::mousePress(cell->lockedButton, Qt::LeftButton, {}, onButton);
    hold();
    EXPECT_EQ(drag().dragIndexPath, 0);
    QTest::mouseRelease(cell->lockedButton, Qt::LeftButton, {}, onButton);
    clock().runAll();
    EXPECT_TRUE(c->isLocked);
    EXPECT_TRUE(panel->layers.at(0)->isLocked);
    EXPECT_TRUE(idle());
}

} // namespace
