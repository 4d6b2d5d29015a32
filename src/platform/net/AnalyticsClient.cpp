/*
 * Collects events in memory and posts them as one JSON batch, with at most one timer armed and one
 * request under way. track() appends an event and arms a one-shot timer; flush() moves the whole
 * queue into a batch, and the answer's handler drops the batch or puts it back before arming the
 * timer again. The mutable state sits in a State that the callbacks hold weakly, so one that
 * arrives after the client is gone does nothing.
 */
#include "platform/net/AnalyticsClient.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/HttpClient.h"
#include "platform/settings/Settings.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace platform {

namespace {

const char* const urlSetting = "analytics_url";

} // namespace

struct AnalyticsClient::State {
    QString token;
    bool initialized = false;
    double interval = 60.0;
    QList<QJsonObject> queue;
    bool timerArmed = false;
    bool sending = false;

    // Drops from the front, where the oldest events are. If a failed batch of 990 returns ahead of
    // 20 new events, the first 10 of that batch go.
    void trim()
    {
        while (queue.size() > maxQueuedEvents)
            queue.removeFirst();
    }
};

AnalyticsClient::AnalyticsClient(HttpClient& http, const Settings& settings)
    : http_(http), settings_(settings), state_(std::make_shared<State>())
{
}

AnalyticsClient::~AnalyticsClient() = default;

bool AnalyticsClient::isInitialized() const { return state_->initialized; }

int AnalyticsClient::queuedCount() const { return int(state_->queue.size()); }

bool AnalyticsClient::isSending() const { return state_->sending; }

void AnalyticsClient::initialize(const QString& projectToken, bool trackAutomaticEvents, double flushIntervalSeconds)
{
    // A blank token changes nothing, so a client that was initialised earlier keeps its token and
    // interval.
    if (projectToken.trimmed().isEmpty())
        return;
    state_->token = projectToken.trimmed();
    state_->initialized = true;
    state_->interval = flushIntervalSeconds > 0 ? flushIntervalSeconds : 60.0;
    if (trackAutomaticEvents)
        track(QStringLiteral("app_open"));
}

void AnalyticsClient::track(const QString& event, const QVariantMap& properties)
{
    if (!state_->initialized || event.isEmpty())
        return;
    QJsonObject entry;
    entry.insert(QStringLiteral("event"), event);
    entry.insert(QStringLiteral("properties"), QJsonObject::fromVariantMap(properties));
    entry.insert(QStringLiteral("time"), double(QDateTime::currentMSecsSinceEpoch()));
    state_->queue.append(entry);
    state_->trim();
    armTimer();
}

// Arms one timer at most, and none while the queue is empty. Later events join the wait already
// running and don't restart it.
void AnalyticsClient::armTimer()
{
    State& s = *state_;
    if (s.timerArmed || !s.initialized || s.queue.isEmpty())
        return;
    s.timerArmed = true;
    std::weak_ptr<State> weak = state_;
    Dispatch::mainAfter(s.interval, [this, weak] {
        std::shared_ptr<State> alive = weak.lock();
        if (!alive)
            return;
        // Cleared before flush(), so that the next wait can be armed again.
        alive->timerArmed = false;
        flush();
    });
}

void AnalyticsClient::flush()
{
    State& s = *state_;
    if (!s.initialized || s.queue.isEmpty() || s.sending)
        return;
    // Read on every flush, so a changed setting applies to the next batch.
    const QUrl url(settings_.value(urlSetting).trimmed());
    // The batch carries the project token: it goes only over https, or in
    // clear to this machine. Anything else counts as not configured.
    if (!HttpClient::isSecureOrLoopback(url))
        return;  // keep the events, send nothing

    // Events tracked while the request runs gather in the emptied queue, apart from this batch.
    QList<QJsonObject> batch = std::move(s.queue);
    s.queue.clear();
    QJsonArray events;
    for (const QJsonObject& e : batch)
        events.append(e);
    const QJsonObject body{{"token", s.token}, {"events", events}};

    s.sending = true;
    std::weak_ptr<State> weak = state_;
    http_.postJson(url, body, [this, weak, batch = std::move(batch)](const HttpResponse& response) {
        std::shared_ptr<State> alive = weak.lock();
        if (!alive)
            return;
        alive->sending = false;
        // A 4xx answer means the server refused this content, and sending it again would bring the
        // same refusal, so the batch isn't kept.
        const bool rejected = response.error == HttpErrorKind::httpStatus && response.statusCode >= 400 &&
                              response.statusCode <= 499;
        // A redirect that turned the POST into a GET delivered nothing.
        const bool delivered = response.ok() && response.finalMethod == "POST";
        if (!delivered && !rejected) {
            // Keep the batch for the next try, ahead of what came meanwhile.
            alive->queue = batch + alive->queue;
            alive->trim();
        }
        // Covers events that came in meanwhile as well as a batch put back; with an empty queue it
        // does nothing.
        armTimer();
    });
}

// Created on first use, then shared by later callers.
AnalyticsClient& Services::analytics()
{
    if (!analytics_)
        analytics_ = std::make_shared<AnalyticsClient>(http(), settings());
    return *analytics_;
}

} // namespace platform
