/*
 * Owns the application's one store, built on first use, and copies the whole set into the session
 * and saves it when a change calls for it.
 */
#include "model/ElementStore.h"

#include "model/SessionManager.h"

#include <memory>

namespace {
std::unique_ptr<ElementStore>& sharedStore()
{
    static std::unique_ptr<ElementStore> store;
    return store;
}
} // namespace

ElementStore& ElementStore::shared()
{
    if (!sharedStore())
        sharedStore() = std::make_unique<ElementStore>(SessionManager::shared());
    return *sharedStore();
}

void ElementStore::resetShared()
{
    sharedStore().reset();
}

ElementStore::ElementStore(SessionManager& session)
    : session_(session)
{
}

void ElementStore::reset()
{
    // Clearing the members directly does not go through `stateChanged`, so the session is written
    // explicitly at the end.
    undoStack.clear();
    redoStack.clear();
    state.clear();
    writeSession();
}

void ElementStore::stateChanged(StateChangeType changeType)
{
    if (changeType != StateChangeType::imageData)
        writeSession();
}

void ElementStore::writeSession()
{
    session_.elements = state;
    session_.save();
}
