#include "support/LoopbackServer.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <thread>

namespace testing_support {

namespace {

// The longest a scripted delay may hold a server thread, in milliseconds.
constexpr int maxDelayMs = 30000;

QString fromStd(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string toStd(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }

} // namespace

struct LoopbackServer::State {
    httplib::Server server;
    std::thread thread;
    int port = -1;

    mutable QMutex mutex;
    QWaitCondition released;
    bool stopping = false;
    bool releasedAll = false;
    QList<Request> requests;
    QHash<QString, Handler> handlers;
    QHash<QString, RawHandler> rawHandlers;
    std::deque<Response> queue;

    // Waits up to `ms` unless stopped or released; true when cut short.
    bool wait(int ms)
    {
        QDeadlineTimer deadline(std::clamp(ms, 0, maxDelayMs));
        QMutexLocker lock(&mutex);
        while (!stopping && !releasedAll) {
            if (!released.wait(&mutex, deadline))
                return false;
        }
        return true;
    }

    void serve(const httplib::Request& req, httplib::Response& res)
    {
        Request recorded;
        recorded.method = fromStd(req.method);
        recorded.path = fromStd(req.path);
        for (const auto& [name, value] : req.params)
            recorded.query.append({fromStd(name), fromStd(value)});
        for (const auto& [name, value] : req.headers)
            recorded.headers.append({fromStd(name).toLower(), fromStd(value)});
        recorded.body = QByteArray(req.body.data(), qsizetype(req.body.size()));
        for (const auto& [name, file] : req.files)
            recorded.parts.append({fromStd(file.name), fromStd(file.filename), fromStd(file.content_type),
                                   QByteArray(file.content.data(), qsizetype(file.content.size()))});

        Handler handler;
        RawHandler raw;
        std::optional<Response> canned;
        {
            QMutexLocker lock(&mutex);
            requests.append(recorded);
            if (auto it = rawHandlers.constFind(recorded.path); it != rawHandlers.constEnd()) {
                raw = *it;
            } else if (auto h = handlers.constFind(recorded.path); h != handlers.constEnd()) {
                handler = *h;
            } else if (!queue.empty()) {
                canned = queue.front();
                queue.pop_front();
            }
        }
        if (raw) {
            raw(req, res);
            return;
        }
        Response answer;
        if (handler)
            answer = handler(recorded);
        else if (canned)
            answer = *canned;
        else
            answer = Response::text({}, 404);

        if (answer.delayMs > 0)
            wait(answer.delayMs);

        res.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            res.set_header(toStd(name), toStd(value));
        if (answer.chunked) {
            auto body = std::make_shared<std::string>(toStd(answer.body));
            res.set_chunked_content_provider(toStd(answer.contentType),
                                             [body](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= body->size()) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 const size_t n = std::min<size_t>(16384, body->size() - offset);
                                                 return sink.write(body->data() + offset, n);
                                             });
        } else {
            res.set_content(toStd(answer.body), toStd(answer.contentType).c_str());
        }
    }
};

QString LoopbackServer::Request::header(const QString& name) const
{
    const QString lower = name.toLower();
    for (const auto& [n, v] : headers)
        if (n == lower)
            return v;
    return {};
}

QString LoopbackServer::Request::queryValue(const QString& name) const
{
    for (const auto& [n, v] : query)
        if (n == name)
            return v;
    return {};
}

QJsonValue LoopbackServer::Request::json() const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue(QJsonValue::Undefined);
}

LoopbackServer::Response LoopbackServer::Response::text(const QByteArray& body, int status)
{
    Response r;
    r.status = status;
    r.body = body;
    return r;
}

LoopbackServer::Response LoopbackServer::Response::json(const QJsonValue& value, int status)
{
    Response r;
    r.status = status;
    r.contentType = "application/json";
    if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else  // a bare scalar: wrap and strip the brackets
        r.body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return r;
}

LoopbackServer::Response LoopbackServer::Response::redirect(const QString& location, int status)
{
    Response r;
    r.status = status;
    r.headers.emplace_back("Location", location.toUtf8());
    return r;
}

LoopbackServer::LoopbackServer()
    : state_(std::make_shared<State>())
{
    State* state = state_.get();
    // One request per connection: the client gets "Connection: close", so no
    // idle keep-alive connection holds a server thread when the test ends.
    state->server.set_keep_alive_max_count(1);
    state->server.set_keep_alive_timeout(1);
    // Routed handlers (not the pre-routing hook) so that bodies are read first.
    auto handler = [state](const httplib::Request& req, httplib::Response& res) { state->serve(req, res); };
    const std::string any = ".*";
    state->server.Get(any, handler);
    state->server.Post(any, handler);
    state->server.Put(any, handler);
    state->server.Patch(any, handler);
    state->server.Delete(any, handler);
    state->server.Options(any, handler);
    state->port = state->server.bind_to_any_port("127.0.0.1");
    if (state->port <= 0) {
        ADD_FAILURE() << "LoopbackServer: cannot bind 127.0.0.1";
        return;
    }
    state->thread = std::thread([state] { state->server.listen_after_bind(); });
    // `stop` only works once the accept loop runs; wait for it (it starts at once).
    while (!state->server.is_running())
        std::this_thread::yield();
}

LoopbackServer::~LoopbackServer()
{
    {
        QMutexLocker lock(&state_->mutex);
        state_->stopping = true;
    }
    state_->released.wakeAll();
    if (state_->thread.joinable()) {
        state_->server.stop();
        state_->thread.join();
    }
}

int LoopbackServer::port() const { return state_->port; }

QString LoopbackServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(state_->port); }

QString LoopbackServer::url(const QString& path) const { return baseUrl() + path; }

void LoopbackServer::on(const QString& path, Handler handler)
{
    QMutexLocker lock(&state_->mutex);
    state_->handlers.insert(path, std::move(handler));
}

void LoopbackServer::on(const QString& path, const Response& response)
{
    on(path, [response](const Request&) { return response; });
}

void LoopbackServer::onRaw(const QString& path, RawHandler handler)
{
    QMutexLocker lock(&state_->mutex);
    state_->rawHandlers.insert(path, std::move(handler));
}

void LoopbackServer::enqueue(const Response& response)
{
    QMutexLocker lock(&state_->mutex);
    state_->queue.push_back(response);
}

QList<LoopbackServer::Request> LoopbackServer::requests() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->requests;
}

int LoopbackServer::requestCount() const
{
    QMutexLocker lock(&state_->mutex);
    return int(state_->requests.size());
}

LoopbackServer::Request LoopbackServer::lastRequest() const
{
    QMutexLocker lock(&state_->mutex);
    if (state_->requests.isEmpty()) {
        ADD_FAILURE() << "LoopbackServer: no request received";
        return {};
    }
    return state_->requests.last();
}

void LoopbackServer::clearRequests()
{
    QMutexLocker lock(&state_->mutex);
    state_->requests.clear();
}

void LoopbackServer::releaseStalled()
{
    {
        QMutexLocker lock(&state_->mutex);
        state_->releasedAll = true;
    }
    state_->released.wakeAll();
}

bool LoopbackServer::waitReleased(int ms) { return state_->wait(ms); }

} // namespace testing_support
