// The result download against a scripted server on 127.0.0.1: what counts as
// no data and as no picture, refused addresses, size cap, orientation and cancel.
#include "platform/net/ImageDownload.h"

#include "platform/Services.h"
#include "platform/settings/Settings.h"
#include "RemoteTestSupport.h"
#include "support/LoopbackServer.h"

#include <QTransform>

using platform::ImageDownload;
using platform::ImageDownloadOutcome;
using platform::ImageDownloadResult;
using testing_support::LoopbackServer;

namespace {

// Fetches pictures from a scripted loopback server and checks what the completion receives. Most
// tests script an answer with server.on, then call download(), which starts the fetch, drives the
// event loop and virtual clock until the completion has run, and returns its result. The cancel
// test calls ImageDownload::fetch itself because it needs the task that download() drops. The
// server belongs to the fixture, so its request count covers everything one test sends.
class ImageDownloadTest : public testing_support::ServicesTest {
protected:
    ImageDownloadResult download(const QString& url, qint64 maxBytes = ImageDownload::defaultMaxBytes)
    {
        // The completion writes to these two locals by reference, so this method must stay on the
        // stack until the completion has run.
        int calls = 0;
        ImageDownloadResult result;
        ImageDownload::fetch(
            QUrl(url),
            [&](const ImageDownloadResult& r) {
                ++calls;
                result = r;
            },
            maxBytes);
        // The completion must be delivered later through the clock. Running it inside fetch would
        // call back a caller that has not yet received its task.
        EXPECT_EQ(calls, 0) << "completion ran inside the call";
        EXPECT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }));
        // The extra wait gives a second completion time to show up; without it the count of 1
        // would prove little.
        remote_test::settle(clock());
        EXPECT_EQ(calls, 1);
        return result;
    }

    LoopbackServer server;
};

TEST_F(ImageDownloadTest, OutcomesByAnswer)
{
    // The sides differ, so swapped width and height would show, and PNG is lossless, so the red
    // pixel can be compared exactly.
    const QByteArray png = remote_test::encode(remote_test::filled(6, 4, Qt::red), "png");
    LoopbackServer::Response pngAnswer = LoopbackServer::Response::text(png);
    pngAnswer.contentType = "image/png";
    // A chunked answer declares no length up front, so the size cap has to hold against the bytes
    // as they arrive.
    LoopbackServer::Response chunkedPng = pngAnswer;
    chunkedPng.chunked = true;
    LoopbackServer::Response html = LoopbackServer::Response::text("<html><body>Not here</body></html>");
    html.contentType = "text/html";
    LoopbackServer::Response errorPageWithPicture = pngAnswer;  // a picture body on an error status
    errorPageWithPicture.status = 500;

    struct Row {
        const char* name;
        LoopbackServer::Response answer;
        qint64 maxBytes;
        ImageDownloadOutcome outcome;
    };
    // The two cap rows allow one byte less than the body: a PNG of 100 bytes would get a cap of
    // 99. They expect noData, so a body over the cap is dropped whole and not handed on in part.
    const Row rows[] = {
        {"png", pngAnswer, ImageDownload::defaultMaxBytes, ImageDownloadOutcome::picture},
        {"chunked png", chunkedPng, ImageDownload::defaultMaxBytes, ImageDownloadOutcome::picture},
        {"404", LoopbackServer::Response::text("missing", 404), ImageDownload::defaultMaxBytes,
         ImageDownloadOutcome::noData},
        {"picture on an error status", errorPageWithPicture, ImageDownload::defaultMaxBytes,
         ImageDownloadOutcome::noData},
        {"html page", html, ImageDownload::defaultMaxBytes, ImageDownloadOutcome::notAPicture},
        {"empty body", LoopbackServer::Response::text({}), ImageDownload::defaultMaxBytes,
         ImageDownloadOutcome::noData},
        {"over the cap", pngAnswer, png.size() - 1, ImageDownloadOutcome::noData},
        {"chunked over the cap", chunkedPng, png.size() - 1, ImageDownloadOutcome::noData},
    };
    for (const Row& row : rows) {
        // Each row scripts the same path again, so the newest answer has to replace the one before
        // it.
        server.on("/result.png", row.answer);
        const ImageDownloadResult result = download(server.url("/result.png"), row.maxBytes);
        EXPECT_EQ(result.outcome, row.outcome) << row.name;
        // hasData() separates noData from the other two outcomes: the HTML page counts as data
        // although no picture comes of it.
        EXPECT_EQ(result.hasData(), row.outcome != ImageDownloadOutcome::noData) << row.name;
        if (row.outcome == ImageDownloadOutcome::picture) {
            EXPECT_EQ(result.image.size(), QSize(6, 4)) << row.name;
            EXPECT_EQ(result.image.pixelColor(0, 0), QColor(Qt::red)) << row.name;
            EXPECT_EQ(result.data, png) << row.name;
        } else {
            EXPECT_TRUE(result.image.isNull()) << row.name;
        }
        if (row.outcome == ImageDownloadOutcome::noData) {
            EXPECT_TRUE(result.data.isEmpty()) << row.name;
        }
    }
}

TEST_F(ImageDownloadTest, RefusedAddressesSendNothing)
{
    services().settings().set("callable_auth_token", "secret-token");
    // Three of these use a scheme other than HTTP, one has neither scheme nor host, and the last
    // is empty.
    const QString urls[] = {"file:///etc/passwd", "data:image/png;base64,iVBORw0KGgo=", "ftp://127.0.0.1/x.png",
                            "/relative/x.png", ""};
    for (const QString& url : urls) {
        // download() also checks that a refusal arrives through the completion, exactly once and
        // not inside the call, just as a real answer does.
        const ImageDownloadResult result = download(url);
        EXPECT_EQ(result.outcome, ImageDownloadOutcome::noData) << url.toStdString();
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ImageDownloadTest, SendsNoCredentials)
{
    // Both settings are filled so that there is something to leak; with empty settings the header
    // checks below would pass without proving anything.
    services().settings().set("callable_auth_token", "secret-token");
    services().settings().set("ai_proxy_partial_key", "v2|0123abcd|ABCDEFGHabcdefgh");
    LoopbackServer::Response answer = LoopbackServer::Response::text(remote_test::encode(remote_test::filled(2, 2, Qt::blue), "png"));
    server.on("/x.png", answer);
    // This has to be an ASSERT, since the lines below read the request that a successful download
    // left on the server.
    ASSERT_EQ(download(server.url("/x.png")).outcome, ImageDownloadOutcome::picture);
    const LoopbackServer::Request seen = server.lastRequest();
    EXPECT_EQ(seen.method, "GET");
    // The name check catches a known credential header whatever it holds, and the value check
    // catches the token under an unexpected name.
    for (const auto& [name, value] : seen.headers) {
        EXPECT_FALSE(platform::HttpClient::isCredentialHeader(name.toLatin1())) << name.toStdString();
        EXPECT_FALSE(value.contains("secret-token")) << name.toStdString();
    }
}

TEST_F(ImageDownloadTest, AppliesTheStoredOrientation)
{
    // A 40x20 picture, red left half, stored with "rotate 90": it reads as 20x40, red on top.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixelColor(x, y, Qt::red);
    QByteArray jpeg;
    {
        // The enclosing block ends the writer and the buffer before the bytes are served.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(100);
        // This stores the rotation as a note in the file and leaves the pixels at 40x20, so the
        // expected size appears only if the reader applies the note.
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        ASSERT_TRUE(writer.write(image));
    }
    server.on("/rotated.jpg", LoopbackServer::Response::text(jpeg));
    const ImageDownloadResult result = download(server.url("/rotated.jpg"));
    ASSERT_EQ(result.outcome, ImageDownloadOutcome::picture);
    EXPECT_EQ(result.image.size(), QSize(20, 40));
    // Turned 90 degrees clockwise, source column x becomes row x. Row 5 therefore comes from red
    // column 5 and row 35 from blue column 35. JPEG is lossy, hence a threshold in place of an
    // exact colour.
    EXPECT_GT(result.image.pixelColor(10, 5).red(), 200);
    EXPECT_GT(result.image.pixelColor(10, 35).blue(), 200);
}

TEST_F(ImageDownloadTest, CancelDeliversNothing)
{
    LoopbackServer::Response slow = LoopbackServer::Response::text(remote_test::encode(remote_test::filled(2, 2, Qt::red), "png"));
    slow.delayMs = 3000;
    server.on("/slow.png", slow);
    int calls = 0;
    platform::RemoteTask task = ImageDownload::fetch(QUrl(server.url("/slow.png")), [&](const ImageDownloadResult&) { ++calls; });
    // Waiting for the request to reach the server makes the cancel hit a transfer under way and
    // not one that has yet to start.
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return server.requestCount() == 1; }));
    EXPECT_TRUE(task.isActive());
    task.cancel();
    EXPECT_FALSE(task.isActive());
    // The held answer is let go only after the cancel. Settling and then running the clock dry
    // gives a late completion every chance to be counted.
    server.releaseStalled();
    remote_test::settle(clock());
    clock().runAll();
    EXPECT_EQ(calls, 0);
}

} // namespace
