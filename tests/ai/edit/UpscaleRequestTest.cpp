// The upscale request against a scripted callable server on 127.0.0.1 and
// against the local fake backend, with the virtual clock: what is sent, how
// each kind of reply ends, that a cancelled or superseded request never
// reaches its completion, that a stall ends with the callable's time-out, and
// that each result is doubled and lands in the photo library.
#include "ai/edit/UpscaleRequest.h"

#include "EditScreenDoubles.h"
#include "FakeBackend.h"
#include "common/ImageHelpers.h"
#include "platform/Services.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/net/CallableClient.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "settings/KestruneAnalytics.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using testing_support::LoopbackServer;
using Outcome = UpscaleRequest::Outcome;

using edit_test::CountingCallables;
using edit_test::RecordingAnalytics;

// A buffer has no file name to take the format from, so the format has to be named. The buffer
// writes into `bytes`, which therefore holds the whole file once save returns.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The fill sets each pixel, since QImage does not initialise them. RGB32 has no alpha, so a colour
// check after encoding has only the loss of the format to allow for.
QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The upscaler's output is expected to be an array of addresses, but any JSON value can be passed
// to build a broken reply: output(QJsonArray{7}) gives an array with a number in it.
LoopbackServer::Response output(const QJsonValue& list)
{
    return LoopbackServer::Response::json(
        QJsonObject{{"result", QJsonObject{{"response", QJsonObject{{"output", list}}}}}});
}

// The reply that ends a request with an error in its result. Nothing is downloaded after it, which
// also makes it the quickest way to finish a request when only the sent data matters.
LoopbackServer::Response failure()
{
    return LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "upstream failed"}}}}, 500);
}

class UpscaleRequestTest : public testing_support::ServicesTest {
protected:
    // The photo library is one shared object for the whole process, so it is reset here and again
    // in TearDown to keep saved pictures from leaking between tests. Access is granted after the
    // reset, so that it applies to the library the test will use. Both picture addresses serve the
    // same bytes, so tests tell them apart by the requested path and not by the image.
    void SetUp() override
    {
        services().settings().set("callable_base_url", server.url("/fn/"));
        callables = std::make_shared<CountingCallables>(services().http(), services().settings());
        services().setCallables(callables);
        analytics = std::make_shared<RecordingAnalytics>(services().http(), services().settings());
        services().setAnalytics(analytics);
        platform::PhotoLibrary::resetShared();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        LoopbackServer::Response picture;
        picture.body = png(filled(40, 30, QColor(30, 160, 90)));
        picture.contentType = "image/png";
        server.on("/files/up.png", picture);
        server.on("/files/other.png", picture);
        server.on("/files/page.png", LoopbackServer::Response::text("<html>moved</html>"));
    }

    void TearDown() override { platform::PhotoLibrary::resetShared(); }

    // Starts a request that records each completion.
    void start(UpscaleRequest& request, const QImage& image, float creativity = UpscaleRequest::defaultCreativity)
    {
        // The resemblance is always the default here; only the creativity varies. The completion
        // writes to the fixture's list, which outlives the requests that the tests hold as locals.
        request.start(image, creativity, UpscaleRequest::defaultResemblance,
                      [this](const UpscaleRequest::Result& result) { results.append(result); });
    }

    // Runs what is due on the virtual clock before each check, because a completion may be queued
    // there while the reply itself comes from the server.
    bool settle(const std::function<bool()>& done)
    {
        return testing_support::waitUntil([&] {
            clock().runPending();
            return done();
        });
    }

    // Leaves out the file downloads, which the same server logs. A call sent to another server, as
    // in the test with an older and a newer request, does not appear here.
    QList<QJsonObject> sent() const
    {
        QList<QJsonObject> out;
        for (const LoopbackServer::Request& r : server.requests())
            if (r.path == "/fn/clarity_upscaler")
                out.append(r.json().toObject().value("data").toObject());
        return out;
    }

    // Counts the requests for files, not the successes: a missing file counts as one download, and
    // an address that is never fetched counts as none.
    int downloads() const
    {
        int n = 0;
        for (const LoopbackServer::Request& r : server.requests())
            n += r.path.startsWith("/files/") ? 1 : 0;
        return n;
    }

    // Asks for the shared library on each call and keeps no reference, as resetShared() runs
    // between tests.
    QList<platform::PhotoAsset> assets() { return platform::PhotoLibrary::shared().assets(); }

    LoopbackServer server;
    std::shared_ptr<CountingCallables> callables;
    std::shared_ptr<RecordingAnalytics> analytics;
    QList<UpscaleRequest::Result> results;
};

TEST_F(UpscaleRequestTest, SendsTheJpegDataUrlWithCreativityAndResemblanceAsFloats)
{
    struct Row {
        const char* name;
        float slider;
        float sent;
    };
    // `slider` is what start() receives, already clamped by the rows that go beyond the range: 1.0
    // becomes 0.9 and 0.1 becomes 0.2.
    const Row rows[] = {
        {"the opener's default", UpscaleRequest::defaultCreativity, 0.3f},
        {"the slider's top", UpscaleRequest::clampedCreativity(1.0f), 0.9f},
        {"the slider's bottom", UpscaleRequest::clampedCreativity(0.1f), 0.2f},
        {"within the range", UpscaleRequest::clampedCreativity(0.55f), 0.55f},
    };
    const QImage picture = filled(300, 200, QColor(200, 40, 40));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        // Any reply would do, as only the sent data is examined; an error ends the request without
        // a download.
        server.enqueue(failure());
        UpscaleRequest request;
        start(request, picture, row.slider);
        ASSERT_TRUE(settle([&] { return !request.isRunning(); }));
        const QList<QJsonObject> data = sent();
        ASSERT_EQ(data.size(), 1);
        EXPECT_EQ(data[0].size(), 3);
        // The value is a float widened to double, so 0.3f arrives as about 0.30000001 and not as
        // 0.3. Comparing with the plain double 0.3 would fail.
        EXPECT_EQ(data[0].value("creativity").toDouble(), double(row.sent));
        EXPECT_EQ(data[0].value("resemblance").toDouble(), double(0.6f));
        const QString url = data[0].value("image").toString();
        ASSERT_TRUE(url.startsWith("data:image/jpg;base64,"));
        // Base64 text may be wrapped into lines by some encoders; the address must be one unbroken
        // string.
        EXPECT_FALSE(url.contains('\n'));
        const QByteArray jpeg = QByteArray::fromBase64(url.mid(22).toLatin1());
        EXPECT_TRUE(isJPG(jpeg));
        const QImage decoded = QImage::fromData(jpeg, "JPG");
        ASSERT_EQ(decoded.size(), QSize(300, 200));
        const QColor centre = decoded.pixelColor(150, 100);
        // JPEG is lossy, so the centre may differ slightly from the source (200, 40, 40).
        EXPECT_NEAR(centre.red(), 200, 6);
        EXPECT_NEAR(centre.green(), 40, 6);
    }
}

TEST_F(UpscaleRequestTest, EachKindOfReplyEndsAsItShould)
{
    struct Row {
        const char* name;
        LoopbackServer::Response reply;
        Outcome outcome;
        int downloads;
        int assets;  // added by this row
        bool tracked;
    };
    const QString up = server.url("/files/up.png");
    // The first row offers two addresses and expects one download: only one of them is used. "No
    // response" has its output directly under "result", one level too high. The file: address is a
    // valid URL, yet it yields no data and the server sees no request. The page counts as tracked
    // because data did arrive, although it holds no picture.
    const Row rows[] = {
        {"a picture", output(QJsonArray{up, server.url("/files/other.png")}), Outcome::upscaled, 1, 1, true},
        {"no output", LoopbackServer::Response::json(QJsonObject{{"result", QJsonObject{{"response", QJsonObject{}}}}}),
         Outcome::unparsable, 0, 0, false},
        {"no response", LoopbackServer::Response::json(QJsonObject{{"result", QJsonObject{{"output", QJsonArray{up}}}}}),
         Outcome::unparsable, 0, 0, false},
        {"an empty array", output(QJsonArray{}), Outcome::unparsable, 0, 0, false},
        {"a number for the address", output(QJsonArray{7}), Outcome::unparsable, 0, 0, false},
        {"an output that is no array", output(up), Outcome::unparsable, 0, 0, false},
        {"an empty address", output(QJsonArray{""}), Outcome::unparsable, 0, 0, false},
        {"an address that is no URL", output(QJsonArray{"http://[::1"}), Outcome::unparsable, 0, 0, false},
        {"an address that is not fetched", output(QJsonArray{"file:///etc/hostname"}), Outcome::noData, 0, 0, false},
        {"a missing file", output(QJsonArray{server.url("/files/gone.png")}), Outcome::noData, 1, 0, false},
        {"not a picture", output(QJsonArray{server.url("/files/page.png")}), Outcome::noPicture, 1, 0, true},
        {"a callable error", failure(), Outcome::failed, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        results.clear();
        analytics->events.clear();
        // SetUp runs once for the whole table, so the library keeps the pictures of earlier rows
        // and only the difference counts.
        const qsizetype before = assets().size();
        server.enqueue(row.reply);
        UpscaleRequest request;
        start(request, filled(64, 64, Qt::blue));
        ASSERT_TRUE(settle([&] { return !results.isEmpty(); }));
        // Drains the virtual clock, so a second completion or a late save would show in the checks
        // below.
        clock().runAll();
        ASSERT_EQ(results.size(), 1);
        const UpscaleRequest::Result& result = results.first();
        EXPECT_EQ(result.outcome, row.outcome);
        EXPECT_EQ(result.error.has_value(), row.outcome == Outcome::failed);
        EXPECT_EQ(downloads(), row.downloads);
        EXPECT_EQ(assets().size() - before, row.assets);
        EXPECT_EQ(analytics->events, row.tracked ? QStringList{"create upscale"} : QStringList{});
        if (row.outcome == Outcome::upscaled) {
            // Twice the downloaded 40 x 30, and that is what the library holds.
            EXPECT_EQ(result.picture.size(), QSize(80, 60));
            const QImage saved(platform::PhotoLibrary::shared().filePath(assets().last()));
            EXPECT_EQ(saved.size(), QSize(80, 60));
            // The middle of the 80 x 60 picture, read back from the library's own file, so the
            // save is proved by its content and not just by a new entry.
            EXPECT_NEAR(saved.pixelColor(40, 30).green(), 160, 3);
        } else {
            EXPECT_TRUE(result.picture.isNull());
        }
    }
}

TEST_F(UpscaleRequestTest, AReplyAfterACancelIsDropped)
{
    struct Row {
        const char* name;
        LoopbackServer::Response reply;
    };
    Row rows[] = {{"late success", output(QJsonArray{server.url("/files/up.png")})}, {"late error", failure()}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        results.clear();
        callables->replies = 0;
        // Holds the reply back long enough for the cancel to come first. The rows are not const
        // because of this change.
        row.reply.delayMs = 200;
        server.enqueue(row.reply);
        UpscaleRequest request;
        start(request, filled(64, 64, Qt::red));
        // The call has to be with the server before the cancel, so that a reply is really on its
        // way when the request is dropped.
        ASSERT_TRUE(settle([&] { return server.requestCount() == 1; }));
        request.cancel();
        EXPECT_FALSE(request.isRunning());
        // Without waiting for the reply, the empty results below would hold even if a late reply
        // were still to be handled.
        ASSERT_TRUE(settle([&] { return callables->replies == 1; }));
        clock().runAll();
        EXPECT_TRUE(results.isEmpty());
        EXPECT_EQ(downloads(), 0);
    }
    EXPECT_TRUE(assets().isEmpty());
    EXPECT_TRUE(analytics->events.isEmpty());
}

TEST_F(UpscaleRequestTest, ANewerRequestIsNeverTouchedByAnOlderOnesLateReply)
{
    struct Row {
        const char* name;
        LoopbackServer::Response olderReply;
    };
    Row rows[] = {{"older success", output(QJsonArray{server.url("/files/other.png")})}, {"older error", failure()}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A callable server of its own per row: a release frees every later stall of a server.
        LoopbackServer callableServer;
        // Only the callable address moves to the new server; the files still come from `server`,
        // so downloads() counts nothing else. The client was created before this change, so the
        // test needs it to take the address from the settings when it makes a call.
        services().settings().set("callable_base_url", callableServer.url("/fn/"));
        server.clearRequests();
        results.clear();
        callables->replies = 0;
        const qsizetype before = assets().size();
        row.olderReply.delayMs = 30000;  // held until released
        // The replies are queued in the order of the calls: the held one for the older request,
        // the picture for the newer.
        callableServer.enqueue(row.olderReply);
        callableServer.enqueue(output(QJsonArray{server.url("/files/up.png")}));

        UpscaleRequest request;
        int olderCompletions = 0;
        // The older request gets a completion of its own, so its ending cannot be mistaken for one
        // in `results`.
        request.start(filled(64, 64, Qt::red), 0.3f, 0.6f, [&](const UpscaleRequest::Result&) { ++olderCompletions; });
        // The older call must take the first queued reply before the newer one starts; otherwise
        // the two replies could be swapped.
        ASSERT_TRUE(settle([&] { return callableServer.requestCount() == 1; }));
        start(request, filled(64, 64, Qt::green));
        ASSERT_TRUE(settle([&] { return !results.isEmpty(); }));
        EXPECT_EQ(results.first().outcome, Outcome::upscaled);

        // The older reply is let go only after the newer request has ended, which is the moment
        // when it could add a second completion or save a second picture.
        callableServer.releaseStalled();
        ASSERT_TRUE(settle([&] { return callables->replies == 2; }));
        clock().runAll();
        EXPECT_EQ(olderCompletions, 0);
        EXPECT_EQ(results.size(), 1);
        EXPECT_FALSE(request.isRunning());
        EXPECT_EQ(downloads(), 1);
        for (const LoopbackServer::Request& r : server.requests())
            EXPECT_NE(r.path, "/files/other.png");
        EXPECT_EQ(assets().size() - before, 1);
    }
}

TEST_F(UpscaleRequestTest, AStalledCallableEndsWithItsTimeOut)
{
    LoopbackServer::Response stalled = output(QJsonArray{server.url("/files/up.png")});
    stalled.delayMs = 30000;
    server.enqueue(stalled);
    UpscaleRequest request;
    start(request, filled(64, 64, Qt::red));
    ASSERT_TRUE(settle([&] { return server.requestCount() == 1; }));
    // The time-out is in milliseconds and the clock counts seconds, hence the division. One second
    // short of the limit nothing may have ended yet; the next advance reaches it exactly.
    clock().advance(platform::CallableClient::defaultTimeoutMs / 1000.0 - 1.0);
    clock().runPending();
    EXPECT_TRUE(results.isEmpty());
    clock().advance(1.0);
    ASSERT_TRUE(settle([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results.first().outcome, Outcome::failed);
    ASSERT_TRUE(results.first().error.has_value());
    // The server is still holding its reply, so this status comes from the client's own timer.
    EXPECT_EQ(results.first().error->status, "DEADLINE_EXCEEDED");
    EXPECT_FALSE(request.isRunning());
    server.releaseStalled();
}

TEST_F(UpscaleRequestTest, APictureThatCannotBeEncodedIsNeverSent)
{
    // Wider than a JPEG can be; a null picture cannot be encoded either.
    QImage tooWide(70000, 1, QImage::Format_Grayscale8);
    // One byte per pixel and a single row keep this very wide picture at about 70 kB.
    tooWide.fill(128);
    for (const QImage& picture : {tooWide, QImage()}) {
        results.clear();
        EXPECT_FALSE(UpscaleRequest::jpegDataUrl(picture).has_value());
        UpscaleRequest request;
        start(request, picture);
        EXPECT_TRUE(results.isEmpty()) << "the completion runs later than start";
        clock().runAll();
        ASSERT_EQ(results.size(), 1);
        // An encoding failure shares the outcome of a failed call; the absent error is what tells
        // the two apart.
        EXPECT_EQ(results.first().outcome, Outcome::failed);
        EXPECT_FALSE(results.first().error.has_value());
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(UpscaleRequestCreativity, IsKeptWithinWhatTheServiceTakes)
{
    // Values within the range come back unchanged and the others become the nearer limit, -1
    // giving 0.2 and 5 giving 0.9. Exact comparison is right because no arithmetic is done on
    // them.
    const std::pair<float, float> rows[] = {{-1.f, 0.2f}, {0.1f, 0.2f}, {0.2f, 0.2f}, {0.3f, 0.3f},
                                            {0.9f, 0.9f}, {1.0f, 0.9f}, {5.f, 0.9f}};
    for (const auto& [value, expected] : rows)
        EXPECT_EQ(UpscaleRequest::clampedCreativity(value), expected) << value;
}

class UpscaleFakeBackendTest : public UpscaleRequestTest {
protected:
    // The backend's settings are written after the base set-up, so where both set the same key the
    // backend's value wins. If the backend does not start, the fatal assertion leaves SetUp and
    // the test body does not run.
    void SetUp() override
    {
        UpscaleRequestTest::SetUp();
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
    }
    fake_backend::FakeBackend backend;
};

TEST_F(UpscaleFakeBackendTest, EveryResultIsDoubledAndSaved)
{
    const QImage picture = filled(120, 80, QColor(220, 180, 30));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        results.clear();
        UpscaleRequest request;
        start(request, picture);
        ASSERT_TRUE(settle([&] { return !results.isEmpty(); }));
        clock().runAll();
        ASSERT_EQ(results.first().outcome, Outcome::upscaled);
        // The service doubles the picture and the request doubles it again.
        EXPECT_EQ(results.first().picture.size(), QSize(480, 320));
        // The colour at the middle survives the JPEG on the way out and both enlargements; the
        // tolerance of 8 allows for that.
        const QColor centre = results.first().picture.pixelColor(240, 160);
        EXPECT_NEAR(centre.red(), 220, 8);
        EXPECT_NEAR(centre.blue(), 30, 8);
        // The library is not reset between the rounds, so it holds one picture after the first and
        // two after the second.
        EXPECT_EQ(assets().size(), round);
    }
    // One call for each round: the request's own doubling does not ask the service again.
    EXPECT_EQ(backend.requestCount("clarity_upscaler"), 2);
}

} // namespace
