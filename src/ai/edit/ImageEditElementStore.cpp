/*
 * Keeps one lazily created store behind a function-local static and empties its undo, redo and
 * state records together.
 */
#include "ai/edit/ImageEditElementStore.h"

#include <memory>

namespace {
std::unique_ptr<ImageEditElementStore>& sharedStore()
{
    static std::unique_ptr<ImageEditElementStore> store;
    return store;
}
} // namespace

ImageEditElementStore& ImageEditElementStore::shared()
{
    if (!sharedStore())
        sharedStore() = std::make_unique<ImageEditElementStore>();
    return *sharedStore();
}

void ImageEditElementStore::resetShared()
{
    // References obtained from shared dangle after this, so fetch the store anew.
    sharedStore().reset();
}

void ImageEditElementStore::clear()
{
    undoStack.clear();
    redoStack.clear();
    state.clear();
    lastStateID.reset();
}
