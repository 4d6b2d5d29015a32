// What an element view needs of the store it records into: replacing or
// inserting its state (with or without an undo step), recording its removal,
// and the states held. The shared ElementStore implements it, and so does the
// mask editor's own store, so that a canvas element can record into either.
#pragma once

#include "model/ElementState.h"
#include "model/UndoRedoStep.h"

#include <QtGlobal>

#include <limits>

class ElementStateStore {
public:
    virtual ~ElementStateStore() = default;

    // Replaces or inserts `state` by its id; records one step unless `silent`.
    virtual void update(const ElementState& state, bool silent, StateChangeType changeType) = 0;
    // Removes the state with the id of `removed`; records an elementDelete
    // step unless `silent`.
    virtual void deleteState(const ElementState& removed, bool silent) = 0;
    // The states held, one per id.
    virtual const ElementStateSet& states() const = 0;

    qsizetype stateCount() const { return states().size(); }
    // The layer index for a new element: one more than the largest index
    // held (0 for an empty store). The count would repeat an index after a
    // removal, and equal indexes reload in no defined order.
    qint64 nextIndex() const
    {
        qint64 next = 0;
        for (const ElementState& state : states()) {
            if (state.index >= next)
                next = state.index < std::numeric_limits<qint64>::max() ? state.index + 1 : state.index;
        }
        return next;
    }
};
