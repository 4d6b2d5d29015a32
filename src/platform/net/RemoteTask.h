// The handle of one operation of a remote-service client: a request, or a
// chain of them (a prediction and its polls, a query and its asset fetches).
//
// `cancel` aborts the request in flight, stops any polling or deadline, and
// guarantees that the operation's completion never runs. Cancelling a
// finished operation, or through an empty handle, does nothing.
#pragma once

#include "platform/net/HttpClient.h"

#include <functional>
#include <memory>

namespace platform {

class RemoteTask {
public:
    // What the clients keep about an operation in flight.
    struct State {
        bool finished = false;
        bool cancelled = false;
        HttpClient::Handle http;           // the request in flight, if any
        std::function<void()> onCancel;    // extra work of a cancel (a cancel request to the service)

        bool isOver() const { return finished || cancelled; }
    };

    RemoteTask() = default;
    explicit RemoteTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void cancel();
    // True from the start until the completion ran or the operation was cancelled.
    bool isActive() const;

private:
    std::shared_ptr<State> state_;
};

} // namespace platform
