// The one-request-at-a-time rule of the edit screens' requests. Each run
// gets a new token and becomes `current`; every later stage of a run (reply,
// download, decode) holds a weak reference to the state and its own token,
// and goes on only while that token is still current. Cancelling or starting
// a new run makes every stage of the old one a no-op, and a completion runs
// at most once.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>

template <typename Result>
struct RequestTokenState {
    quint64 current = 0; // 0: none running
    quint64 issued = 0;
    std::function<void(const Result&)> completion;
};

namespace request_tokens {

template <typename State>
bool isCurrent(const std::weak_ptr<State>& weak, quint64 token)
{
    const std::shared_ptr<State> state = weak.lock();
    return state && state->current == token;
}

// Ends run `token` with `result`, unless it was superseded or cancelled.
template <typename State, typename Result>
void finish(const std::weak_ptr<State>& weak, quint64 token, const Result& result)
{
    const std::shared_ptr<State> state = weak.lock();
    if (!state || state->current != token)
        return;
    state->current = 0;
    const auto completion = std::move(state->completion);
    state->completion = {};
    if (completion)
        completion(result);
}

} // namespace request_tokens
