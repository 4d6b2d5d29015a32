// The HTTP client and the clients over it against servers that misbehave,
// all on 127.0.0.1: an answer that trickles in for ever, redirects that try
// to carry credentials or a token-bearing body to another host, a 200 answer
// whose compressed body blows up or is damaged, and the transport failures
// that "no internet" is told from.
#include "platform/net/AnalyticsClient.h"
#include "platform/net/CallableClient.h"
#include "platform/net/CloudDatabaseClient.h"
#include "platform/net/ImageDownload.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRemoteConfigClient.h"
#include "platform/settings/Settings.h"
#include "render/support/ConnectionErrors.h"

#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using platform::HttpClient;
using platform::HttpErrorKind;
using platform::HttpNetworkFailure;
using platform::HttpRequest;
using platform::HttpResponse;
using testing_support::LoopbackServer;
using testing_support::waitUntil;

namespace {

class HostileServerTest : public testing_support::ServicesTest {
protected:
    // Starts `request` and returns a flag and the answer the completion fills.
    struct Pending {
        bool done = false;
        int calls = 0;
        HttpResponse response;
    };
    std::shared_ptr<Pending> start(HttpRequest request)
    {
        auto pending = std::make_shared<Pending>();
        services().http().send(std::move(request), [pending](const HttpResponse& r) {
            ++pending->calls;
            pending->response = r;
            pending->done = true;
        });
        return pending;
    }

    HttpResponse run(HttpRequest request)
    {
        auto pending = start(std::move(request));
        EXPECT_TRUE(waitUntil([&] { return pending->done; }));
        return pending->response;
    }

    HttpRequest get(const QString& url)
    {
        HttpRequest r;
        r.url = QUrl(url);
        return r;
    }

    // A port on 127.0.0.1 that nobody listens on.
    static quint16 closedPort()
    {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

    LoopbackServer server;
};

// A chunked answer that sends one byte each time the test allows one.
struct Trickle {
    std::atomic<int> allowed{0};
    std::atomic<int> sent{0};
};

void serveTrickle(LoopbackServer& server, const QString& path, const std::shared_ptr<Trickle>& trickle)
{
    server.onRaw(path, [&server, trickle](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [&server, trickle](size_t, httplib::DataSink& sink) {
            while (trickle->sent.load() >= trickle->allowed.load()) {
                if (server.waitReleased(5))
                    return false;
            }
            sink.write("x", 1);
            ++trickle->sent;
            return true;
        });
    });
}

TEST_F(HostileServerTest, ATricklingAnswerEndsAtTheTotalDeadline)
{
    // A byte every quarter second never lets the 1 s inactivity limit run
    // out; only the 3 s limit of the whole request ends it.
    auto trickle = std::make_shared<Trickle>();
    serveTrickle(server, "/trickle", trickle);
    HttpRequest r = get(server.url("/trickle"));
    r.timeoutMs = 1000;
    r.totalTimeoutMs = 3000;
    const double startedAt = clock().now();
    auto pending = start(r);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));

    double endedAt = -1;
    for (int step = 0; step < 40 && !pending->done; ++step) {
        ++trickle->allowed;
        ASSERT_TRUE(waitUntil([&] { return trickle->sent.load() == trickle->allowed.load(); }));
        waitUntil([] { return false; }, 40);  // let the client read it
        clock().advance(0.25);
        if (waitUntil([&] { return pending->done; }, 20))
            endedAt = clock().now();
    }
    server.releaseStalled();
    ASSERT_TRUE(pending->done) << "the trickle outlived every limit";
    EXPECT_EQ(pending->response.error, HttpErrorKind::timeout);
    EXPECT_GE(endedAt - startedAt, 3.0);
    EXPECT_LT(endedAt - startedAt, 3.3);
    EXPECT_GT(trickle->sent.load(), 8) << "data kept moving past the inactivity limit";
    EXPECT_EQ(pending->calls, 1);
}

TEST_F(HostileServerTest, CredentialHeadersNeverFollowARedirectToAnotherHost)
{
    LoopbackServer other;
    other.on("/landing", LoopbackServer::Response::text("landed"));
    server.on("/landing", LoopbackServer::Response::text("landed here"));
    server.on("/away", LoopbackServer::Response::redirect(other.url("/landing")));
    server.on("/stay", LoopbackServer::Response::redirect("/landing"));

    const QList<QByteArray> credentials = {"x-api-key", "xi-api-key", "Proxy-Authorization", "Cookie",
                                           "X-Auth-Token", "api-key"};
    HttpRequest away = get(server.url("/away"));
    HttpRequest stay = get(server.url("/stay"));
    for (const QByteArray& name : credentials) {
        away.headers.emplace_back(name, "secret-" + name.toLower());
        stay.headers.emplace_back(name, "secret-" + name.toLower());
    }
    away.headers.emplace_back("X-Trace", "plain");
    stay.headers.emplace_back("X-Trace", "plain");

    const HttpResponse left = run(away);
    ASSERT_TRUE(left.ok()) << left.errorText.toStdString();
    EXPECT_EQ(left.body, "landed");
    ASSERT_EQ(other.requestCount(), 1);
    const LoopbackServer::Request there = other.lastRequest();
    for (const QByteArray& name : credentials)
        EXPECT_TRUE(there.header(QString::fromLatin1(name)).isEmpty()) << name.constData() << " reached another host";
    EXPECT_EQ(there.header("x-trace"), "plain") << "only credentials are dropped";

    // On the same origin the credentials stay.
    server.clearRequests();
    const HttpResponse kept = run(stay);
    ASSERT_TRUE(kept.ok()) << kept.errorText.toStdString();
    const LoopbackServer::Request here = server.lastRequest();
    EXPECT_EQ(here.path, "/landing");
    EXPECT_EQ(here.header("x-api-key"), "secret-x-api-key");
    EXPECT_EQ(here.header("xi-api-key"), "secret-xi-api-key");
}

TEST_F(HostileServerTest, AnalyticsTokenStaysOffOtherHostsAndPlainHttp)
{
    const QString token = "0123456789abcdef0123456789abcdef";
    LoopbackServer other;
    other.on("/collect", LoopbackServer::Response::json(QJsonObject{{"status", 1}}));
    server.on("/same-host", LoopbackServer::Response::json(QJsonObject{{"status", 1}}));

    struct Row {
        const char* name;
        QString target;        // where the analytics URL redirects
        int status;
    };
    const Row rows[] = {
        {"307 to another host", other.url("/collect"), 307},
        {"308 to another host", other.url("/collect"), 308},
        {"307 on the same host", "/same-host", 307},
    };
    platform::AnalyticsClient& analytics = services().analytics();
    analytics.initialize(token, false, 60);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.on("/track", LoopbackServer::Response::redirect(row.target, row.status));
        services().settings().set("analytics_url", server.url("/track"));
        server.clearRequests();
        analytics.track("create", {{"model", "flux"}});
        const int queued = analytics.queuedCount();
        analytics.flush();
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() > 0 && !analytics.isSending(); }));
        EXPECT_EQ(other.requestCount(), 0) << "the token went to another host";
        const bool sameHost = row.target.startsWith('/');
        if (sameHost) {
            // Followed with the body, on the host it was meant for.
            EXPECT_EQ(server.lastRequest().path, "/same-host");
            EXPECT_EQ(server.lastRequest().json()["token"].toString(), token);
            EXPECT_EQ(analytics.queuedCount(), 0);
        } else {
            EXPECT_EQ(analytics.queuedCount(), queued) << "a refused send keeps the batch";
        }
    }

    // Plain http to an address that is no loopback name is not a place for
    // the token. (0.0.0.0 reaches this machine, so the old behaviour shows
    // up at our own server instead of leaving it.)
    server.clearRequests();
    services().settings().set("analytics_url", QString("http://0.0.0.0:%1/same-host").arg(server.port()));
    analytics.track("open");
    analytics.flush();
    EXPECT_FALSE(analytics.isSending());
    EXPECT_FALSE(waitUntil([&] { return server.requestCount() > 0; }, 300));
}

TEST_F(HostileServerTest, RemoteSettingsComeOnlyFromTheirOwnSecureOrigin)
{
    LoopbackServer other;
    const QJsonObject entries{{"entries", QJsonObject{{"openai_gpt_model", "from-elsewhere"}}}};
    other.on("/config", LoopbackServer::Response::json(entries));
    server.on("/config", LoopbackServer::Response::json(entries));
    server.on("/moved", LoopbackServer::Response::redirect("/config"));
    server.on("/away", LoopbackServer::Response::redirect(other.url("/config")));

    struct Row {
        const char* name;
        QString url;
        bool succeeds;
        int ownRequests;
    };
    const Row rows[] = {
        {"loopback http", server.url("/config"), true, 1},
        {"redirect on the same origin", server.url("/moved"), true, 2},
        {"redirect to another origin", server.url("/away"), false, 1},
        {"plain http to a non-loopback address", QString("http://0.0.0.0:%1/config").arg(server.port()), false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        services().settings().set("remote_config_url", row.url);
        platform::HttpRemoteConfigClient client(services().http(), services().settings());
        bool done = false;
        platform::RemoteConfigClient::FetchStatus status{};
        client.fetch([&](platform::RemoteConfigClient::FetchStatus s, std::optional<QString>) {
            status = s;
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] {
            clock().runPending();
            return done;
        }));
        EXPECT_EQ(status == platform::RemoteConfigClient::FetchStatus::success, row.succeeds);
        EXPECT_EQ(server.requestCount(), row.ownRequests);
        EXPECT_EQ(other.requestCount(), 0);
    }
}

// zlib-wrapped deflate data, as "Content-Encoding: deflate" carries it.
QByteArray deflated(const QByteArray& data)
{
    return qCompress(data, 9).mid(4);
}

TEST_F(HostileServerTest, ABodyThatCannotBeDecodedIsNotASuccessOrAStatus)
{
    struct Row {
        const char* name;
        QByteArray body;
    };
    QByteArray damaged = deflated(QByteArray(4096, 'a'));
    damaged.replace(4, 20, QByteArray(20, '\x55'));
    const Row rows[] = {
        // 32 MB of zeros in about 32 KB, under the client's own 64 MB cap:
        // only Qt's ratio check stops it.
        {"decompression bomb", deflated(QByteArray(32 * 1024 * 1024, '\0'))},
        {"damaged stream", damaged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.onRaw("/packed", [body = row.body](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "deflate");
            res.set_content(body.toStdString(), "application/octet-stream");
        });
        const HttpResponse response = run(get(server.url("/packed")));
        EXPECT_EQ(response.error, HttpErrorKind::badContent);
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_FALSE(response.errorText.contains("status")) << response.errorText.toStdString();
        EXPECT_TRUE(response.body.isEmpty());
        EXPECT_EQ(connection::urlError(response).code, connection::cannotDecodeContentData);

        // A callable reports it as lost data, not as an "OK" failure.
        services().settings().set("callable_base_url", server.baseUrl());
        server.onRaw("/get_image_luma", [body = row.body](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "deflate");
            res.set_content(body.toStdString(), "application/octet-stream");
        });
        bool called = false;
        platform::CallableResult result;
        services().callables().call("get_image_luma", {}, [&](const platform::CallableResult& r) {
            result = r;
            called = true;
        });
        ASSERT_TRUE(waitUntil([&] { return called; }));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error->status, "DATA_LOSS");
    }
}

TEST_F(HostileServerTest, NoInternetIsToldFromOtherTransportFailures)
{
    // A closed port: the machine answered with a refusal, so the network is there.
    const HttpResponse refused = run(get(QString("http://127.0.0.1:%1/x").arg(closedPort())));
    ASSERT_EQ(refused.error, HttpErrorKind::network);
    EXPECT_EQ(refused.networkFailure, HttpNetworkFailure::connectionRefused);
    EXPECT_EQ(connection::urlError(refused).domain, connection::urlErrorDomain);
    EXPECT_EQ(connection::urlError(refused).code, connection::cannotConnectToHost);
    EXPECT_FALSE(connection::isNoInternetConnection(connection::urlError(refused)));

    // A connection that breaks off half-way through the answer: lost.
    server.onRaw("/cut", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(100000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0)
                return false;  // drop the connection after the first piece
            const std::string piece(1000, 'z');
            sink.write(piece.data(), piece.size());
            return true;
        });
    });
    const HttpResponse cut = run(get(server.url("/cut")));
    ASSERT_EQ(cut.error, HttpErrorKind::network) << cut.errorText.toStdString();
    EXPECT_EQ(cut.networkFailure, HttpNetworkFailure::connectionLost);
    EXPECT_EQ(connection::urlError(cut).code, connection::networkConnectionLost);
    EXPECT_TRUE(connection::isNoInternetConnection(connection::urlError(cut)));

    // A server that takes the request and never answers: a time-out, not a
    // missing connection.
    LoopbackServer::Response stalled = LoopbackServer::Response::text("late");
    stalled.delayMs = 20000;
    server.on("/stall", stalled);
    HttpRequest r = get(server.url("/stall"));
    r.timeoutMs = 2000;
    auto pending = start(r);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() > 0 && server.lastRequest().path == "/stall"; }));
    clock().advance(2.0);
    ASSERT_TRUE(waitUntil([&] { return pending->done; }));
    server.releaseStalled();
    EXPECT_EQ(pending->response.error, HttpErrorKind::timeout);
    EXPECT_EQ(connection::urlError(pending->response).code, connection::timedOut);
    EXPECT_FALSE(connection::isNoInternetConnection(connection::urlError(pending->response)));
}

TEST(ConnectionErrorMapping, EveryFailureKindHasItsUrlError)
{
    // Failures a loopback test cannot bring about (no name service, no network).
    struct Row {
        const char* name;
        HttpErrorKind kind;
        HttpNetworkFailure failure;
        int status;
        const char* domain;
        int code;
        bool noInternet;
    };
    const Row rows[] = {
        {"host not found", HttpErrorKind::network, HttpNetworkFailure::hostNotFound, 0, connection::urlErrorDomain,
         connection::notConnectedToInternet, true},
        {"no network", HttpErrorKind::network, HttpNetworkFailure::networkUnavailable, 0, connection::urlErrorDomain,
         connection::notConnectedToInternet, true},
        {"TLS failure", HttpErrorKind::network, HttpNetworkFailure::secureConnection, 0, connection::urlErrorDomain,
         connection::secureConnectionFailed, false},
        {"other transport failure", HttpErrorKind::network, HttpNetworkFailure::other, 0, connection::urlErrorDomain,
         connection::unknown, false},
        {"cancelled", HttpErrorKind::cancelled, HttpNetworkFailure::none, 0, connection::urlErrorDomain,
         connection::cancelled, false},
        {"too large", HttpErrorKind::tooLarge, HttpNetworkFailure::none, 0, connection::urlErrorDomain,
         connection::dataLengthExceedsMaximum, false},
        {"refused address", HttpErrorKind::invalidUrl, HttpNetworkFailure::none, 0, connection::urlErrorDomain,
         connection::badURL, false},
        {"error status", HttpErrorKind::httpStatus, HttpNetworkFailure::none, 503, connection::httpStatusDomain, 503,
         false},
        {"success", HttpErrorKind::none, HttpNetworkFailure::none, 200, "", 0, false},
    };
    for (const Row& row : rows) {
        HttpResponse response;
        response.error = row.kind;
        response.networkFailure = row.failure;
        response.statusCode = row.status;
        const connection::DomainError error = connection::urlError(response);
        EXPECT_EQ(error.domain, QString::fromLatin1(row.domain)) << row.name;
        EXPECT_EQ(error.code, row.code) << row.name;
        EXPECT_EQ(connection::isNoInternetConnection(error), row.noInternet) << row.name;
    }
}

// Each client over the HTTP client bounds the whole of its job, not only a
// silence: a server that sends a byte every few seconds ends the call, the
// page of records and the picture download at the job's own deadline.
TEST_F(HostileServerTest, EveryClientEndsATrickleAtItsOwnDeadline)
{
    struct Row {
        const char* name;
        double deadlineSeconds;
        std::function<void(const QString& url, const std::shared_ptr<bool>& failed)> start;
    };
    services().settings().set("callable_base_url", server.url("/callables"));
    services().settings().set("cloud_database_url", server.url("/db"));
    const Row rows[] = {
        {"callable", platform::CallableClient::defaultTimeoutMs / 1000.0,
         [this](const QString&, const std::shared_ptr<bool>& failed) {
             services().callables().call("slow", {}, [failed](const platform::CallableResult& r) { *failed = !r.ok(); });
         }},
        {"records query", platform::CloudDatabaseClient::queryTimeoutMs / 1000.0,
         [this](const QString&, const std::shared_ptr<bool>& failed) {
             platform::CloudQuery q;
             q.recordType = "News";
             services().cloudDatabase().query(q, [failed](const platform::CloudQueryResult& r) { *failed = !r.ok(); });
         }},
        {"picture download", platform::ImageDownload::totalTimeoutMs / 1000.0,
         [this](const QString& url, const std::shared_ptr<bool>& failed) {
             platform::ImageDownload(services().http()).start(QUrl(url), [failed](const platform::ImageDownloadResult& r) {
                 *failed = r.outcome == platform::ImageDownloadOutcome::noData;
             });
         }},
    };
    const QString paths[] = {"/callables/slow", "/db/query", "/picture.png"};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        auto trickle = std::make_shared<Trickle>();
        serveTrickle(server, paths[i], trickle);
        server.clearRequests();
        auto failed = std::make_shared<bool>(false);
        const double startedAt = clock().now();
        row.start(server.url(paths[i]), failed);
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
        // A byte every 5 s of the clock: never silent for long enough to
        // reach any inactivity limit.
        const double step = 5;
        double endedAt = -1;
        for (int n = 0; n < int(row.deadlineSeconds / step) + 4 && endedAt < 0; ++n) {
            ++trickle->allowed;
            ASSERT_TRUE(waitUntil([&] { return trickle->sent.load() == trickle->allowed.load(); }));
            waitUntil([] { return false; }, 30);  // let the client read it
            clock().advance(step);
            if (waitUntil([&] { clock().runPending(); return *failed; }, 30))
                endedAt = clock().now();
        }
        ASSERT_GE(endedAt, 0) << "the trickle outlived the job's deadline of " << row.deadlineSeconds << " s";
        EXPECT_LE(endedAt - startedAt, row.deadlineSeconds + step);
        EXPECT_GE(endedAt - startedAt, row.deadlineSeconds - step);
    }
    server.releaseStalled();
}

// Qt sends six requests to one host at a time and queues the rest. A
// queued request's inactivity limit starts when it is sent: the two that
// waited 50 s behind six slow answers are not timed out 10 s after leaving.
TEST_F(HostileServerTest, AQueuedRequestIsTimedFromWhenItIsSent)
{
    std::atomic<int> arrived{0};
    std::atomic<bool> firstMayAnswer{false};
    std::atomic<bool> restMayAnswer{false};
    server.onRaw("/slow", [&](const httplib::Request&, httplib::Response& res) {
        const bool first = ++arrived <= 6;
        std::atomic<bool>& gate = first ? firstMayAnswer : restMayAnswer;
        while (!gate.load() && !server.waitReleased(5)) {
        }
        res.set_content("done", "text/plain");
    });
    std::vector<std::shared_ptr<Pending>> pending;
    for (int i = 0; i < 8; ++i) {
        HttpRequest r = get(server.url("/slow"));
        r.timeoutMs = 60000;
        pending.push_back(start(r));
    }
    ASSERT_TRUE(waitUntil([&] { return arrived.load() == 6; }));
    waitUntil([] { return false; }, 100);
    ASSERT_EQ(arrived.load(), 6) << "Qt sent more than six at once; the test needs a queue";
    clock().advance(50);
    firstMayAnswer = true;
    ASSERT_TRUE(waitUntil([&] { return arrived.load() == 8; }));
    waitUntil([] { return false; }, 50);
    clock().advance(20);  // 70 s after the start, 20 s after the last two left
    waitUntil([] { return false; }, 50);
    restMayAnswer = true;
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(pending.begin(), pending.end(), [](const auto& p) { return p->done; });
    }));
    for (std::size_t i = 0; i < pending.size(); ++i) {
        EXPECT_EQ(pending[i]->response.error, HttpErrorKind::none) << "request " << i << ": "
                                                                   << pending[i]->response.errorText.toStdString();
        EXPECT_EQ(pending[i]->response.body, "done") << "request " << i;
    }
    server.releaseStalled();
}

} // namespace

namespace {

// An answer in chunks that never ends; counts the bytes the server got out.
struct Endless {
    std::atomic<qint64> sent{0};
    std::mutex mutex;
    std::condition_variable progressed;

    // Waits, without running the program's event loop (as while the main
    // thread is busy), until the server got `bytes` out or `ms` passed.
    bool waitForSent(qint64 bytes, int ms)
    {
        std::unique_lock lock(mutex);
        return progressed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return sent.load() >= bytes; });
    }
};

void serveEndless(LoopbackServer& server, const QString& path, const std::shared_ptr<Endless>& endless)
{
    server.onRaw(path, [&server, endless](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [&server, endless](size_t, httplib::DataSink& sink) {
            static const std::string chunk(64 * 1024, 'e');
            if (server.waitReleased(0) || !sink.write(chunk.data(), chunk.size()))
                return false;
            {
                std::lock_guard lock(endless->mutex);
                endless->sent += qint64(chunk.size());
            }
            endless->progressed.notify_all();
            return true;
        });
    });
}

} // namespace

// An endless answer while the main thread is busy: the client's read buffer
// holds, so the socket waits for the program instead of Qt reading the
// answer into memory, and the size cap ends the request. For every verb the
// clients use.
TEST_F(HostileServerTest, AnEndlessAnswerIsHeldAtTheReadBufferAndEndsAtTheCap)
{
    struct Row {
        const char* name;
        QByteArray method;
        QByteArray body;
    };
    const Row rows[] = {
        {"download", "GET", {}},
        {"callable", "POST", R"({"data":{}})"},
        {"upload", "PUT", "bytes"},
        {"other verb", "PATCH", "{}"},
    };
    constexpr qint64 cap = 1024 * 1024;
    // What the socket buffers of both ends may hold besides the read buffer.
    constexpr qint64 bound = 24LL * 1024 * 1024;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer endlessServer;
        auto endless = std::make_shared<Endless>();
        serveEndless(endlessServer, "/endless", endless);
        HttpRequest r = get(endlessServer.url("/endless"));
        r.method = row.method;
        r.body = row.body;
        r.maxBytes = cap;
        auto pending = start(r);
        ASSERT_TRUE(waitUntil([&] { return endless->sent.load() > 0 || pending->done; }));
        // The main thread is busy: nothing reads the answer but Qt itself.
        endless->waitForSent(2 * bound, 1500);
        ASSERT_TRUE(waitUntil([&] { return pending->done; }));
        endlessServer.releaseStalled();
        EXPECT_EQ(pending->response.error, HttpErrorKind::tooLarge);
        EXPECT_LE(pending->response.body.size(), cap);
        EXPECT_LT(endless->sent.load(), bound) << "the answer was read ahead into memory";
    }
}
