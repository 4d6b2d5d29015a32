// The stock-photo requests against loopback servers: what goes out (path,
// query, header), how each answer is sorted, cancelling, finishing exactly
// once; the operation queue under them; and adding query items to links.
#include "browse/explore/stockphotos/UnsplashPagedRequest.h"
#include "browse/explore/stockphotos/UrlQueryItems.h"
#include "platform/dispatch/OperationQueue.h"
#include "StockPhotoTestSupport.h"
#include "support/LoopbackServer.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using stock_test::photoJson;
using stock_test::photosJson;
using testing_support::LoopbackServer;
using Kind = StockPhotoError::Kind;

namespace {

// Counts the announcements of an operation's state.
struct StateLog {
    QStringList entries;  // "isFinished:did", ...
    // Each set is announced twice, before and after the change. Counting only the "did" half makes
    // one set count as one.
    int finishedSets() const { return int(entries.count("isFinished:did")); }
    // The observer keeps a pointer to this log, so the log must stay alive and in place for as
    // long as the operation can still announce changes.
    void attach(platform::Operation& operation)
    {
        operation.addStateObserver([this](const QString& key, bool before) {
            entries.append(key + (before ? ":will" : ":did"));
        });
    }
};

// Shared setup for the request tests: a loopback server that plays the photo service and a queue
// to run requests on. Tests that need another service address call configure() again before they
// create their request.
class StockPhotoRequestsTest : public stock_test::StockPhotoTest {
protected:
    void SetUp() override
    {
        StockPhotoTest::SetUp();
        configure(server.baseUrl() + "/");
    }

    // Runs the request on a queue until it has finished and its completion block has run.
    void run(const std::shared_ptr<UnsplashPagedRequest>& request, StateLog* log = nullptr)
    {
        // Attached before the request is queued, so the log also holds the announcements made
        // while it starts.
        if (log)
            log->attach(*request);
        bool completed = false;
        request->setCompletionBlock([&completed] { completed = true; });
        queue.addOperation(request);
        // Waits for the completion block instead of the finished state, so callers may read
        // `items` and `error` right after run(). A failed ASSERT leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(settle([&] { return completed; }));
        drain();
    }

    // The collection id travels in the cursor's parameters, next to the page number and a page
    // size of 30. The request takes it from there to build its path.
    static UnsplashPagedRequest::Cursor collectionCursor(qint64 page)
    {
        return {page, 30, QVariantMap{{"id", "89420895"}}};
    }

    // Declared before the queue, so it is destroyed after it and still exists while the queue is
    // torn down.
    LoopbackServer server;
    platform::OperationQueue queue{"test"};
};

TEST_F(StockPhotoRequestsTest, CollectionPageGoesToItsPathWithPagingAndTheKey)
{
    server.on("/collections/89420895/photos", LoopbackServer::Response::json(photosJson(3)));
    auto request = std::make_shared<GetCollectionPhotosRequest>(collectionCursor(2));
    run(request);

    ASSERT_EQ(server.requestCount(), 1);
    const LoopbackServer::Request seen = server.lastRequest();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/collections/89420895/photos");
    EXPECT_EQ(seen.queryValue("page"), "2");
    EXPECT_EQ(seen.queryValue("per_page"), "30");
    // The id has already been used in the path and must not be repeated as a query item.
    for (const auto& item : seen.query) {
        EXPECT_NE(item.first, "id");
    }
    EXPECT_EQ(seen.header("Authorization"), "Client-ID test-access-key");
    EXPECT_FALSE(request->error);
    ASSERT_EQ(request->items.size(), 3);
    EXPECT_EQ(request->items.at(2).identifier, "p2");
}

TEST_F(StockPhotoRequestsTest, SearchTextIsSentWhole)
{
    server.on("/search/photos", LoopbackServer::Response::json(QJsonObject{{"results", photosJson(1)}}));
    // Full of characters with a meaning inside a URL: a bare & would split the value, # would
    // start the fragment, and % would open an escape. The server must read back exactly this text.
    const QString text = "red & blue+sky=#1 100%";
    auto request = std::make_shared<SearchPhotosRequest>(
        UnsplashPagedRequest::Cursor{1, 30, QVariantMap{{"query", text}}});
    run(request);

    ASSERT_EQ(server.requestCount(), 1);
    const LoopbackServer::Request seen = server.lastRequest();
    EXPECT_EQ(seen.queryValue("query"), text);
    EXPECT_EQ(seen.queryValue("page"), "1");
    // The three items are query, page and per_page. Had the & in the text gone out unescaped,
    // there would be more.
    EXPECT_EQ(seen.query.size(), 3);
    EXPECT_EQ(request->items.size(), 1);
}

TEST_F(StockPhotoRequestsTest, CursorParametersReplaceThePaging)
{
    // The cursor says page 2, but its parameters also hold a page of 7. They are applied over the
    // paging values, so 7 is sent.
    SearchPhotosRequest request({2, 30, QVariantMap{{"query", "sea"}, {"page", 7}}});
    const QVariantMap parameters = *request.queryParameters();
    EXPECT_EQ(parameters.value("page").toInt(), 7);
    EXPECT_EQ(parameters.value("query").toString(), "sea");
    // The built query string keeps a separator after its last item, and this pins that form.
    EXPECT_TRUE(NetworkRequest::makeQueryString(parameters).endsWith('&'));
    // The id is a number here, not a text, and is not taken over. The path is still built, with an
    // empty segment where the id would stand.
    GetCollectionPhotosRequest noId({1, 30, QVariantMap{{"id", 5}}});
    EXPECT_EQ(noId.endpointPath(), "/collections//photos");
}

// One answer and what the request must make of it. An empty `error` means success, and a `code` of
// 0 means that the error's code is not compared.
struct StatusCase {
    const char* name;
    int status;
    QByteArray body;
    std::optional<Kind> error;
    int code;
    int items;
};

// The status is judged before the body: 299 fails although it carries two good photos. Of the
// statuses tried, 404 keeps its code in an http error, while 299, 301, 499 and 500 become network
// service errors. With 200 the body decides, and an object without `results` counts as an empty
// page.
TEST_F(StockPhotoRequestsTest, AnswersAreSortedByStatusAndBody)
{
    QJsonObject badPhoto = photoJson("bad");
    badPhoto.remove("color");
    const auto body = [](const QJsonObject& o) { return QJsonDocument(o).toJson(); };
    const std::vector<StatusCase> cases = {
        {"200 empty results", 200, body({{"results", QJsonArray{}}}), std::nullopt, 0, 0},
        {"200 two photos", 200, body({{"results", photosJson(2)}}), std::nullopt, 0, 2},
        {"299", 299, body({{"results", photosJson(2)}}), Kind::networkService, 0, 0},
        {"404", 404, body({{"errors", QJsonArray{"nope"}}}), Kind::http, 404, 0},
        {"499", 499, "", Kind::networkService, 0, 0},
        {"500", 500, "oops", Kind::networkService, 0, 0},
        {"301 without a target", 301, "", Kind::networkService, 0, 0},
        {"empty body", 200, "", Kind::invalidJSONResponse, 0, 0},
        {"not JSON", 200, "<html>", Kind::invalidJSONResponse, 0, 0},
        {"no results", 200, body({{"total", 0}}), std::nullopt, 0, 0},
        {"a bad photo", 200, body({{"results", QJsonArray{photoJson("ok"), badPhoto}}}), Kind::decoding, 0, 0},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer::Response response = LoopbackServer::Response::text(c.body, c.status);
        // Gives the HTML and empty bodies the JSON content type as well, so the outcome can depend
        // only on the status and the body.
        response.contentType = "application/json";
        server.enqueue(response);
        auto request = std::make_shared<SearchPhotosRequest>(
            UnsplashPagedRequest::Cursor{1, 30, QVariantMap{{"query", "x"}}});
        StateLog log;
        run(request, &log);
        EXPECT_EQ(log.finishedSets(), 1);
        EXPECT_EQ(request->items.size(), c.items);
        // Must hold before the lines below dereference either optional. Rows that expect success
        // stop after this check.
        ASSERT_EQ(request->error.has_value(), c.error.has_value());
        if (!c.error)
            continue;
        EXPECT_EQ(request->error->kind, *c.error);
        // A failed request also reports itself as cancelled, so isCancelled() alone does not tell
        // a caller that somebody called cancel().
        EXPECT_TRUE(request->isCancelled());
        if (c.code) {
            EXPECT_EQ(request->error->code, c.code);
        }
        if (*c.error == Kind::networkService) {
            EXPECT_EQ(request->error->domain, "NetworkService");
            // The status appears only in the text, for example "Request failed with code 299" for
            // the 299 row.
            EXPECT_EQ(request->error->description, QStringLiteral("Request failed with code %1").arg(c.status));
            EXPECT_EQ(request->error->failureReason,
                      "Wrong handling logic, wrong endpoing mapping or backend bug.");
        }
    }
}

// The collection answer is a bare array, where the search answer wraps its photos in `results`.
// This covers the decoding failure on that separate route, including that the request finishes
// just once.
TEST_F(StockPhotoRequestsTest, CollectionDecodingFailureFinishesOnce)
{
    QJsonObject badPhoto = photoJson("bad");
    badPhoto.insert("likes", QJsonValue());
    server.on("/collections/89420895/photos", LoopbackServer::Response::json(QJsonArray{badPhoto}));
    auto request = std::make_shared<GetCollectionPhotosRequest>(collectionCursor(1));
    StateLog log;
    run(request, &log);
    ASSERT_TRUE(request->error);
    EXPECT_EQ(request->error->kind, Kind::decoding);
    EXPECT_EQ(log.finishedSets(), 1);
    EXPECT_TRUE(request->items.isEmpty());
}

TEST_F(StockPhotoRequestsTest, BadAddressSendsNothing)
{
    // The ftp address carries the loopback server's real port, so it is refused for its scheme and
    // not for pointing nowhere.
    for (const QString& address : {QString("not a url"), QString("ftp://127.0.0.1:%1/").arg(server.port()), QString()}) {
        SCOPED_TRACE(address.toStdString());
        configure(address);
        auto request = std::make_shared<GetCollectionPhotosRequest>(collectionCursor(1));
        run(request);
        ASSERT_TRUE(request->error);
        EXPECT_EQ(request->error->kind, Kind::invalidURL);
    }
    // Checked once after the loop, so it covers all the addresses: each was turned down before
    // anything reached the server.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(StockPhotoRequestsTest, ClosedPortCountsAsNoConnection)
{
    // Listening without a port number lets the system pick a free one. Closing the probe leaves a
    // port where nobody answers, so the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    configure(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    auto request = std::make_shared<GetCollectionPhotosRequest>(collectionCursor(1));
    run(request);
    ASSERT_TRUE(request->error);
    EXPECT_EQ(request->error->kind, Kind::urlLoading);
    EXPECT_EQ(request->error->code, -1009);
    EXPECT_TRUE(isNoInternetConnectionError(request->error));

    StockPhotoError other = StockPhotoError::make(Kind::urlLoading);
    for (int code : {-1005, -1009, -1018, -1019, -1020}) {
        other.code = code;
        EXPECT_TRUE(isNoInternetConnectionError(other)) << code;
    }
    // These codes are loading errors too but do not count as a lost connection, so a cancelled
    // request, which ends with -999, is not reported as one.
    for (int code : {-1001, -999, -1004}) {
        other.code = code;
        EXPECT_FALSE(isNoInternetConnectionError(other)) << code;
    }
    // The same number in an HTTP error is not a connection problem. The kind has to match as well
    // as the code.
    EXPECT_FALSE(isNoInternetConnectionError(StockPhotoError::httpStatus(-1009)));
}

TEST_F(StockPhotoRequestsTest, CancelWhileRunningFailsWithTheCancellation)
{
    LoopbackServer::Response stalled = LoopbackServer::Response::json(photosJson(1));
    // Holds the answer back for ten seconds, so the request is still waiting for it when the
    // cancel arrives.
    stalled.delayMs = 10000;
    server.on("/collections/89420895/photos", stalled);
    auto request = std::make_shared<GetCollectionPhotosRequest>(collectionCursor(1));
    StateLog log;
    log.attach(*request);
    bool completed = false;
    request->setCompletionBlock([&] { completed = true; });
    queue.addOperation(request);
    // Waits until the server has seen the request. A cancel before that point could take the path
    // of an operation that never started, which ends without an error.
    ASSERT_TRUE(settle([&] { return server.requestCount() == 1; }));
    EXPECT_TRUE(request->isExecuting());
    queue.cancelAllOperations();
    ASSERT_TRUE(settle([&] { return completed; }));
    drain();
    server.releaseStalled();
    ASSERT_TRUE(request->error);
    // A cancel in flight leaves an error with this code, and still the request finishes only once.
    EXPECT_EQ(request->error->code, -999);
    EXPECT_EQ(log.finishedSets(), 1);
    EXPECT_TRUE(request->items.isEmpty());
}

TEST_F(StockPhotoRequestsTest, CancelledBeforeStartNeverSends)
{
    auto request = std::make_shared<GetCollectionPhotosRequest>(collectionCursor(1));
    // Cancelled before run() attaches the log, so the entries below come only from the queue
    // starting and finishing the request.
    request->cancel();
    StateLog log;
    run(request, &log);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(request->error);
    // Even without sending, the request goes through its states in order: two executing sets, then
    // one finished set. Changing the order or leaving out an announcement breaks this exact list.
    EXPECT_EQ(log.entries, QStringList({"isExecuting:will", "isExecuting:did", "isExecuting:will", "isExecuting:did",
                                        "isFinished:will", "isFinished:did"}));
    EXPECT_TRUE(request->isFinished());
    EXPECT_FALSE(request->isExecuting());
}

// Setting the same value twice is announced twice. That is why a count of one in the other tests
// proves that a request was finished once: a repeated set would show up.
TEST_F(StockPhotoRequestsTest, StateIsAnnouncedOnEverySet)
{
    GetCollectionPhotosRequest request(collectionCursor(1));
    StateLog log;
    log.attach(request);
    request.setFinished(true);
    request.setFinished(true);
    EXPECT_EQ(log.finishedSets(), 2);
}

// A plain operation that records when it ran.
class Step : public platform::Operation {
public:
    // The list is borrowed and must outlive the step. Steps in one test share it, so it records
    // the order in which they ran.
    Step(QString name, QStringList* ran) : name_(std::move(name)), ran_(ran) {}
    void main() override { ran_->append(name_); }

private:
    QString name_;
    QStringList* ran_;
};

TEST_F(StockPhotoRequestsTest, QueueRunsDependenciesFirstAndCompletionBlocksAfter)
{
    QStringList ran;
    auto a = std::make_shared<Step>("a", &ran);
    auto b = std::make_shared<Step>("b", &ran);
    auto c = std::make_shared<Step>("c", &ran);
    c->addDependency(b);
    b->addDependency(a);
    c->setCompletionBlock([&] { ran.append("c done"); });
    platform::OperationQueue ordered("ordered");
    // Only c is added by hand. The queue follows its dependencies and takes in b and a too,
    // listing them ahead of the operation that needs them.
    ordered.addOperationWithDependencies(c);
    EXPECT_EQ(ordered.operations(), (QList<std::shared_ptr<platform::Operation>>{a, b, c}));
    EXPECT_TRUE(ran.isEmpty());  // nothing starts inside the call
    // Queued work runs off the test clock, so this call carries the whole chain through, including
    // c's completion block, which comes after c itself.
    clock().runAll();
    EXPECT_EQ(ran, QStringList({"a", "b", "c", "c done"}));
    EXPECT_EQ(ordered.operationCount(), 0);

    QStringList none;
    auto d = std::make_shared<Step>("d", &none);
    ordered.addOperation(d);
    ordered.cancelAllOperations();
    clock().runAll();
    EXPECT_TRUE(none.isEmpty());
    // A cancelled operation skips main() but still reaches the finished state, so whatever waits
    // for it is not left hanging.
    EXPECT_TRUE(d->isFinished());
}

struct AppendCase {
    const char* name;
    QString url;
    QList<URLQueryItem> items;
    QString expected;
};

// An item with a value replaces that name, and one without removes each occurrence of it:
// a=1&c=3&a=4 becomes c=3. Existing items without a value, like the b in the first row, are
// dropped, and the sized rendition row shows the result sorted by name.
TEST(StockPhotoQueryItems, AppendingReplacesAndRemoves)
{
    const std::vector<AppendCase> cases = {
        {"replace and drop valueless", "https://h.example/p?a=1&b", {{"a", "2"}}, "https://h.example/p?a=2"},
        {"remove by name", "https://h.example/p?a=1&c=3&a=4", {{"a", std::nullopt}}, "https://h.example/p?c=3"},
        {"sized rendition", "https://h.example/x.jpg?w=1080", {{"max-w", "300.0"}, {"max-h", "450.5"}},
         "https://h.example/x.jpg?max-h=450.5&max-w=300.0&w=1080"},
        {"values encoded", "https://h.example/p", {{"client_id", "a&b=c"}}, "https://h.example/p?client_id=a%26b%3Dc"},
        {"not a URL", "http://[bad", {{"a", "1"}}, "http://[bad"},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url(c.url);
        const QUrl result = appendingQueryItems(url, c.items);
        // An invalid URL must come back unchanged, so it is compared with its own encoded form
        // instead of the expected column.
        EXPECT_EQ(result.toString(QUrl::FullyEncoded), url.isValid() ? c.expected : url.toString(QUrl::FullyEncoded));
    }
}

TEST_F(StockPhotoRequestsTest, TrackingCarriesTheKeyOnlyToTheServiceHost)
{
    // Already has a client_id, so the check shows that the old key is replaced by the configured
    // one while ixid is kept.
    const QUrl own(server.url("/photos/p1/download?client_id=old&ixid=7"));
    const QUrl tracked = downloadTrackingURL(own);
    EXPECT_EQ(QUrlQuery(tracked).queryItemValue("client_id"), "test-access-key");
    EXPECT_EQ(QUrlQuery(tracked).queryItemValue("ixid"), "7");
    const QUrl foreign("https://elsewhere.example/photos/p1/download?ixid=7");
    EXPECT_EQ(downloadTrackingURL(foreign), foreign);
    // Same host as the service but one port higher. The port is part of the match, so this link
    // comes back untouched and without the key.
    const QUrl otherPort(QStringLiteral("http://127.0.0.1:%1/photos/p1/download").arg(server.port() + 1));
    EXPECT_EQ(downloadTrackingURL(otherPort), otherPort);
}

} // namespace
