// The remote configuration client: a table of string defaults, fetch then
// activate, update listeners, string values by key. Completions may run on
// any thread; callers hop to the main queue themselves.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

class RemoteConfigClient {
public:
    enum class FetchStatus { noFetchYet, success, failure, throttled };

    using FetchCompletion = std::function<void(FetchStatus status, std::optional<QString> error)>;
    using ActivateCompletion = std::function<void(bool changed, std::optional<QString> error)>;
    // `updatedKeys` is absent when `error` is set.
    using UpdateListener =
        std::function<void(std::optional<QSet<QString>> updatedKeys, std::optional<QString> error)>;

    virtual ~RemoteConfigClient() = default;

    virtual void setDefaults(const QHash<QString, QString>& defaults) = 0;
    // Fetches the remote values; they take effect only on `activate`.
    virtual void fetch(FetchCompletion completion) = 0;
    // Makes the last fetched values the active ones.
    virtual void activate(ActivateCompletion completion) = 0;
    // Listeners hear of keys whose remote value changed; returns a token.
    virtual int addOnConfigUpdateListener(UpdateListener listener) = 0;
    virtual void removeListener(int token) = 0;
    // The active remote value when there is one, else the registered default,
    // else an empty text.
    virtual QString stringValue(const QString& key) const = 0;
};

} // namespace platform
