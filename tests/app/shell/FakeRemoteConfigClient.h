// A remote configuration client whose fetches complete when the test says so.
#pragma once

#include "platform/net/RemoteConfigClient.h"

#include <QList>

// Values move in two steps, as with the real service: `completeFetch` puts them in `fetched`, and
// only `activate` makes them `active`, where `stringValue` can see them.
class FakeRemoteConfigClient : public platform::RemoteConfigClient {
public:
    QHash<QString, QString> defaults, fetched, active;
    QList<FetchCompletion> pendingFetches;
    QList<UpdateListener> listeners;
    int activations = 0;

    void setDefaults(const QHash<QString, QString>& d) override { defaults = d; }
    void fetch(FetchCompletion completion) override { pendingFetches << std::move(completion); }
    void activate(ActivateCompletion completion) override
    {
        ++activations;
        // Activating the same values a second time reports no change, yet still counts as an
        // activation.
        const bool changed = active != fetched;
        active = fetched;
        completion(changed, std::nullopt);
    }
    int addOnConfigUpdateListener(UpdateListener listener) override
    {
        listeners << std::move(listener);
        // A token is the listener's position plus one, so the first is 1 and 0 is never given out.
        return int(listeners.size());
    }
    void removeListener(int token) override
    {
        // The slot is emptied, not removed, so later tokens keep pointing at their own listeners.
        if (token > 0 && token <= listeners.size())
            listeners[token - 1] = nullptr;
    }
    QString stringValue(const QString& key) const override
    {
        return active.contains(key) ? active.value(key) : defaults.value(key);
    }

    // Completes the oldest pending fetch, with an error text or with `values`.
    void completeFetch(std::optional<QString> error, QHash<QString, QString> values = {})
    {
        // A fetch must be pending. It leaves the list before its completion runs, so a completion
        // may start another fetch.
        FetchCompletion completion = pendingFetches.takeFirst();
        if (!error)
            fetched = std::move(values);
        completion(error ? FetchStatus::failure : FetchStatus::success, error);
    }
};
