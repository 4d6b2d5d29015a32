/*
 * Keeps three tables of settings: the defaults, the last fetched answer and the active values that
 * lookups read. A fetch parses the HTTP answer into the fetched table and tells the listeners
 * which keys differ from the active ones; only an activation after that changes what a lookup
 * returns. The tables, status and listeners sit in one shared block, which a running request
 * refers to weakly, so an answer that arrives after the client is gone is dropped together with
 * its completion.
 */
#include "platform/net/HttpRemoteConfigClient.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/HttpClient.h"
#include "platform/settings/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform {

namespace {

const char* const urlSetting = "remote_config_url";

// The compact JSON text of a value that is not a string ("12", "true", "[1,2]").
QString jsonText(const QJsonValue& value)
{
    // A QJsonDocument takes an array or object at its top, so the value is wrapped in an array and
    // the outer brackets are cut off again: 12 becomes "[12]", four bytes, of which the middle two
    // are kept. An array [1,2] becomes "[[1,2]]" and loses only the outer pair.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Compares both ways, so added, changed and removed keys all count. With a = {x:1, y:2} and b =
// {y:3, z:4} the first loop finds x and y, and the second adds z.
QSet<QString> differingKeys(const QHash<QString, QString>& a, const QHash<QString, QString>& b)
{
    QSet<QString> keys;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (!b.contains(it.key()) || b.value(it.key()) != it.value())
            keys.insert(it.key());
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key()))
            keys.insert(it.key());
    return keys;
}

} // namespace

// Held by shared_ptr so that the answer handler in fetch() can keep a weak reference and notice
// when the client has been destroyed.
struct HttpRemoteConfigClient::State {
    QHash<QString, QString> defaults;
    QHash<QString, QString> fetched;
    QHash<QString, QString> active;
    // Tells "nothing fetched yet" from "fetched an empty table". Without it, activating before the
    // first fetch would be the same as activating an empty answer.
    bool hasFetched = false;
    FetchStatus lastStatus = FetchStatus::noFetchYet;
    // Ordered by token, and tokens only count up, so listeners are called in the order they were
    // added.
    QMap<int, UpdateListener> listeners;
    int nextToken = 1;
};

HttpRemoteConfigClient::HttpRemoteConfigClient(HttpClient& http, const Settings& settings)
    : http_(http), settings_(settings), state_(std::make_shared<State>())
{
}

HttpRemoteConfigClient::~HttpRemoteConfigClient() = default;

// Both shape checks come before `entries` is touched, so a refused answer leaves the caller's
// table as it was. On success the old contents are replaced, not merged, and `error` is not
// written.
bool HttpRemoteConfigClient::parseEntries(const QByteArray& body, QHash<QString, QString>& entries, QString& error)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        error = QStringLiteral("remote settings answer is not a JSON object");
        return false;
    }
    const QJsonValue table = doc.object().value(QLatin1String("entries"));
    if (!table.isObject()) {
        error = QStringLiteral("remote settings answer has no \"entries\" object");
        return false;
    }
    entries.clear();
    const QJsonObject object = table.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonValue value = it.value();
        // A key set to null is treated as absent, so once this answer is activated a lookup of
        // that key falls back to its default.
        if (value.isNull() || value.isUndefined())
            continue;
        entries.insert(it.key(), value.isString() ? value.toString() : jsonText(value));
    }
    return true;
}

void HttpRemoteConfigClient::setDefaults(const QHash<QString, QString>& defaults) { state_->defaults = defaults; }

// Every early refusal sets the status at once but queues its completion, so the caller never gets
// called back from inside this function. The address is read anew on each call, and one made only
// of blanks counts as not configured.
void HttpRemoteConfigClient::fetch(FetchCompletion completion)
{
    const QString address = settings_.value(urlSetting).trimmed();
    if (address.isEmpty()) {
        state_->lastStatus = FetchStatus::failure;
        Dispatch::main([completion = std::move(completion)] {
            if (completion)
                completion(FetchStatus::failure, QStringLiteral("remote settings not configured"));
        });
        return;
    }

    const QUrl url(address);
    if (!HttpClient::isSecureOrLoopback(url)) {
        state_->lastStatus = FetchStatus::failure;
        Dispatch::main([completion = std::move(completion)] {
            if (completion)
                completion(FetchStatus::failure,
                           QStringLiteral("remote settings address refused: https only (plain http to this machine)"));
        });
        return;
    }

    HttpRequest request;
    request.url = url;
    request.headers.emplace_back("Accept", "application/json");
    request.maxBytes = maxAnswerBytes;
    request.totalTimeoutMs = totalTimeoutMs;
    // Settings come from the configured host alone.
    request.sameOriginRedirectsOnly = true;
    // The handler must not hold the state strongly, or a pending request would keep it alive after
    // the client. Locking it inside the handler keeps it alive through the callbacks, even if one
    // of them destroys the client.
    std::weak_ptr<State> weak = state_;
    http_.send(std::move(request), [weak, completion = std::move(completion)](const HttpResponse& response) {
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        auto fail = [&](const QString& error) {
            state->lastStatus = FetchStatus::failure;
            if (completion)
                completion(FetchStatus::failure, error);
        };
        if (!response.ok()) {
            fail(QStringLiteral("remote settings fetch failed: ") + response.errorText);
            return;
        }
        QHash<QString, QString> entries;
        QString error;
        if (!parseEntries(response.body, entries, error)) {
            fail(error);
            return;
        }
        // Has to run before `entries` is moved from. The comparison is with the active table, not
        // the previous fetch, so two equal fetches with no activation between them report the same
        // keys twice.
        const QSet<QString> changed = differingKeys(entries, state->active);
        state->fetched = std::move(entries);
        state->hasFetched = true;
        state->lastStatus = FetchStatus::success;
        if (!changed.isEmpty()) {
            // Loops over a copy, since a listener may add or remove listeners while it runs. One
            // that is removed during the round is still called in that round.
            const QList<UpdateListener> listeners = state->listeners.values();
            for (const UpdateListener& listener : listeners)
                if (listener)
                    listener(changed, std::nullopt);
        }
        // The completion comes after the listeners, so by then they have heard of the change, and
        // the fetched table is ready for activate().
        if (completion)
            completion(FetchStatus::success, std::nullopt);
    });
}

// Swaps in the whole fetched table, so a key missing from the latest answer also leaves the active
// values. The completion gets true only if the tables differed; a second activation without a new
// fetch reports false.
void HttpRemoteConfigClient::activate(ActivateCompletion completion)
{
    State& s = *state_;
    bool changed = false;
    if (s.hasFetched) {
        changed = s.active != s.fetched;
        s.active = s.fetched;
    }
    Dispatch::main([changed, completion = std::move(completion)] {
        if (completion)
            completion(changed, std::nullopt);
    });
}

int HttpRemoteConfigClient::addOnConfigUpdateListener(UpdateListener listener)
{
    const int token = state_->nextToken++;
    state_->listeners.insert(token, std::move(listener));
    return token;
}

void HttpRemoteConfigClient::removeListener(int token) { state_->listeners.remove(token); }

// An active value wins even when it is an empty string; the default is used only when the key is
// absent. A key found in neither table gives a null string.
QString HttpRemoteConfigClient::stringValue(const QString& key) const
{
    if (auto it = state_->active.constFind(key); it != state_->active.constEnd())
        return *it;
    return state_->defaults.value(key);
}

RemoteConfigClient::FetchStatus HttpRemoteConfigClient::lastFetchStatus() const { return state_->lastStatus; }

// Made on first use and kept, so all callers share one set of tables. The client holds references
// to the HTTP client and settings, which must outlive it.
RemoteConfigClient& Services::remoteConfig()
{
    if (!remoteConfig_)
        remoteConfig_ = std::make_shared<HttpRemoteConfigClient>(http(), settings());
    return *remoteConfig_;
}

} // namespace platform
