// The one store of the canvas's element states (one per element, plus the
// editor's image state) with unbounded undo and redo stacks. Every change to
// an element or to the base photo's properties passes through it; after each
// change that touches elements it writes the whole set to the session store.
// It never touches views: after undo or redo, `lastStateID` names the state
// the canvas has to show.
#pragma once

#include "model/ElementState.h"
#include "model/ElementStateStore.h"
#include "model/UndoRedoStep.h"

#include <QList>
#include <QUuid>

#include <optional>

class SessionManager;

class ElementStore : public ElementStateStore {
public:
    using Step = UndoRedoStep<ElementState>;

    // The application's store, writing to `SessionManager::shared()`.
    static ElementStore& shared();
    static void resetShared();

    explicit ElementStore(SessionManager& session);

    // Replaces or inserts `newState` by its id; records a step unless
    // `silent`; writes the set to the session unless `changeType` is imageData.
    void update(const ElementState& newState, bool silent, StateChangeType changeType) override;
    // Removes the member equal to `removed`; records an elementDelete step
    // unless `silent`; writes the set to the session.
    void deleteState(const ElementState& removed, bool silent) override;
    const ElementStateSet& states() const override { return state; }
    // Replays the top undo step and pushes its reverse onto the redo stack.
    void undo();
    // Replays the top redo step and pushes its reverse onto the undo stack.
    void redo();
    // Empties both stacks and the set, and writes the empty set to the session.
    void reset();

    // The common body of undo and redo.
    void moveStep(QList<Step>& source, QList<Step>& target);
    // Brings the set back to the step's old value.
    void applyStep(const Step& step);

    ElementStateSet state;
    std::optional<QUuid> lastStateID;
    // Last element on top; no depth limit.
    QList<Step> undoStack;
    QList<Step> redoStack;

private:
    void writeSession();

    SessionManager& session_;
};
