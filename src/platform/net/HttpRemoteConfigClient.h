// Remote settings over HTTP, with a small JSON protocol of our own.
//
// `fetch` GETs the URL in the deployment setting "remote_config_url", which
// answers {"entries": {"key": "value", ...}}. String values are taken as they
// are; numbers and booleans become their JSON text ("12", "true"); arrays and
// objects become their compact JSON text; null leaves the key out. An answer
// that is not such JSON, or larger than `maxAnswerBytes`, fails the fetch and
// keeps every value as it was.
//
// Fetched values are held apart until `activate` makes them the active ones.
// After each successful fetch the update listeners hear the keys whose
// fetched value differs from the active one (only when there is such a key).
// Without a URL a fetch fails with "remote settings not configured". The URL
// must be https (plain http only to this machine, for local set-ups); any
// other fails the fetch without a request. Redirects stay on the configured
// origin, and the whole fetch is bounded by `totalTimeoutMs`.
// What the fetched entries may change is the caller's decision
// (KestruneConfig keeps service keys and API hosts to the deployment).
// Completions and listeners run on the main thread, never inside the call
// that started them.
#pragma once

#include "platform/net/RemoteConfigClient.h"

#include <QMap>

#include <memory>

namespace platform {

class HttpClient;
class Settings;

class HttpRemoteConfigClient final : public RemoteConfigClient {
public:
    static constexpr qint64 maxAnswerBytes = 1024 * 1024;
    static constexpr int totalTimeoutMs = 60000;

    HttpRemoteConfigClient(HttpClient& http, const Settings& settings);
    ~HttpRemoteConfigClient() override;

    void setDefaults(const QHash<QString, QString>& defaults) override;
    void fetch(FetchCompletion completion) override;
    void activate(ActivateCompletion completion) override;
    int addOnConfigUpdateListener(UpdateListener listener) override;
    void removeListener(int token) override;
    QString stringValue(const QString& key) const override;

    FetchStatus lastFetchStatus() const;

    // Parses an answer of the protocol above; false (and `error` set) when it is not one.
    static bool parseEntries(const QByteArray& body, QHash<QString, QString>& entries, QString& error);

    struct State;

private:
    HttpClient& http_;
    const Settings& settings_;
    std::shared_ptr<State> state_;
};

} // namespace platform
