// The one store of the canvas's element states (one per element, plus the
// editor's image state) with unbounded undo and redo stacks. Every change to
// an element or to the base photo's properties passes through it; after each
// change that touches elements it writes the whole set to the session store.
// It never touches views: after undo or redo, `lastStateID` names the state
// the canvas has to show.
#pragma once

#include "model/ElementStepLog.h"

class SessionManager;

// The steps, the set and the stacks are the shared ElementStepLog's; this
// store adds the session write and the full reset.
class ElementStore : public ElementStepLog {
public:
    // The application's store, writing to `SessionManager::shared()`.
    static ElementStore& shared();
    static void resetShared();

    explicit ElementStore(SessionManager& session);
    ~ElementStore() override = default;

    // Empties both stacks and the set, and writes the empty set to the session.
    void reset();

protected:
    // Writes the set to the session after every change except one of the
    // base photo's properties (imageData).
    void stateChanged(StateChangeType changeType) override;

private:
    void writeSession();

    SessionManager& session_;
};
