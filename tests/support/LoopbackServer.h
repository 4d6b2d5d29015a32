// A scripted HTTP server on 127.0.0.1 for tests of the network clients.
//
// The server binds only the loopback address on a free port, runs on its own
// threads, records every request it receives and answers from a script:
//
//     testing_support::LoopbackServer server;
//     server.on("/v1/items", LoopbackServer::Response::json(QJsonObject{{"ok", true}}));
//     server.enqueue(LoopbackServer::Response::text("hello"));   // any other path, in order
//     settings.set("callable_base_url", server.baseUrl());       // "http://127.0.0.1:<port>"
//     ... run the code under test, wait with testing_support::waitUntil ...
//     EXPECT_EQ(server.requests().at(0).header("content-type"), "application/json");
//
// How a request is answered, first match wins:
//   1. a handler registered with `on(path, ...)` for the request's path (any method);
//   2. the next response of the queue filled by `enqueue` (each is used once);
//   3. otherwise 404 with an empty body.
// Handlers run on a server thread; they must not touch the test's Qt objects.
//
// A response may be delayed (`delayMs`) to play a stalled server: the server
// thread waits at most that long, and stops waiting early when the server is
// destroyed or `releaseStalled` is called, so a test never hangs on it.
// Connections are not kept alive, so the destructor returns promptly.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace testing_support {

class LoopbackServer {
public:
    // One received request, as the server saw it.
    struct Request {
        QString method;                                  // "GET", "POST", ...
        QString path;                                    // without the query
        QList<QPair<QString, QString>> query;            // decoded query parameters, sorted by name
        QList<QPair<QString, QString>> headers;          // names in lower case
        QByteArray body;                                 // empty for multipart/form-data
        // The parts of a multipart/form-data body, sorted by name.
        struct Part {
            QString name;
            QString fileName;
            QString contentType;
            QByteArray data;
        };
        QList<Part> parts;

        // The first header of that name (any case), or an empty text.
        QString header(const QString& name) const;
        // The first query parameter of that name, or an empty text.
        QString queryValue(const QString& name) const;
        // The body parsed as JSON; undefined when it is not JSON.
        QJsonValue json() const;
    };

    // A scripted answer.
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        QList<QPair<QByteArray, QByteArray>> headers;  // extra headers (for example "Location")
        int delayMs = 0;       // wait this long before answering (bounded, see above)
        bool chunked = false;  // send without Content-Length, in chunked transfer encoding

        static Response text(const QByteArray& body, int status = 200);
        static Response json(const QJsonValue& value, int status = 200);
        static Response redirect(const QString& location, int status = 302);
    };

    using Handler = std::function<Response(const Request&)>;
    // Full control over the answer for unusual cases; runs on a server thread.
    using RawHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Binds 127.0.0.1 on a free port and starts serving; fails the test when it cannot.
    LoopbackServer();
    // Stops serving, wakes any delayed answer and joins the server threads.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // baseUrl() + path; `path` starts with "/".
    QString url(const QString& path) const;

    // Answers every request to `path` (exact match, no query) with the handler's result.
    void on(const QString& path, Handler handler);
    // Answers every request to `path` with the same response.
    void on(const QString& path, const Response& response);
    void onRaw(const QString& path, RawHandler handler);
    // Adds a response to the queue used for paths without a handler.
    void enqueue(const Response& response);

    // Thread-safe snapshots of what was received so far, in arrival order.
    QList<Request> requests() const;
    int requestCount() const;
    // The last request; fails the test when there is none.
    Request lastRequest() const;
    void clearRequests();

    // Ends every delay that is waiting now and every later one.
    void releaseStalled();
    // For raw handlers: waits up to `ms` or until released or stopped;
    // returns true when the wait was cut short.
    bool waitReleased(int ms);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace testing_support
