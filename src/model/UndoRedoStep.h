// One step of the undo and redo stacks: the subject's state before and after
// a change, and what kind of change it was. Lives in memory only.
#pragma once

#include <optional>

// The kind of change a step records.
enum class StateChangeType {
    elementData,
    elementAdd,
    elementDelete,
    imageData,
};

template<class T>
struct UndoRedoStep {
    // The state before the change; absent when the subject did not exist.
    std::optional<T> oldValue;
    // The state after the change; absent when the change removed it.
    std::optional<T> newValue;
    StateChangeType stateChangeType = StateChangeType::elementData;
};
