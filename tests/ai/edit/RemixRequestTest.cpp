// The remix request without a screen: how an import is redrawn for its
// aspect, the prompt that leaves the machine, what reaches the callable on a
// scripted server on 127.0.0.1, how each kind of reply ends, that a picture
// that cannot be encoded is never sent, and that a cancelled or superseded
// request never reaches its completion (virtual clock).
#include "ai/edit/RemixRequest.h"

#include "EditScreenDoubles.h"
#include "ai/image/KestruneUser.h"
#include "platform/Services.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/net/CallableClient.h"
#include "platform/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using testing_support::LoopbackServer;
using Outcome = RemixRequest::Outcome;

using edit_test::CountingCallables;
using edit_test::RecordingAnalytics;

// QImage leaves the pixels of a new picture uninitialised, so the fill is what gives them a
// defined value. RGB32 carries no alpha, so a colour read back later is not mixed with a
// background.
QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The buffer writes straight into the body of the response, so the encoded bytes need no copy. PNG
// is lossless: the size and colours a test reads back are those of the image given here.
LoopbackServer::Response pngFile(const QImage& image)
{
    LoopbackServer::Response r;
    QBuffer buffer(&r.body);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    r.contentType = "image/png";
    return r;
}

// Wraps a value in the envelope of a successful callable reply. A test can pass a value of the
// wrong type to see how the request ends: response("text") puts a plain string where a dictionary
// is expected.
LoopbackServer::Response response(const QJsonValue& value)
{
    return LoopbackServer::Response::json(QJsonObject{{"result", QJsonObject{{"response", value}}}});
}

// One level deeper than response(): output(7) is sent as {"result": {"response": {"output": 7}}}.
LoopbackServer::Response output(const QJsonValue& value) { return response(QJsonObject{{"output", value}}); }

// An error object together with HTTP status 500. This is the one reply in these tests that ends
// with Outcome::failed and an error in the result.
LoopbackServer::Response failure()
{
    return LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "upstream failed"}}}}, 500);
}

// The limits leave room for the smoothing of a scaled picture, yet refuse a pixel mixed from two
// bands: halfway between (230, 20, 20) and (20, 220, 20) lies (125, 120, 20), which is neither
// reddish nor greenish.
bool reddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 80; }
bool greenish(QRgb c) { return qGreen(c) > 180 && qRed(c) < 80; }
bool bluish(QRgb c) { return qBlue(c) > 180 && qRed(c) < 80; }

class RemixRequestTest : public testing_support::ServicesTest {
protected:
    // Points the callable client at the scripted server and swaps in doubles that count replies
    // and record events. The two pictures differ in size, 40 x 30 and 20 x 10, so a result shows
    // by its size alone which file was downloaded. The page has a .png name but holds text, for
    // the case where data arrives and cannot be decoded.
    void SetUp() override
    {
        services().settings().set("callable_base_url", server.url("/fn/"));
        callables = std::make_shared<CountingCallables>(services().http(), services().settings());
        services().setCallables(callables);
        analytics = std::make_shared<RecordingAnalytics>(services().http(), services().settings());
        services().setAnalytics(analytics);
        server.on("/files/remixed.png", pngFile(filled(40, 30, QColor(30, 160, 90))));
        server.on("/files/other.png", pngFile(filled(20, 10, QColor(200, 40, 40))));
        server.on("/files/page.png", LoopbackServer::Response::text("<html>moved</html>"));
    }

    // The completion captures the fixture and appends to `results`, so one list gathers the
    // endings of each request started here. A test that loops over rows has to clear it before
    // each start.
    void start(RemixRequest& request, const QImage& image, const QString& prompt = "Watercolor style",
               const QString& keys = "soft washes", int aspect = int(RENDER_ASPECT_RATIO::square))
    {
        request.start(image, prompt, keys, aspect,
                      [this](const RemixRequest::Result& result) { results.append(result); });
    }

    // Replies come from a server while timers hang on the virtual clock, so each check first runs
    // what is due on that clock. Without that step a completion queued there would never run and
    // the wait would end in false.
    bool settle(const std::function<bool()>& done)
    {
        return testing_support::waitUntil([&] {
            clock().runPending();
            return done();
        });
    }

    // Keeps only the calls to the remix callable, since the same server also logs the downloads
    // under /files/. Each entry is the "data" object of the body; a body without one would show up
    // as an empty object and not be skipped.
    QList<QJsonObject> sent() const
    {
        QList<QJsonObject> out;
        for (const LoopbackServer::Request& r : server.requests())
            if (r.path == "/fn/create_image_flux_kontext")
                out.append(r.json().toObject().value("data").toObject());
        return out;
    }

    LoopbackServer server;
    // Shared with the services, so a test can read and reset the count of replies while the
    // request under test uses the same client.
    std::shared_ptr<CountingCallables> callables;
    std::shared_ptr<RecordingAnalytics> analytics;
    QList<RemixRequest::Result> results;
};

TEST(RemixImportTest, APictureTakesTheAspectOfItsOrientationAndFillsThatSize)
{
    struct Row {
        const char* name;
        QSize source;
        RENDER_ASPECT_RATIO aspect;
        QSize kept;
    };
    // Only the longer side decides, not how much longer it is: 2000 x 1999 is already landscape.
    // The kept size is fixed for each aspect, so small pictures are enlarged, 30 x 90 to 768 x
    // 1344 for example.
    const Row rows[] = {
        {"wide", {3000, 2000}, RENDER_ASPECT_RATIO::landscape, {1344, 768}},
        {"tall", {1000, 3000}, RENDER_ASPECT_RATIO::portrait, {768, 1344}},
        {"square", {640, 640}, RENDER_ASPECT_RATIO::square, {1024, 1024}},
        {"one pixel wider", {2000, 1999}, RENDER_ASPECT_RATIO::landscape, {1344, 768}},
        {"small and tall", {30, 90}, RENDER_ASPECT_RATIO::portrait, {768, 1344}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RemixRequest::importAspect(row.source), int(row.aspect));
        EXPECT_EQ(RemixRequest::importSize(int(row.aspect)), row.kept);
        EXPECT_EQ(RemixRequest::importedPicture(filled(row.source.width(), row.source.height(), Qt::gray)).size(),
                  row.kept);
    }
    // A null picture stays null; it does not turn into a blank one of the import size.
    EXPECT_TRUE(RemixRequest::importedPicture(QImage()).isNull());
}

TEST(RemixImportTest, TheOverflowIsCutEquallyFromBothEnds)
{
    // 3000 x 2000 is scaled by 0.448 to 1344 x 896: 64 rows go at the top and
    // at the bottom. A red band of 285 rows at the top keeps 285 x 0.448 - 64
    // = 63.7 rows; a blue band at the bottom as much.
    QImage wide = filled(3000, 2000, QColor(20, 220, 20));
    // One pass paints both bands. Row 1999 - y mirrors row y, so y = 0 to 284 also covers rows
    // 1999 down to 1715.
    for (int y = 0; y < 285; ++y)
        for (int x = 0; x < 3000; ++x) {
            wide.setPixel(x, y, qRgb(230, 20, 20));
            wide.setPixel(x, 1999 - y, qRgb(20, 20, 230));
        }
    const QImage landscape = RemixRequest::importedPicture(wide);
    ASSERT_EQ(landscape.size(), QSize(1344, 768));
    // The red band should end at row 63.7 and the blue one start at 768 - 63.7 = 704.3. The
    // samples at 58 and 70, and at 697 and 709, lie about five to seven rows from those edges,
    // clear of the smoothing. Were the whole overflow cut at the bottom, red would reach row 127
    // and the sample at 70 would fail.
    EXPECT_TRUE(reddish(landscape.pixel(672, 0)));
    EXPECT_TRUE(reddish(landscape.pixel(672, 58)));
    EXPECT_TRUE(greenish(landscape.pixel(672, 70)));
    EXPECT_TRUE(greenish(landscape.pixel(672, 697)));
    EXPECT_TRUE(bluish(landscape.pixel(672, 709)));
    EXPECT_TRUE(bluish(landscape.pixel(672, 767)));
    // Nothing is cut at the sides.
    EXPECT_TRUE(greenish(landscape.pixel(0, 384)));
    EXPECT_TRUE(greenish(landscape.pixel(1343, 384)));

    // 1000 x 3000 is scaled by 0.768 to 768 x 2304: 480 rows go at each end.
    // A red band of 700 rows keeps 700 x 0.768 - 480 = 57.6 rows.
    QImage tall = filled(1000, 3000, QColor(20, 220, 20));
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1000; ++x)
            tall.setPixel(x, y, qRgb(230, 20, 20));
    const QImage portrait = RemixRequest::importedPicture(tall);
    ASSERT_EQ(portrait.size(), QSize(768, 1344));
    // The edge lies at row 57.6, so rows 52 and 64 sit on either side of it. Without a cut at the
    // top the band would reach down to row 537.
    EXPECT_TRUE(reddish(portrait.pixel(384, 52)));
    EXPECT_TRUE(greenish(portrait.pixel(384, 64)));
}

TEST(RemixPromptTest, TheTypedPromptLosesItsCommentsAndTheInstructionFollows)
{
    // The comment is 40 characters long and becomes as many spaces. The line break before it and
    // the space after it stay, so the text keeps its length.
    const QString hair = "Change hair color to PINK\n/* change to your favorite hair color */ ";
    const QString blankedHair = "Change hair color to PINK\n" + QString(40, ' ') + " ";
    struct Row {
        const char* name;
        QString prompt;
        QString keys;
        QString sent;
    };
    // Comments are blanked in the typed prompt before the instruction is joined on. In the other
    // order "// bolder" would run to the end of the line and take " :: ink outlines" with it. The
    // separator appears only with an instruction, a leading space is kept, and the two slashes in
    // an address do not open a comment.
    const Row rows[] = {
        {"hair colour with its instruction", hair, "recolour only the hair", blankedHair + " :: recolour only the hair"},
        {"hair colour without one", hair, "", blankedHair},
        {"no instruction, no separator", "Watercolor style", "", "Watercolor style"},
        {"an unknown style", " style", "", " style"},
        {"a line comment never blanks the instruction", "Comic style // bolder", "ink outlines",
         "Comic style " + QString(9, ' ') + " :: ink outlines"},
        {"an address is no comment", "as on https://example.test/look", "", "as on https://example.test/look"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RemixRequest::sentPrompt(row.prompt, row.keys), row.sent);
    }
}

TEST_F(RemixRequestTest, SendsThePromptThePictureAndTheRatioAndShowsTheDownloadedResult)
{
    struct Row {
        RENDER_ASPECT_RATIO aspect;
        const char* ratio;
    };
    const Row rows[] = {{RENDER_ASPECT_RATIO::landscape, "16:9"}, {RENDER_ASPECT_RATIO::portrait, "9:16"},
                        {RENDER_ASPECT_RATIO::square, "1:1"},     {RENDER_ASPECT_RATIO::landscape2, "4:3"},
                        {RENDER_ASPECT_RATIO::portrait2, "3:4"}};
    // One object serves all five rows, which also shows that a request can be started again once
    // it has ended.
    RemixRequest request;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ratio);
        server.clearRequests();
        results.clear();
        server.enqueue(output(server.url("/files/remixed.png")));
        start(request, filled(64, 48, QColor(10, 40, 200)), "Comic style // bolder", "ink outlines", int(row.aspect));
        EXPECT_TRUE(request.isRunning());
        ASSERT_TRUE(settle([&] { return !results.isEmpty(); }));
        const QList<QJsonObject> data = sent();
        ASSERT_EQ(data.size(), 1);
        // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the whole
        // list makes an extra field fail as well as a lacking one.
        EXPECT_EQ(data[0].keys(), (QStringList{"aspectRatio", "image", "prompt"}));
        EXPECT_EQ(data[0].value("aspectRatio").toString(), row.ratio);
        EXPECT_EQ(data[0].value("prompt").toString(), "Comic style " + QString(9, ' ') + " :: ink outlines");
        const QString image = data[0].value("image").toString();
        ASSERT_TRUE(image.startsWith("data:image/jpg;base64,"));
        // The prefix is 22 characters long, so mid(22) leaves the bare base64 text.
        const QImage jpeg = QImage::fromData(QByteArray::fromBase64(image.mid(22).toLatin1()), "JPG");
        // The picture goes out at its own 64 x 48 whatever the aspect: start() does not crop, that
        // belongs to importedPicture().
        EXPECT_EQ(jpeg.size(), QSize(64, 48));
        // The source has red 10; the limit of 40 allows for the loss of JPEG.
        EXPECT_LT(qRed(jpeg.pixel(30, 20)), 40);

        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].outcome, Outcome::remixed);
        EXPECT_EQ(results[0].picture.size(), QSize(40, 30));
        EXPECT_FALSE(request.isRunning());
    }
    // The events are not cleared between rows, so five successful rows leave five equal entries.
    EXPECT_EQ(analytics->events, QStringList(5, "create remix_flux_kontext"));
}

TEST_F(RemixRequestTest, EachKindOfReplyEndsItsOwnWay)
{
    struct Row {
        const char* name;
        LoopbackServer::Response reply;
        Outcome outcome;
        bool counted;  // the analytics event: sent once data arrived
    };
    // The rows follow the stages of a reply. Without a usable address it is unparsable and nothing
    // is counted; an address whose file is missing gives noData, also uncounted. The page does
    // deliver bytes, so the event is sent although no picture can be made of them.
    const Row rows[] = {
        {"a callable failure", failure(), Outcome::failed, false},
        {"no response", LoopbackServer::Response::json(QJsonObject{{"result", QJsonObject{}}}), Outcome::unparsable,
         false},
        {"a response that is no dictionary", response("text"), Outcome::unparsable, false},
        {"no output", response(QJsonObject{}), Outcome::unparsable, false},
        {"an output list", output(QJsonArray{server.url("/files/remixed.png")}), Outcome::unparsable, false},
        {"an output number", output(7), Outcome::unparsable, false},
        {"an output that is no address", output("remixed.png"), Outcome::unparsable, false},
        {"an empty output", output(""), Outcome::unparsable, false},
        {"a missing file", output(server.url("/files/gone.png")), Outcome::noData, false},
        {"a page instead of a picture", output(server.url("/files/page.png")), Outcome::noPicture, true},
    };
    RemixRequest request;
    int counted = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        results.clear();
        server.enqueue(row.reply);
        start(request, filled(32, 32, Qt::white));
        ASSERT_TRUE(settle([&] { return !results.isEmpty(); }));
        // Gives a second completion the chance to run, so that the size check below would catch
        // it.
        clock().runPending();
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].outcome, row.outcome);
        EXPECT_TRUE(results[0].picture.isNull());
        EXPECT_EQ(results[0].error.has_value(), row.outcome == Outcome::failed);
        // The events pile up over the rows, so they are compared with a running total: 0 up to the
        // missing file, then 1 after the page.
        counted += row.counted ? 1 : 0;
        EXPECT_EQ(analytics->events.size(), counted);
        EXPECT_FALSE(request.isRunning());
    }
}

TEST_F(RemixRequestTest, APictureThatCannotBeEncodedIsNeverSent)
{
    // JPEG stores at most 65535 pixels a side.
    const QImage rows[] = {QImage(), filled(70000, 2, Qt::white)};
    RemixRequest request;
    for (const QImage& picture : rows) {
        SCOPED_TRACE(picture.width());
        results.clear();
        // Asks the encoding step directly first. Its empty result is what makes start() below end
        // without a call.
        EXPECT_FALSE(RemixRequest::requestData(picture, "a", "", 0).has_value());
        start(request, picture);
        EXPECT_TRUE(results.isEmpty()) << "the completion comes on a later turn";
        // No server is involved here, so one run of the due work is enough and no waiting is
        // needed. A caller can rely on start() returning before its completion runs.
        clock().runPending();
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].outcome, Outcome::notSent);
        EXPECT_FALSE(results[0].error.has_value());
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(RemixRequestTest, ACancelledOrSupersededRequestNeverReachesItsCompletion)
{
    // The reply depends on the prompt, so the late one is told apart.
    server.on("/fn/create_image_flux_kontext", [this](const LoopbackServer::Request& r) {
        // The sent prompt ends in the default instruction, as in "late one :: soft washes", so the
        // handler tests how it begins and not for equality.
        const QString prompt = r.json().toObject().value("data").toObject().value("prompt").toString();
        LoopbackServer::Response reply =
            output(server.url(prompt.startsWith("late") ? "/files/remixed.png" : "/files/other.png"));
        if (prompt.startsWith("late"))
            reply.delayMs = 300;
        return reply;
    });

    // Cancel while the callable runs: the late reply is not downloaded or counted.
    RemixRequest request;
    start(request, filled(32, 32, Qt::white), "late one");
    request.cancel();
    EXPECT_FALSE(request.isRunning());
    // Waits for the late reply to arrive before checking that nothing followed; an empty list any
    // sooner would prove nothing. The call itself still reaches the server, which is why one
    // request is counted below.
    ASSERT_TRUE(settle([&] { return callables->replies == 1; }));
    clock().runAll();
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(server.requestCount(), 1) << "nothing was downloaded";
    EXPECT_TRUE(analytics->events.isEmpty());

    // A new start while the first runs: only the second one ends.
    callables->replies = 0;
    server.clearRequests();
    start(request, filled(32, 32, Qt::white), "late two");
    start(request, filled(32, 32, Qt::white), "fresh");
    // Both replies must be in, the dropped one too, before the results are counted. The late one
    // is held back by 300 ms so that it can arrive after the fresh one.
    ASSERT_TRUE(settle([&] { return callables->replies == 2 && !request.isRunning(); }));
    clock().runAll();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].outcome, Outcome::remixed);
    // 20 x 10 is the file for the fresh prompt; 40 x 30 would mean that the first request had won.
    EXPECT_EQ(results[0].picture.size(), QSize(20, 10));
    EXPECT_EQ(analytics->events, QStringList{"create remix_flux_kontext"});
    int downloads = 0;
    for (const LoopbackServer::Request& r : server.requests())
        downloads += r.path.startsWith("/files/") ? 1 : 0;
    EXPECT_EQ(downloads, 1);
}

} // namespace
