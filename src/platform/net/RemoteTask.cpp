/*
 * Cancels or queries an operation through the state shared with its client.
 */
#include "platform/net/RemoteTask.h"

namespace platform {

void RemoteTask::cancel()
{
    if (!state_ || state_->isOver())
        return;
    // Set first so that onCancel already finds the operation over.
    state_->cancelled = true;
    state_->http.cancel();
    if (auto onCancel = std::move(state_->onCancel))
        onCancel();
}

bool RemoteTask::isActive() const { return state_ && !state_->isOver(); }

} // namespace platform
