// Undo and redo on the real editor, its element views and the shared element
// store: the icons following the stacks a turn later, a move taken back and
// done again, additions and deletions undone, and the cases where the canvas
// used to disagree with the store (the wrong element removed, a redone
// deletion left on screen, a layer order the canvas did not take back).
#include "editor/selection/SelectionFixture.h"

using selection_test::SelectionTest;

namespace {

class EditorUndoRedoTest : public SelectionTest {
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        editor->setViewState(MainViewState::elementsMode);
        clock().runAll();
    }
};

TEST_F(EditorUndoRedoTest, IconsFollowTheStacksOnTheNextTurn)
{
    ElementView* element = place(1);
    editor->refreshUndoRedoIcons();
    clock().runAll();
    EXPECT_FALSE(undoIconOn());
    EXPECT_FALSE(redoIconOn());

    drag(element, QPointF(40, 0));
    // Deferred: the icons still show the empty stacks in this turn.
    EXPECT_FALSE(undoIconOn());
    clock().runAll();
    EXPECT_TRUE(undoIconOn());
    EXPECT_FALSE(redoIconOn());

    editor->onUndo();
    clock().runAll();
    EXPECT_FALSE(undoIconOn());
    EXPECT_TRUE(redoIconOn());

    // A click on a disabled icon does nothing; on the enabled one it redoes.
    editor->undoIcon->click();
    EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());
    editor->redoIcon->click();
    clock().runAll();
    EXPECT_EQ(ElementStore::shared().undoStack.size(), 1);
    EXPECT_TRUE(undoIconOn());
    EXPECT_FALSE(redoIconOn());
}

TEST_F(EditorUndoRedoTest, MoveUndoneAndRedoneSelectsTheElement)
{
    ElementView* element = place(1);
    const QPointF before = element->center();
    drag(element, QPointF(50, 20));
    const QPointF after = element->center();
    editor->deselectElements();
    ASSERT_EQ(editor->selectedElement(), nullptr);

    editor->onUndo();
    EXPECT_EQ(element->center(), before);
    EXPECT_EQ(editor->selectedElement(), element);
    editor->onRedo();
    EXPECT_EQ(element->center(), after);
    EXPECT_EQ(ElementStore::shared().undoStack.size(), 1);
    EXPECT_TRUE(ElementStore::shared().redoStack.isEmpty());
}

TEST_F(EditorUndoRedoTest, MoveUndoneOutsideTheElementStatesSelectsNothing)
{
    ElementView* element = place(1);
    const QPointF before = element->center();
    drag(element, QPointF(50, 20));
    editor->setViewState(MainViewState::adjustMode);
    editor->onUndo();
    EXPECT_EQ(element->center(), before);
    EXPECT_EQ(editor->selectedElement(), nullptr);
}

TEST_F(EditorUndoRedoTest, AdditionUndoneRemovesItAndEmptiesBothStacks)
{
    ElementView* older = place(1);
    drag(older, QPointF(10, 0));
    ElementView* added = place(2, 1, false, true);
    ASSERT_EQ(ElementStore::shared().undoStack.size(), 2);

    editor->onUndo();
    clock().runAll();
    EXPECT_TRUE(added->isHidden());
    EXPECT_TRUE(added->isDeleted);
    EXPECT_FALSE(older->isHidden());
    EXPECT_EQ(storedState(added), nullptr);
    EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());
    EXPECT_TRUE(ElementStore::shared().redoStack.isEmpty());
    EXPECT_FALSE(undoIconOn());
    EXPECT_FALSE(redoIconOn());
}

TEST_F(EditorUndoRedoTest, DeletionUndoneShowsAndSelectsTheElement)
{
    ElementView* element = place(1);
    element->handleCloseGesture();
    ASSERT_TRUE(element->isHidden());
    ASSERT_EQ(storedState(element), nullptr);

    editor->onUndo();
    EXPECT_FALSE(element->isHidden());
    EXPECT_FALSE(element->isDeleted);
    ASSERT_NE(storedState(element), nullptr);
    EXPECT_EQ(editor->selectedElement(), element);
}

// An addition undone after another step was undone: the store's last state
// names the other element, but the layer that goes is the one added.
TEST_F(EditorUndoRedoTest, AdditionUndoneAfterAnotherUndoRemovesTheAddedElement)
{
    ElementView* other = place(1);
    ElementView* added = place(2, 1, false, true);
    drag(other, QPointF(30, 0));
    editor->onUndo();
    ASSERT_EQ(ElementStore::shared().undoStack.last().stateChangeType, StateChangeType::elementAdd);

    editor->onUndo();
    EXPECT_TRUE(added->isHidden());
    EXPECT_FALSE(other->isHidden());
    EXPECT_FALSE(other->isDeleted);
    EXPECT_NE(storedState(other), nullptr);
    EXPECT_EQ(storedState(added), nullptr);
}

// Redoing an undone deletion takes the state out of the store again; the
// layer must go with it, or a save drops a layer the user still sees.
TEST_F(EditorUndoRedoTest, RedoneDeletionHidesTheLayerAgain)
{
    ElementView* element = place(1);
    element->handleCloseGesture();
    editor->onUndo();
    ASSERT_FALSE(element->isHidden());

    editor->onRedo();
    EXPECT_EQ(storedState(element), nullptr);
    EXPECT_TRUE(element->isHidden());
    EXPECT_TRUE(element->isDeleted);
    EXPECT_EQ(editor->selectedElement(), nullptr);

    // Undone once more, it is back on screen and in the store.
    editor->onUndo();
    EXPECT_FALSE(element->isHidden());
    EXPECT_NE(storedState(element), nullptr);
}

// After a layer move is undone step by step, the canvas shows the order the
// stored indexes give (the order a reopened project has); redo moves back.
TEST_F(EditorUndoRedoTest, UndoAndRedoOfALayerMovePutTheCanvasInStoredOrder)
{
    ElementView* a = place(1);
    ElementView* b = place(2);
    ElementView* c = place(3);
    const QStringList original = shownOrder();
    editor->moveLayer(a->ID, c->ID);
    const QStringList moved = shownOrder();
    ASSERT_EQ(moved, (QStringList{c->ID, b->ID, a->ID}));
    ASSERT_EQ(ElementStore::shared().undoStack.size(), 3);

    for (int i = 0; i < 3; ++i)
        editor->onUndo();
    EXPECT_EQ(shownOrder(), original);
    for (int i = 0; i < 3; ++i)
        editor->onRedo();
    EXPECT_EQ(shownOrder(), moved);
}

TEST_F(EditorUndoRedoTest, OrderKeepsSkiesAtTheBottomAndTheWaterLayersInPlace)
{
    ElementView* a = place(1);
    ElementView* sky = place(5, 0, true);
    ElementView* b = place(2);
    // Stored indexes that put b below a; the sky's index is the highest.
    ElementStore& store = ElementStore::shared();
    for (auto [element, index] : {std::pair{a, 1}, std::pair{b, 0}, std::pair{sky, 7}}) {
        ElementState state = *storedState(element);
        state.index = index;
        store.update(state, true, StateChangeType::elementData);
    }
    const QList<CanvasView*> before = editor->imageView->subviews();

    editor->orderElementViewsByIndex();
    EXPECT_EQ(shownOrder(), (QStringList{sky->ID, b->ID, a->ID}));
    const QList<CanvasView*> after = editor->imageView->subviews();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        if (before[i]->tag() != ElementView::elementTag) {
            EXPECT_EQ(after[i], before[i]) << "subview " << i;
        }
    }
}

TEST_F(EditorUndoRedoTest, RedoWithAnEmptyStackReappliesTheLastState)
{
    ElementView* element = place(1);
    drag(element, QPointF(25, 0));
    const QPointF moved = element->center();
    element->setCenter(QPointF(0, 0)); // not recorded
    editor->onRedo();
    EXPECT_EQ(element->center(), moved);
    EXPECT_EQ(ElementStore::shared().undoStack.size(), 1);
    EXPECT_TRUE(ElementStore::shared().redoStack.isEmpty());
}

} // namespace
