// The HTTP client against a scripted server on 127.0.0.1: round trips,
// refused addresses, size caps, time-outs, cancelling and redirects.
#include "platform/net/HttpClient.h"

#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <optional>

using platform::HttpClient;
using platform::HttpErrorKind;
using platform::HttpRequest;
using platform::HttpResponse;
using testing_support::LoopbackServer;
using testing_support::waitUntil;

namespace {

// Each test gets its own client and scripted server, so routes and request counts start empty.
// Results come back through the event loop that waitUntil keeps turning, which is why tests check
// state right after a call and then wait.
class HttpClientTest : public testing_support::ServicesTest {
protected:
    // Sends and waits for the completion; fails the test when it never comes
    // or comes more than once.
    HttpResponse run(HttpRequest request, HttpClient::Handle* handle = nullptr)
    {
        // The completion writes to these locals by reference, so it has to run while this function
        // is still waiting.
        int calls = 0;
        HttpResponse result;
        HttpClient::Handle h = http.send(std::move(request), [&](const HttpResponse& r) {
            ++calls;
            result = r;
        });
        if (handle)
            *handle = h;
        // The loop has not turned since send returned, so a count above zero here can only come
        // from a completion called directly by send.
        EXPECT_EQ(calls, 0) << "completion ran inside send";
        // EXPECT is used rather than ASSERT because the function returns a value, and the ASSERT
        // macros only work in functions returning void.
        EXPECT_TRUE(waitUntil([&] { return calls > 0; }));
        // One more turn of the loop: a second completion would show up here.
        waitUntil([] { return false; }, 30);
        EXPECT_EQ(calls, 1);
        return result;
    }

    HttpRequest request(const QString& path)
    {
        HttpRequest r;
        r.url = QUrl(server.url(path));
        return r;
    }

    HttpClient http;
    // Declared after the client, so it is destroyed before it.
    LoopbackServer server;
};

TEST_F(HttpClientTest, GetRoundTripCarriesHeadersBothWays)
{
    LoopbackServer::Response answer = LoopbackServer::Response::text("hello there");
    answer.headers.emplace_back("X-Answer", "42");
    server.on("/greeting", answer);

    HttpRequest r = request("/greeting?lang=en");
    r.headers.emplace_back("X-Custom", "yes");
    const HttpResponse response = run(r);

    ASSERT_TRUE(response.ok()) << response.errorText.toStdString();
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "hello there");
    // Looked up in lower case although the server sent X-Answer, so header lookup has to ignore
    // case.
    EXPECT_EQ(response.header("x-answer"), "42");
    ASSERT_EQ(server.requestCount(), 1);
    const LoopbackServer::Request seen = server.lastRequest();
    EXPECT_EQ(seen.method, "GET");
    // The server records the path without its query; the lang value is checked separately.
    EXPECT_EQ(seen.path, "/greeting");
    EXPECT_EQ(seen.queryValue("lang"), "en");
    EXPECT_EQ(seen.header("X-Custom"), "yes");
}

TEST_F(HttpClientTest, PostBodiesArriveWithTheirContentTypes)
{
    server.on("/echo", LoopbackServer::Response::text("ok"));
    int done = 0;
    // One callback serves all three posts. Each post is awaited through its own value of done
    // before the next is sent, which keeps the server's request list in sending order.
    auto count = [&](const HttpResponse& r) {
        EXPECT_TRUE(r.ok()) << r.errorText.toStdString();
        ++done;
    };
    http.postJson(QUrl(server.url("/echo")), QJsonObject{{"prompt", "a cat"}, {"n", 2}}, count);
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    http.postForm(QUrl(server.url("/echo")), {{"q", "a&b=c d"}, {"page", "2"}}, count);
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    // The first part is a plain field with no file name or type, the second a file. The explicit
    // length 6 covers the bytes 0x89, P, N, G, CR and LF, and the quote in the file name has to
    // survive inside a quoted header parameter.
    http.postMultipart(QUrl(server.url("/echo")),
                       {{"prompt", {}, {}, "sky"}, {"image", "in\"put.png", "image/png", QByteArray("\x89PNG\r\n", 6)}},
                       count);
    ASSERT_TRUE(waitUntil([&] { return done == 3; }));

    const QList<LoopbackServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].header("content-type"), "application/json");
    // The extra parentheses keep the commas inside the braces from being read as macro arguments.
    EXPECT_EQ(seen[0].json().toObject(), (QJsonObject{{"prompt", "a cat"}, {"n", 2}}));

    EXPECT_EQ(seen[1].header("content-type"), "application/x-www-form-urlencoded");
    // The & and = inside the value become %26 and %3D, so they cannot be taken for separators, and
    // the space becomes %20 rather than a plus sign. The & between the two fields stays bare.
    EXPECT_EQ(seen[1].body, "q=a%26b%3Dc%20d&page=2");

    EXPECT_TRUE(seen[2].header("content-type").startsWith("multipart/form-data; boundary="));
    ASSERT_EQ(seen[2].parts.size(), 2);
    // The server lists image before prompt although prompt was posted first, so these indexes
    // follow the server's list and not the order of sending.
    EXPECT_EQ(seen[2].parts[0].name, "image");
    EXPECT_EQ(seen[2].parts[0].fileName, "in%22put.png");
    EXPECT_EQ(seen[2].parts[0].contentType, "image/png");
    EXPECT_EQ(seen[2].parts[0].data, QByteArray("\x89PNG\r\n", 6));
    EXPECT_EQ(seen[2].parts[1].name, "prompt");
    EXPECT_EQ(seen[2].parts[1].data, "sky");
}

// Works on the raw bytes of the body without a server or the fixture, since a parsed request would
// no longer show where line breaks fell.
TEST(HttpMultipart, NamesCannotBreakOutOfTheirHeader)
{
    QByteArray contentType;
    const QByteArray body = HttpClient::multipartBody(
        {{"field\r\nX-Evil: 1", {}, {}, "v"}, {"f", "a\"b.png", "image/png\r\nX-Evil: 2", "data"}}, contentType);
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary="));
    // The boundary is whatever follows the first equals sign; the body has to open and close with
    // this same value.
    const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
    EXPECT_TRUE(body.startsWith("--" + boundary + "\r\n"));
    EXPECT_TRUE(body.endsWith("\r\n--" + boundary + "--\r\n"));
    // The X-Evil text may stay in the body, but never at the start of a line, where it would count
    // as a header of its own.
    EXPECT_FALSE(body.contains("\r\nX-Evil"));
    // CR and LF each turn into one space, hence the two spaces after image/png, while the quote in
    // the file name becomes %22.
    EXPECT_TRUE(body.contains("Content-Disposition: form-data; name=\"f\"; filename=\"a%22b.png\"\r\n"
                              "Content-Type: image/png  X-Evil: 2\r\n\r\ndata\r\n"));
}

TEST_F(HttpClientTest, NonHttpAddressesAreRefusedWithoutARequest)
{
    const QString port = QString::number(server.port());
    // Each entry has a scheme other than http, no scheme, no host or nothing at all. The one
    // without a scheme names the listening port, so a client that assumed http would show up in
    // the server's count.
    const QStringList refused = {
        "file:///etc/passwd",
        "ftp://127.0.0.1:" + port + "/file",
        "data:text/plain,hello",
        "/relative/path",
        "127.0.0.1:" + port + "/no-scheme",
        "http:///no-host",
        "",
    };
    for (const QString& address : refused) {
        HttpRequest r;
        r.url = QUrl(address);
        const HttpResponse response = run(r);
        EXPECT_EQ(response.error, HttpErrorKind::invalidUrl) << address.toStdString();
        EXPECT_TRUE(response.body.isEmpty());
    }
    // Checked once after the loop, so it covers all the addresses together.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HttpClientTest, HeaderInjectionIsRefused)
{
    HttpRequest r = request("/x");
    // The CR LF in the value would end this header and start a second one. The client refuses the
    // whole request instead of cleaning the value.
    r.headers.emplace_back("X-Bad", "one\r\nX-Injected: two");
    EXPECT_EQ(run(r).error, HttpErrorKind::invalidRequest);
    HttpRequest m = request("/x");
    // With a space in the method, the request line would carry a second target ahead of the real
    // one.
    m.method = "GET /other";
    EXPECT_EQ(run(m).error, HttpErrorKind::invalidRequest);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HttpClientTest, ErrorStatusKeepsStatusAndBody)
{
    server.on("/missing", LoopbackServer::Response::json(QJsonObject{{"error", "nope"}}, 404));
    const HttpResponse response = run(request("/missing"));
    // An error status counts as a failure, yet the body is kept so that a caller can read the
    // service's own message.
    EXPECT_EQ(response.error, HttpErrorKind::httpStatus);
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_EQ(QJsonDocument::fromJson(response.body).object().value("error").toString(), "nope");
}

TEST_F(HttpClientTest, RefusedConnectionIsANetworkError)
{
    QString deadUrl;
    {
        // The server lives only in this block. Once it is destroyed its port no longer answers,
        // and the saved URL leads to a refused connection.
        LoopbackServer gone;
        deadUrl = gone.url("/x");
    }
    HttpRequest r;
    r.url = QUrl(deadUrl);
    const HttpResponse response = run(r);
    EXPECT_EQ(response.error, HttpErrorKind::network);
    EXPECT_FALSE(response.errorText.isEmpty());
}

TEST_F(HttpClientTest, BodiesAreCappedWithAndWithoutContentLength)
{
    const QByteArray big(300 * 1024, 'x');
    struct Row {
        const char* name;
        bool chunked;
        qint64 cap;
        HttpErrorKind expected;
    };
    // Pairs both ways of sending a body with a cap below its size (102400 against 307200 bytes)
    // and a cap equal to it. The last two rows fix the rule that a body of exactly the cap is
    // accepted.
    const Row rows[] = {
        {"length over cap", false, 100 * 1024, HttpErrorKind::tooLarge},
        {"chunked over cap", true, 100 * 1024, HttpErrorKind::tooLarge},
        {"length at cap", false, big.size(), HttpErrorKind::none},
        {"chunked at cap", true, big.size(), HttpErrorKind::none},
    };
    for (const Row& row : rows) {
        LoopbackServer::Response answer = LoopbackServer::Response::text(big);
        // A chunked answer has no Content-Length, so the client can only find the excess by
        // counting bytes as they arrive.
        answer.chunked = row.chunked;
        server.enqueue(answer);
        HttpRequest r = request("/big");
        r.maxBytes = row.cap;
        const HttpResponse response = run(r);
        EXPECT_EQ(response.error, row.expected) << row.name;
        if (row.expected == HttpErrorKind::none) {
            EXPECT_EQ(response.body, big) << row.name;
        } else {
            // Nothing of the part already received is handed over, so a cut-off body cannot pass
            // for a whole one.
            EXPECT_TRUE(response.body.isEmpty()) << row.name;
        }
    }
}

TEST_F(HttpClientTest, DeclaredLengthOverCapAbortsBeforeTheBodyArrives)
{
    // The server announces 10 MB, sends 1 KB and then stalls: only a check of
    // Content-Length can end this request before the stall does.
    server.onRaw("/announced", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(10 * 1024 * 1024, "application/octet-stream",
                                 [this](size_t, size_t, httplib::DataSink& sink) {
                                     const std::string chunk(1024, 'y');
                                     sink.write(chunk.data(), chunk.size());
                                     // The 20 second hold outlasts the 10 second wait below, so
                                     // the test cannot pass merely because the server closed the
                                     // connection.
                                     server.waitReleased(20000);
                                     return false;
                                 });
    });
    platform::HttpResponse response;
    bool done = false;
    http.download(QUrl(server.url("/announced")), 1024 * 1024, [&](const HttpResponse& r) {
        response = r;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }, 10000));
    EXPECT_EQ(response.error, HttpErrorKind::tooLarge);
    // Lets the content provider return now instead of sitting out its hold.
    server.releaseStalled();
}

TEST_F(HttpClientTest, StalledServerTimesOut)
{
    LoopbackServer::Response slow = LoopbackServer::Response::text("late");
    slow.delayMs = 20000;
    server.on("/slow", slow);
    HttpRequest r = request("/slow");
    r.timeoutMs = 1000;
    // The limit runs on the dispatch clock, which moves only when told.
    bool done = false;
    HttpResponse response;
    http.send(r, [&](const HttpResponse& answer) {
        response = answer;
        done = true;
    });
    // The clock is moved only after the server has the request, so the time-out falls while the
    // client waits for an answer.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    const double stalledAt = clock().now();
    // Each pass moves the clock 0.1 s and gives the loop up to 20 ms to deliver the result. The
    // 1000 ms limit is due after about ten passes; the loop gives up after 5 s of clock time.
    while (!done && clock().now() - stalledAt < 5.0) {
        clock().advance(0.1);
        waitUntil([&] { return done; }, 20);
    }
    ASSERT_TRUE(done);
    // The small tolerance absorbs rounding, as ten steps of 0.1 may add up to slightly less than
    // 1.0.
    EXPECT_GE(clock().now() - stalledAt, 1.0 - 1e-9) << "ended before the limit";
    EXPECT_EQ(response.error, HttpErrorKind::timeout);
    // A request that timed out is not sent again.
    EXPECT_EQ(server.requestCount(), 1);
    server.releaseStalled();
}

TEST_F(HttpClientTest, CancelEndsTheRequestOnceAndLater)
{
    LoopbackServer::Response slow = LoopbackServer::Response::text("late");
    slow.delayMs = 20000;
    server.on("/slow", slow);

    int calls = 0;
    HttpResponse response;
    HttpClient::Handle handle = http.send(request("/slow"), [&](const HttpResponse& r) {
        ++calls;
        response = r;
    });
    EXPECT_TRUE(handle.isActive());
    // Cancelling only after the server has the request makes sure that a request in flight is
    // cancelled, not one still waiting to go out.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    handle.cancel();
    EXPECT_EQ(calls, 0) << "completion ran inside cancel";
    // The handle turns inactive at once, although the completion is delivered on a later turn of
    // the loop.
    EXPECT_FALSE(handle.isActive());
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    handle.cancel();  // a second cancel changes nothing
    waitUntil([] { return false; }, 30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(response.error, HttpErrorKind::cancelled);
    server.releaseStalled();

    // A handle that never belonged to a request accepts cancel and reports itself inactive.
    HttpClient::Handle empty;
    empty.cancel();
    EXPECT_FALSE(empty.isActive());
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToAllowedPlaces)
{
    LoopbackServer other;
    server.on("/final", LoopbackServer::Response::text("arrived"));
    server.on("/to-final", LoopbackServer::Response::redirect("/final"));
    server.on("/to-file", LoopbackServer::Response::redirect("file:///etc/passwd"));
    server.on("/to-ftp", LoopbackServer::Response::redirect("ftp://127.0.0.1/x"));
    server.on("/loop", LoopbackServer::Response::redirect("/loop"));
    server.on("/to-other", LoopbackServer::Response::redirect(other.url("/elsewhere")));
    other.on("/elsewhere", LoopbackServer::Response::text("other host"));

    const HttpResponse followed = run(request("/to-final"));
    ASSERT_TRUE(followed.ok()) << followed.errorText.toStdString();
    EXPECT_EQ(followed.body, "arrived");
    EXPECT_EQ(followed.finalUrl.path(), "/final");

    // A redirect target has to meet the same address rules as a URL given by the caller, and fails
    // with the same error.
    EXPECT_EQ(run(request("/to-file")).error, HttpErrorKind::invalidUrl);
    EXPECT_EQ(run(request("/to-ftp")).error, HttpErrorKind::invalidUrl);

    HttpRequest looping = request("/loop");
    looping.maxRedirects = 3;
    // Drops the earlier requests so that the count below belongs to the loop alone: the first
    // request plus at most three followed redirects makes four.
    server.clearRequests();
    EXPECT_EQ(run(looping).error, HttpErrorKind::network);
    EXPECT_LE(server.requestCount(), 4);

    // Without credentials another host is fine; with them the redirect is refused.
    const HttpResponse plain = run(request("/to-other"));
    ASSERT_TRUE(plain.ok()) << plain.errorText.toStdString();
    EXPECT_EQ(plain.body, "other host");
    HttpRequest authorized = request("/to-other");
    authorized.headers.emplace_back("Authorization", "Bearer secret");
    EXPECT_EQ(run(authorized).error, HttpErrorKind::invalidUrl);
    // Only the plain request reached the second server; the authorized one was stopped before any
    // contact.
    EXPECT_EQ(other.requestCount(), 1);
    for (const auto& seen : other.requests())
        EXPECT_TRUE(seen.header("authorization").isEmpty());
}

TEST_F(HttpClientTest, ServicesCreateOneClientOnDemand)
{
    platform::HttpClient& first = services().http();
    // Compares addresses, so both calls have to return the same object and not merely an equal
    // one.
    EXPECT_EQ(&first, &services().http());
}

} // namespace
