// The product analytics client: events with properties, queued and sent in
// batches.
//
// `initialize` takes the project token (the caller reads it from the
// deployment); with an empty token the client stays off: `track` drops every
// event and nothing is ever sent. Events are queued and go out as one JSON POST
// to the deployment setting "analytics_url" when `flush` is called and, while
// events wait, every flush interval (a main-queue timer through `Dispatch`).
// Without a URL nothing is sent and the queue is kept (bounded).
//
// Batch body: {"token": "<project token>", "events": [{"event": "<name>",
// "properties": {...}, "time": <ms since 1970>}, ...]}. The token goes only
// in that body, to the analytics host, and is never logged: "analytics_url"
// must be https (plain http only to this machine), and a redirect that would
// carry the body to another host is refused by the HTTP client.
//
// Automatic events: when switched on, `initialize` queues one "app_open"
// event (no properties) for the launch. Nothing else is tracked on its own.
//
// A failed send (network or server error) puts the batch back at the front of
// the queue for the next flush; an answer of 4xx drops it. At most
// `maxQueuedEvents` wait; beyond that the oldest are dropped.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace platform {

class HttpClient;
class Settings;

class AnalyticsClient {
public:
    static constexpr int maxQueuedEvents = 1000;

    AnalyticsClient(HttpClient& http, const Settings& settings);
    virtual ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    virtual void initialize(const QString& projectToken, bool trackAutomaticEvents, double flushIntervalSeconds);
    virtual void track(const QString& event, const QVariantMap& properties = {});
    virtual void flush();

    bool isInitialized() const;
    int queuedCount() const;
    // True while a batch is on its way (a flush meanwhile waits for it).
    bool isSending() const;

    struct State;

private:
    void armTimer();

    HttpClient& http_;
    const Settings& settings_;
    std::shared_ptr<State> state_;
};

} // namespace platform
