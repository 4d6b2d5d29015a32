// The mask editor's own element store: the same steps, set and stacks as the
// editor's ElementStore (both are an ElementStepLog), but a separate shared
// instance that lives in memory only, so strokes and moves made in the mask
// editor never enter the editor's undo history or its saved session.
#pragma once

#include "model/ElementStepLog.h"

class ImageEditElementStore : public ElementStepLog {
public:
    // The one store, created empty on first use.
    static ImageEditElementStore& shared();
    // Drops the shared store (tests); the next `shared` makes a new one.
    static void resetShared();

    ImageEditElementStore() = default;
    ~ImageEditElementStore() override = default;

    // Empties both stacks and the set of states. The editor calls it at each
    // run's start, reset and end: a run's states (masks included) are never
    // looked up by a later run, so they are not kept either.
    void clear();
};
