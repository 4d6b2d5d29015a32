// The check on downloaded videos: a table of answers against the verdict, and
// real downloads from a loopback server through the program's HTTP client.
#include "media/VideoDownload.h"

#include "platform/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include "ClipEncoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using media::VideoDownloadOutcome;
using media::VideoDownloadResult;
using testing_support::LoopbackServer;

namespace {

// Builds one ISO media box: a big-endian 32-bit size, the type, then `bodyBytes` filler bytes. The
// size is written as given and not computed from the body, so a row can state a wrong one.
// box("ftyp", 24, 16) is consistent (4 + 4 + 16 = 24), while box("ftyp", 4000, 16) yields the same
// 24 bytes but claims 4000.
QByteArray box(const char* type, quint32 size, int bodyBytes)
{
    // These four bytes must exist before the size is written over them. `type` is appended up to
    // its terminator, so it has to be exactly four characters long for the header to be eight
    // bytes.
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(size, reinterpret_cast<uchar*>(bytes.data()));
    bytes += type;
    bytes += QByteArray(bodyBytes, 'x');
    return bytes;
}

// Encodes a single 32 by 32 frame to a file in `folder`, which must exist, and returns the file's
// bytes. The checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value
// and do not compile in a function that returns one.
QByteArray realClip(const QString& folder)
{
    const QString path = folder + QStringLiteral("/clip.mp4");
    clips::ClipEncoder encoder;
    EXPECT_TRUE(encoder.open(path, 32, 32, 25, 25));
    QImage frame(32, 32, QImage::Format_RGB32);
    frame.fill(Qt::darkCyan);
    EXPECT_TRUE(encoder.addFrame(frame));
    EXPECT_TRUE(encoder.finish());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Makes a response by hand, so that the verdict table runs without a server or an event loop.
platform::HttpResponse answer(int status, QByteArray contentType, QByteArray body,
                              platform::HttpErrorKind error = platform::HttpErrorKind::none)
{
    platform::HttpResponse response;
    response.error = error;
    response.statusCode = status;
    // A null array leaves the header out altogether, which is how a row stands for a server that
    // names no type. An empty but non-null array would still add a header.
    if (!contentType.isNull())
        response.headers.append({"Content-Type", contentType});
    response.body = std::move(body);
    return response;
}

// Both the declared type and the leading bytes have to pass. The text/plain and xhtml rows carry
// good mp4 bytes, so only their type can get them refused; the row of 64 bytes of 0x01 has a good
// type and fails on its bytes.
TEST(VideoDownloadCheckTest, verdictPerAnswer)
{
    using platform::HttpErrorKind;
    // 24 + 8 = 32 bytes. The cap rows therefore test 31 (refused) and 32 (accepted), and left(6)
    // cuts the first header in the middle of its type.
    const QByteArray mp4 = box("ftyp", 24, 16) + box("mdat", 8, 0);
    struct Row {
        const char* name;
        platform::HttpResponse response;
        qint64 cap;
        VideoDownloadOutcome outcome;
    };
    // Two sizes are special in the format: 0 means the box runs to the end of the file, and 1
    // means a 64-bit size follows the type. The latter row states 0x18 = 24, which is 8 header
    // bytes, 8 for the long size and 8 of body. An empty body usually gives noData, but a client
    // that stopped at the cap counts as refused although its body is empty too.
    const Row rows[] = {
        {"mp4 as video/mp4", answer(200, "video/mp4", mp4), 1000, VideoDownloadOutcome::accepted},
        {"mp4 as octet-stream", answer(200, "application/octet-stream", mp4), 1000, VideoDownloadOutcome::accepted},
        {"mp4 without a type", answer(200, QByteArray(), mp4), 1000, VideoDownloadOutcome::accepted},
        {"quicktime starting with wide", answer(206, "video/quicktime", box("wide", 8, 0) + box("mdat", 0, 8)), 1000,
         VideoDownloadOutcome::accepted},
        {"64-bit box size", answer(200, "video/mp4", box("mdat", 1, 0) + QByteArray::fromHex("0000000000000018") +
                                                          QByteArray(8, 'x')),
         1000, VideoDownloadOutcome::accepted},
        {"mp4 bytes called text/plain", answer(200, "text/plain", mp4), 1000, VideoDownloadOutcome::refused},
        {"error page", answer(200, "text/html; charset=utf-8", "<html>Access denied</html>"), 1000,
         VideoDownloadOutcome::refused},
        {"json error", answer(200, "application/problem+json", R"({"error":"gone"})"), 1000,
         VideoDownloadOutcome::refused},
        {"xhtml", answer(200, "Application/XHTML+XML", mp4), 1000, VideoDownloadOutcome::refused},
        {"binary without a box", answer(200, "video/mp4", QByteArray(64, '\x01')), 1000, VideoDownloadOutcome::refused},
        {"box larger than the body", answer(200, "video/mp4", box("ftyp", 4000, 16)), 1000,
         VideoDownloadOutcome::refused},
        {"box smaller than its header", answer(200, "video/mp4", box("ftyp", 4, 16)), 1000,
         VideoDownloadOutcome::refused},
        {"truncated header", answer(200, "video/mp4", mp4.left(6)), 1000, VideoDownloadOutcome::refused},
        {"over the cap", answer(200, "video/mp4", mp4), mp4.size() - 1, VideoDownloadOutcome::refused},
        {"at the cap", answer(200, "video/mp4", mp4), mp4.size(), VideoDownloadOutcome::accepted},
        {"client stopped at the cap", answer(200, "video/mp4", {}, HttpErrorKind::tooLarge), 1000,
         VideoDownloadOutcome::refused},
        {"status 404 with a video body", answer(404, "video/mp4", mp4, HttpErrorKind::httpStatus), 1000,
         VideoDownloadOutcome::refused},
        {"empty 200", answer(200, "video/mp4", {}), 1000, VideoDownloadOutcome::noData},
        {"connection lost", answer(0, QByteArray(), {}, HttpErrorKind::network), 1000, VideoDownloadOutcome::noData},
        {"time-out", answer(0, QByteArray(), {}, HttpErrorKind::timeout), 1000, VideoDownloadOutcome::noData},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const VideoDownloadResult result = media::checkVideoDownload(row.response, row.cap);
        EXPECT_EQ(result.outcome, row.outcome) << qPrintable(result.reason);
        // Accepted data must equal the body byte for byte; the check does not trim or repack it.
        if (result.accepted()) {
            EXPECT_EQ(result.data, row.response.body);
        } else {
            // This holds for noData as well as for refused: a caller gets no bytes it could take
            // for a video, and a reason it can report.
            EXPECT_TRUE(result.data.isEmpty());
            EXPECT_FALSE(result.reason.isEmpty());
        }
    }
}

class VideoDownloadTest : public testing_support::ServicesTest {
protected:
    // Turns the callback interface into a plain return value by waiting until the callback has
    // filled `result`. If the wait gives up, the test is marked failed and a default result comes
    // back, so the empty optional is not read.
    VideoDownloadResult fetch(const QString& url)
    {
        std::optional<VideoDownloadResult> result;
        media::downloadVideo(QUrl(url), [&](const VideoDownloadResult& r) { result = r; });
        EXPECT_TRUE(testing_support::waitUntil([&] { return result.has_value(); }));
        return result.value_or(VideoDownloadResult{});
    }
};

TEST_F(VideoDownloadTest, realDownloadsFromALoopbackServer)
{
    QTemporaryDir dir;
    const QByteArray clip = realClip(dir.path());
    // An ASSERT, because with a clip that did not start with a box the later accepted expectations
    // would fail for a reason unrelated to the download.
    ASSERT_TRUE(media::startsWithIsoMediaBox(clip));

    LoopbackServer server;
    LoopbackServer::Response video;
    video.body = clip;
    video.contentType = "video/mp4";
    server.on("/video.mp4", video);
    // Same bytes and type as the plain answer. Chunked transfer announces no total length, so the
    // cap has to act on what arrives rather than on a header.
    LoopbackServer::Response chunkedVideo = video;
    chunkedVideo.chunked = true;
    server.on("/chunked.mp4", chunkedVideo);
    server.on("/page.mp4", LoopbackServer::Response::text("<html><body>Your link expired</body></html>"));
    // Keeps the real clip as its body, so only the status can be the cause of the refusal.
    LoopbackServer::Response missing = video;
    missing.status = 404;
    server.on("/missing.mp4", missing);

    // Runs under the default cap and so has to come before the setting is changed below.
    VideoDownloadResult ok = fetch(server.url("/video.mp4"));
    EXPECT_EQ(ok.outcome, VideoDownloadOutcome::accepted) << qPrintable(ok.reason);
    EXPECT_EQ(ok.data, clip);
    EXPECT_EQ(ok.httpStatus, 200);

    EXPECT_EQ(fetch(server.url("/page.mp4")).outcome, VideoDownloadOutcome::refused);
    EXPECT_EQ(fetch(server.url("/missing.mp4")).outcome, VideoDownloadOutcome::refused);
    EXPECT_EQ(fetch(QStringLiteral("file:///etc/hostname")).outcome, VideoDownloadOutcome::noData);

    // The cap comes from the settings, whether or not the server states a length.
    EXPECT_EQ(media::videoDownloadMaxBytes(), media::defaultVideoDownloadMaxBytes);
    // One byte less than the clip. The services are not restarted, so the new value has to be
    // picked up by the next call.
    services().settings().set(QString::fromLatin1(media::videoDownloadMaxBytesSetting),
                              QString::number(clip.size() - 1));
    EXPECT_EQ(media::videoDownloadMaxBytes(), clip.size() - 1);
    EXPECT_EQ(fetch(server.url("/video.mp4")).outcome, VideoDownloadOutcome::refused);
    EXPECT_EQ(fetch(server.url("/chunked.mp4")).outcome, VideoDownloadOutcome::refused);
    // The limit is inclusive: a body of exactly the cap's size is still accepted, as in the table
    // above.
    services().settings().set(QString::fromLatin1(media::videoDownloadMaxBytesSetting), QString::number(clip.size()));
    EXPECT_EQ(fetch(server.url("/chunked.mp4")).outcome, VideoDownloadOutcome::accepted);
    // Text that is not a number gives the default cap, not zero, which would refuse every video.
    services().settings().set(QString::fromLatin1(media::videoDownloadMaxBytesSetting), QStringLiteral("lots"));
    EXPECT_EQ(media::videoDownloadMaxBytes(), media::defaultVideoDownloadMaxBytes);
}

} // namespace
