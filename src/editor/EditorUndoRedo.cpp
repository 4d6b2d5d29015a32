// The editor's undo and redo: a step comes off the shared element store's
// stack, and the canvas or the base photo then shows the state the store
// holds now. The icons follow the stacks on the next turn of the main queue.
//
// Beyond replaying the store, four things keep what the user sees equal to
// what is stored: the undo of an addition removes the element the step added
// (whatever the store changed last), a redone deletion hides its element
// again, the water reflects an element step at once, and after every step
// the element views take the order that a reopened project would give them.
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasView.h"
#include "model/ElementStore.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "model/OEElementProperties.h"
#include "platform/dispatch/Dispatch.h"

#include <QToolButton>

#include <algorithm>

namespace {

ElementView* elementWithID(const QList<ElementView*>& elements, const QString& ID)
{
    for (ElementView* element : elements)
        if (element->ID == ID)
            return element;
    return nullptr;
}

// The element state a step brings in, when it is one.
std::optional<ElementState> addedElement(const ElementStore::Step& step)
{
    if (!step.newValue || step.newValue->stateType != StateType::element)
        return std::nullopt;
    return step.newValue;
}

// The base photo takes an image step as a restored state does (its preset,
// the render, the first tool, the session, the grading sidebars and the
// preset strip's mark).
void restoreImageProperties(MainViewController& editor, const ElementState& state)
{
    RenderCoreInterface* core = RenderCoreInterface::shared();
    if (!core || !core->image()) {
        editor.imageState = state;
        return;
    }
    editor.restoreImageState(state);
}

} // namespace

void MainViewController::onUndo()
{
    ElementStore& store = ElementStore::shared();
    if (!store.undoStack.isEmpty() && store.undoStack.last().stateChangeType == StateChangeType::elementAdd) {
        // The step names the element it added; `lastStateID` may name another
        // one after an earlier undo.
        const std::optional<ElementState> added = addedElement(store.undoStack.last());
        if (ElementView* element = added ? elementWithID(elementViews(), added->ID) : nullptr) {
            element->removeElement();
            // A sky that replaced others gives them back.
            skyAdditionUndone(added->id);
            store.undoStack.clear();
            store.redoStack.clear();
            refreshUndoRedoIcons();
            return;
        }
    }
    store.undo();
    showStoreLastState();
    refreshUndoRedoIcons();
}

void MainViewController::onRedo()
{
    ElementStore& store = ElementStore::shared();
    // A step without an old value takes its element out of the store: the
    // redo of an undone deletion. Its view goes as the close handle hides it.
    std::optional<ElementState> removed;
    if (!store.redoStack.isEmpty() && !store.redoStack.last().oldValue)
        removed = addedElement(store.redoStack.last());
    store.redo();
    if (removed) {
        if (ElementView* element = elementWithID(elementViews(), removed->ID)) {
            element->setHidden(true);
            element->isDeleted = true;
            if (element->elementState)
                element->elementState->isDeleted = true;
            if (element == _selectedElement.data()) {
                element->setShowEditingHandlers(false);
                element->updateEditingHandlers();
                elementDidClose(element);
            }
        }
    }
    showStoreLastState();
    refreshUndoRedoIcons();
}

bool MainViewController::applyStoreLastState()
{
    const ElementStore& store = ElementStore::shared();
    if (!store.lastStateID)
        return false;
    const auto found = store.state.constFind(*store.lastStateID);
    if (found == store.state.constEnd())
        return false;
    const ElementState& state = found.value();
    switch (state.stateType) {
    case StateType::element:
        if (ElementView* element = elementWithID(elementViews(), state.ID)) {
            element->restoreElementState(state);
            elementDidTap(element);
            return true;
        }
        break;
    case StateType::image: restoreImageProperties(*this, state); break;
    case StateType::mask: break;
    }
    return false;
}

void MainViewController::showStoreLastState()
{
    const bool elementStep = applyStoreLastState();
    orderElementViewsByIndex();
    // An image step rendered the water with the photo; an element step
    // shows in it at once too.
    if (elementStep)
        runWaterPass();
}

void MainViewController::orderElementViewsByIndex()
{
    if (!canvasView)
        return;
    const ElementStore& store = ElementStore::shared();
    QHash<QString, qint64> storedIndex;
    for (const ElementState& state : store.state)
        if (state.stateType == StateType::element)
            storedIndex.insert(state.ID, state.index);

    // The element views keep the places they take among the canvas's
    // subviews (the water layers stay where they are); only who sits in
    // which place changes.
    const QList<CanvasView*> subviews = canvasView->subviews();
    QList<int> places;
    QList<ElementView*> elements;
    for (int i = 0; i < subviews.size(); ++i) {
        if (subviews[i]->tag() != ElementView::elementTag)
            continue;
        if (auto* element = qobject_cast<ElementView*>(subviews[i])) {
            places.append(i);
            elements.append(element);
        }
    }
    // A view whose state is not stored (a deleted one) keeps the index of
    // its own last state.
    auto indexOf = [&storedIndex](const ElementView* element) {
        const qint64 own = element->elementState ? element->elementState->index : 0;
        return storedIndex.value(element->ID, own);
    };
    auto sky = [](const ElementView* element) { return element->ep && element->ep->skyLayer; };
    QList<ElementView*> ordered = elements;
    std::stable_sort(ordered.begin(), ordered.end(), [&](const ElementView* a, const ElementView* b) {
        if (sky(a) != sky(b))
            return sky(a);
        return indexOf(a) < indexOf(b);
    });
    if (ordered == elements)
        return;
    QList<CanvasView*> target = subviews;
    for (int k = 0; k < places.size(); ++k)
        target[places[k]] = ordered[k];
    for (int i = 0; i < target.size(); ++i)
        canvasView->insertSubview(target[i], i);
}

void MainViewController::refreshUndoRedoIcons()
{
    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->updateUndoRedoIcons();
    });
}

void MainViewController::clearUndoHistory()
{
    ElementStore& store = ElementStore::shared();
    store.undoStack.clear();
    store.redoStack.clear();
    refreshUndoRedoIcons();
}

void MainViewController::updateUndoRedoIcons()
{
    const ElementStore& store = ElementStore::shared();
    if (undoIcon)
        undoIcon->setEnabled(!store.undoStack.isEmpty());
    if (redoIcon)
        redoIcon->setEnabled(!store.redoStack.isEmpty());
}
