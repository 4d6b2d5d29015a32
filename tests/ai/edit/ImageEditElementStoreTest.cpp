// The mask editor's store: each row runs a few operations on a fresh store
// and checks both stacks, the newest undo step, `lastStateID` and the set.
// States of element A carry a version in `index` (1, 2, 3); B is another
// element.
#include "ai/edit/ImageEditElementStore.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// The ids are made afresh in each run, so nothing below may depend on their text or order; the
// rows name the elements by the letters 'A' and 'B' instead.
const QUuid idA = QUuid::createUuid();
const QUuid idB = QUuid::createUuid();

ElementState stateOf(const QUuid& id, qint64 version)
{
    ElementState state;
    state.id = id;
    state.index = version;
    return state;
}
ElementState A(qint64 version) { return stateOf(idA, version); }
ElementState B(qint64 version) { return stateOf(idB, version); }

using Step = ImageEditElementStore::Step;

// "old>new/type" with versions, "-" for an absent value.
QString describe(const Step& step)
{
    const auto version = [](const std::optional<ElementState>& value) {
        return value ? QString::number(value->index) : QStringLiteral("-");
    };
    // The type is printed as its enum number: a change from version 1 to 2 with `elementAdd` reads
    // "1>2/1", and a first capture of version 1 with `elementData` reads "->1/0".
    return version(step.oldValue) + QLatin1Char('>') + version(step.newValue) + QLatin1Char('/')
        + QString::number(int(step.stateChangeType));
}

struct Row {
    const char* name;
    std::function<void(ImageEditElementStore&)> run;
    qsizetype undoCount;
    qsizetype redoCount;
    // The newest undo step, or "" when the stack is empty.
    QString topUndo;
    // 'A', 'B' or 0 for none.
    char last;
    // Version held for each element present.
    std::map<char, qint64> held;
};

const StateChangeType data = StateChangeType::elementData;

// In `update` and `deleteState` the flag `true` means silent: the set changes but no step is
// recorded. Rows use a silent update to put a state in place without filling the undo stack.
const Row rows[] = {
    {"undo and redo on empty stacks change nothing",
     [](ImageEditElementStore& s) {
         s.update(A(1), true, data);
         s.undo();
         s.redo();
     },
     0, 0, "", 'A', {{'A', 1}}},
    {"a first capture records a step without an old value",
     [](ImageEditElementStore& s) { s.update(A(1), false, data); }, 1, 0, "->1/0", 'A', {{'A', 1}}},
    {"undoing a first capture removes the state and clears lastStateID",
     [](ImageEditElementStore& s) {
         s.update(A(1), false, data);
         s.undo();
     },
     0, 1, "", 0, {}},
    {"a capture keeps its change type and the old state",
     [](ImageEditElementStore& s) {
         s.update(A(1), true, data);
         s.update(A(2), false, StateChangeType::elementAdd);
     },
     1, 0, "1>2/1", 'A', {{'A', 2}}},
    {"a silent update records nothing and keeps the redo stack",
     [](ImageEditElementStore& s) {
         s.update(A(1), true, data);
         s.update(A(2), false, data);
         s.undo();
         // The undo has left version 1 held and the step to version 2 on the redo stack; version 3
         // then replaces version 1 with that step still waiting.
         s.update(A(3), true, data);
     },
     0, 1, "", 'A', {{'A', 3}}},
    {"a capture after undo empties the redo stack",
     [](ImageEditElementStore& s) {
         s.update(A(1), true, data);
         s.update(A(2), false, data);
         s.undo();
         // The old value of the new step is what the undo restored, version 1, hence "1>3/0" and
         // not "2>3/0".
         s.update(A(3), false, data);
     },
     1, 0, "1>3/0", 'A', {{'A', 3}}},
    {"undo brings the old state back and names its element",
     [](ImageEditElementStore& s) {
         s.update(A(1), true, data);
         s.update(A(2), false, data);
         // Makes B the last element touched, so that 'A' afterwards can only come from the undo.
         s.update(B(1), true, data);
         s.undo();
     },
     0, 1, "", 'A', {{'A', 1}, {'B', 1}}},
    {"undo then redo leaves the set as before the undo",
     [](ImageEditElementStore& s) {
         s.update(A(1), true, data);
         s.update(A(2), false, data);
         s.update(B(1), true, data);
         s.undo();
         s.redo();
     },
     1, 0, "1>2/0", 'A', {{'A', 2}, {'B', 1}}},
    {"a delete records the removal and keeps lastStateID",
     [](ImageEditElementStore& s) {
         s.update(A(1), true, data);
         s.deleteState(A(1), false);
     },
     1, 0, "1>-/2", 'A', {}},
    {"undoing a delete puts the state back",
     [](ImageEditElementStore& s) {
         s.update(A(1), true, data);
         s.update(B(1), true, data);
         s.deleteState(A(1), false);
         s.undo();
     },
     0, 1, "", 'A', {{'A', 1}, {'B', 1}}},
    {"redoing a delete removes the state again and clears lastStateID",
     [](ImageEditElementStore& s) {
         s.update(A(1), true, data);
         s.deleteState(A(1), false);
         s.undo();
         // The step that redo puts back on the undo stack is expected with type 0, where the
         // delete itself recorded type 2.
         s.redo();
     },
     1, 0, "1>-/0", 0, {}},
    {"a silent delete records nothing",
     [](ImageEditElementStore& s) {
         s.update(A(1), false, data);
         s.update(B(1), true, data);
         // The remaining step is A's first capture, and `lastStateID` stays with B, the last
         // element updated.
         s.deleteState(A(1), true);
     },
     1, 0, "->1/0", 'B', {{'B', 1}}},
    {"a step with neither value changes nothing",
     [](ImageEditElementStore& s) {
         s.update(A(1), true, data);
         // Put on the stack by hand. The undo still moves it to the redo stack, which is why one
         // redo step is expected although A keeps its state.
         s.undoStack.append(Step{});
         s.undo();
     },
     0, 1, "", 'A', {{'A', 1}}},
    {"clear empties the stacks and the set",
     [](ImageEditElementStore& s) {
         s.update(A(1), false, data);
         s.update(A(2), false, data);
         // Two captures and one undo leave a step on each stack, so `clear` has something to
         // remove from both.
         s.undo();
         s.clear();
     },
     0, 0, "", 0, {}},
};

TEST(ImageEditElementStoreTest, EdgeCases)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageEditElementStore store;
        row.run(store);
        EXPECT_EQ(store.undoStack.size(), row.undoCount);
        EXPECT_EQ(store.redoStack.size(), row.redoCount);
        // `last()` needs a non-empty list, so an empty stack is mapped to "" first.
        EXPECT_EQ(store.undoStack.isEmpty() ? QString() : describe(store.undoStack.last()), row.topUndo);
        const std::optional<QUuid> expectedLast =
            row.last == 'A' ? std::optional(idA) : row.last == 'B' ? std::optional(idB) : std::nullopt;
        EXPECT_EQ(store.lastStateID, expectedLast);
        std::map<char, qint64> held;
        for (const ElementState& state : store.state)
            held[state.id == idA ? 'A' : 'B'] = state.index;
        EXPECT_EQ(held, row.held);
        // The map is keyed by letter, so two states under one letter would merge in it; the count
        // compared here would still show them.
        EXPECT_EQ(store.stateCount(), qsizetype(row.held.size()));
    }
}

// An element view records through the seam into the shared store; a reset
// of the shared store gives a new, empty one.
TEST(ImageEditElementStoreTest, SharedStoreRecordsThroughTheSeam)
{
    // Starts from a new store, since steps left in the shared one by an earlier test would add to
    // the count below.
    ImageEditElementStore::resetShared();
    ImageEditElementStore& store = ImageEditElementStore::shared();
    EXPECT_EQ(&store, &ImageEditElementStore::shared());
    ElementStateStore& seam = store;
    seam.update(A(1), false, data);
    EXPECT_EQ(store.undoStack.size(), 1);
    ImageEditElementStore::resetShared();
    // Asks for the shared store again, because `store` was taken before the reset.
    EXPECT_TRUE(ImageEditElementStore::shared().undoStack.isEmpty());
    EXPECT_TRUE(ImageEditElementStore::shared().state.isEmpty());
}

} // namespace
