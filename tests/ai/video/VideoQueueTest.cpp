// The batch queue worked through end to end: the pixverse callable and the
// video downloads on a loopback server, time on the virtual clock, the
// videos landing in Documents and the photo library, and every ending
// recording a final status.
#include "ai/video/QueuePersistence.h"
#include "ai/video/VideoQueue.h"

#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include "ClipEncoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

using testing_support::LoopbackServer;

namespace {

// Makes a 24 by 16 picture of one solid colour, encoded as PNG. The ordering test later recognises
// an item's upload by this size and colour, so changing either breaks its checks.
QByteArray png(QColor colour)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Encodes a single green frame to a real MP4 and returns its bytes. The encoder writes to a path,
// so the clip goes through a temporary directory and must be read back before the directory is
// deleted on return. EXPECT is used because the ASSERT macros need a function that returns void.
QByteArray clip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    clips::ClipEncoder encoder;
    EXPECT_TRUE(encoder.open(path, 32, 32, 25, 25));
    QImage frame(32, 32, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    EXPECT_TRUE(encoder.addFrame(frame));
    EXPECT_TRUE(encoder.finish());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Wraps a value in the "result" envelope a callable's JSON answer has. The rows that test a
// malformed envelope build their JSON by hand instead.
LoopbackServer::Response callableResult(const QJsonObject& result)
{
    return LoopbackServer::Response::json(QJsonObject{{"result", result}});
}

// Each test saves its items through start(), then moves the virtual clock by hand and lets real
// loopback traffic catch up with settle() or quiet(). The queue pointer is null until start()
// runs, so status() must not be called before it.
class VideoQueueTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // Callables live under /fn/ and videos under /v/, which is how callableRequests() can tell
        // the two kinds of request apart on one server.
        services().settings().set("callable_base_url", server.url("/fn/"));
        platform::PhotoLibrary::resetShared();
        // Access is granted by default so that a finished video can reach the library; the refusal
        // test overrides this before it starts the queue.
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        QueuePersistence::resetShared();
        LoopbackServer::Response video;
        video.body = clip();
        video.contentType = "video/mp4";
        server.on("/v/ok.mp4", video);
        // An HTML body under an .mp4 path, so the name alone cannot make the download pass as a
        // video.
        server.on("/v/page.mp4", LoopbackServer::Response::text("<html>expired</html>"));
    }
    void TearDown() override
    {
        // The queue goes first, and the tasks still on the clock run out before the shared library
        // and persistence are reset, so no leftover task carries over into the next test.
        queue.reset();
        clock().runAll();
        platform::PhotoLibrary::resetShared();
        QueuePersistence::resetShared();
    }

    // Answers the callable from `replies`, one per request, in order.
    void scriptReplies(QList<LoopbackServer::Response> replies)
    {
        for (const LoopbackServer::Response& reply : replies)
            server.enqueue(reply);
    }
    // A successful answer whose output points back at this server, so the queue's next step
    // downloads the clip registered in SetUp.
    LoopbackServer::Response okReply() { return callableResult({{"response", QJsonObject{{"output", server.url("/v/ok.mp4")}}}}); }

    void start(QList<VideoQueueItem> items)
    {
        // The queue is handed no items directly; it gets them from what was saved. The clock is
        // run out first so that the save is complete before the queue is constructed.
        QueuePersistence::shared().save(items);
        clock().runAll();
        queue = std::make_unique<VideoQueue>();
        // Processing has to be on before the first item is asked for. On return the first pending
        // item is already marked as processing, but its request waits two more seconds of virtual
        // time.
        queue->setIsProcessing(true);
        queue->processNextItem();
    }

    // Lets the network and the tasks due now run until `done` holds.
    bool settle(const std::function<bool()>& done)
    {
        // Replies arrive in real time while the work they trigger waits on the virtual clock, so
        // each poll runs the tasks that are due. The clock itself is not moved: a caller must
        // advance past the start delay first, or the wait cannot succeed.
        return testing_support::waitUntil([&] {
            clock().runPending();
            return done();
        });
    }
    // Gives the network a moment with no time passing; true when nothing new arrived.
    bool quiet(int requests)
    {
        // The condition is never true, so the wait lasts its full limit, and its result is ignored
        // on purpose.
        testing_support::waitUntil([&] { clock().runPending(); return false; }, 100);
        // Compares the total since the server's requests were last cleared, not just those that
        // came in during the wait. After one finished item, quiet(1) means no second request was
        // sent.
        return callableRequests() == requests;
    }
    int callableRequests() const
    {
        int n = 0;
        // The comparison adds 1 for a callable request and 0 for a video download.
        for (const auto& r : server.requests())
            n += r.path.startsWith("/fn/");
        return n;
    }
    ProcessingStatus status(int i) const { return queue->queue().at(i).status; }
    // The name filter keeps queue.json, which is in the same folder, out of the count.
    QStringList videosInDocuments() { return QDir(services().folders().documents()).entryList({"*.mp4"}, QDir::Files); }

    LoopbackServer server;
    std::unique_ptr<VideoQueue> queue;
};

TEST_F(VideoQueueTest, pendingItemsRunInOrderEachTwoSecondsAfterThePrevious)
{
    // Three different colours let the requests be matched to their items afterwards, which proves
    // the order of sending.
    const QList<VideoQueueItem> items = {VideoQueueItem::make(png(Qt::red), "t1"),
                                         VideoQueueItem::make(png(Qt::green), "t2"),
                                         VideoQueueItem::make(png(Qt::blue), "t3")};
    scriptReplies({okReply(), okReply(), okReply()});
    start(items);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Holds before the clock moves: start() marks the first item, and the end of each item
        // marks the next one at once. Only the request is delayed.
        ASSERT_EQ(status(i), ProcessingStatus::processing);
        for (int later = i + 1; later < 3; ++later)
            EXPECT_EQ(status(later), ProcessingStatus::pending);
        // The start is saved before anything runs.
        clock().runPending();
        EXPECT_EQ(QueuePersistence::shared().load().at(i).status, ProcessingStatus::processing);
        // The two steps of 1.99 and 0.01 seconds bracket the two second delay. Just before it ends
        // the total must still be i, the requests of the items already done; for the third item
        // that is 2.
        clock().advance(1.99);
        EXPECT_TRUE(quiet(i));
        clock().advance(0.01);
        ASSERT_TRUE(settle([&] { return status(i) != ProcessingStatus::processing; }));
        EXPECT_EQ(status(i), ProcessingStatus::completed);
        EXPECT_TRUE(queue->queue().at(i).processedDate.has_value());
    }
    EXPECT_FALSE(queue->isProcessing());

    // Each request carries the fixed settings and the item's own picture.
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    int n = 0;
    // The server also lists the video downloads, so other paths are skipped and n counts callable
    // requests alone, serving as the index of the expected colour.
    for (const auto& request : server.requests()) {
        if (request.path != "/fn/create_video_pixverse_replicate")
            continue;
        const QJsonObject data = request.json().toObject().value("data").toObject();
        EXPECT_EQ(data.value("prompt").toString(), "Slow motion");
        EXPECT_EQ(data.value("duration").toInt(), 5);
        EXPECT_EQ(data.value("quality").toString(), "720p");
        EXPECT_EQ(data.value("effect").toString(), "None");
        const QString image = data.value("image").toString();
        ASSERT_TRUE(image.startsWith("data:image/jpg;base64,"));
        QImage sent;
        // The prefix checked above is 22 characters long, so mid(22) leaves just the base64 text.
        // Items are stored as PNG here, yet the upload has to decode as JPEG.
        ASSERT_TRUE(sent.loadFromData(QByteArray::fromBase64(image.mid(22).toLatin1()), "JPEG"));
        EXPECT_EQ(sent.size(), QSize(24, 16));
        const QColor seen = sent.pixelColor(5, 5);
        // JPEG is lossy, so the colour is compared with a tolerance summed over the three
        // channels. A swapped item would still stand out: pure red against pure green differs by
        // 510.
        EXPECT_LT(std::abs(seen.red() - colours[n].red()) + std::abs(seen.green() - colours[n].green()) +
                      std::abs(seen.blue() - colours[n].blue()),
                  40);
        ++n;
    }
    // Without this count the loop above would pass even if no request had matched the path.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(videosInDocuments().size(), 3);
    const QList<platform::PhotoAsset> assets = platform::PhotoLibrary::shared().assets();
    ASSERT_EQ(assets.size(), 3);
    for (const auto& asset : assets)
        EXPECT_EQ(asset.mediaType, "video");
    // The final statuses reached the file.
    clock().runAll();
    for (const VideoQueueItem& stored : QueuePersistence::shared().load())
        EXPECT_EQ(stored.status, ProcessingStatus::completed);
}

TEST_F(VideoQueueTest, everyEndingRecordsAFinalStatus)
{
    // One way for an item to end: the stored picture and the callable's answer go in, the rest is
    // what must be seen afterwards. requestSent is false where the item has to fail before the
    // callable is reached.
    struct Row {
        const char* name;
        QByteArray image;
        LoopbackServer::Response reply;
        bool requestSent;
        ProcessingStatus expected;
        bool videoSaved;
        // What the failed item's row says; empty for a success.
        QString reason;
    };
    // The message inside the error must reach the user's text: "boom" becomes "The video service
    // failed: boom."
    const auto error = LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "boom"}}}}, 500);
    // The rows fail at successive stages: the call itself, an answer with no usable address, the
    // download, and the preparation of the picture. A file: address counts as no video at all, the
    // same as a missing output, while an http address that yields no clip is a download failure.
    // No route is registered for none.mp4.
    const Row rows[] = {
        {"callable error", png(Qt::red), error, true, ProcessingStatus::failed, false,
         "The video service failed: boom."},
        {"no output", png(Qt::red), callableResult({{"response", QJsonObject{}}}), true, ProcessingStatus::failed,
         false, VideoQueue::noVideoInReply},
        {"no response", png(Qt::red), callableResult({{"status", "ok"}}), true, ProcessingStatus::failed, false,
         VideoQueue::noVideoInReply},
        {"result not a dictionary", png(Qt::red), LoopbackServer::Response::json(QJsonObject{{"result", "done"}}), true,
         ProcessingStatus::failed, false, VideoQueue::noVideoInReply},
        {"output not a web address", png(Qt::red),
         callableResult({{"response", QJsonObject{{"output", "file:///etc/passwd"}}}}), true, ProcessingStatus::failed,
         false, VideoQueue::noVideoInReply},
        {"download is an error page", png(Qt::red),
         callableResult({{"response", QJsonObject{{"output", server.url("/v/page.mp4")}}}}), true,
         ProcessingStatus::failed, false, VideoQueue::downloadFailed},
        {"download is missing", png(Qt::red),
         callableResult({{"response", QJsonObject{{"output", server.url("/v/none.mp4")}}}}), true,
         ProcessingStatus::failed, false, VideoQueue::downloadFailed},
        {"image does not decode", QByteArray("not a png"), okReply(), false, ProcessingStatus::failed, false,
         VideoQueue::unpreparedImage},
        {"success", png(Qt::red), okReply(), true, ProcessingStatus::completed, true, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one server and one Documents folder, so requests, the saved queue and the
        // videos are cleared each time. Otherwise the counts of 0 or 1 below would include earlier
        // rows.
        server.clearRequests();
        queue.reset();
        QFile::remove(QDir(services().folders().documents()).filePath("queue.json"));
        for (const QString& video : videosInDocuments())
            QFile::remove(QDir(services().folders().documents()).filePath(video));
        // Registering the same path again puts this row's answer in place of the previous one.
        server.on("/fn/create_video_pixverse_replicate", row.reply);
        start({VideoQueueItem::make(row.image, QByteArray())});
        clock().advance(2.0);
        ASSERT_TRUE(settle([&] { return status(0) != ProcessingStatus::processing; }));
        EXPECT_EQ(status(0), row.expected);
        EXPECT_EQ(queue->queue().at(0).failureReason, row.reason);
        EXPECT_TRUE(queue->queue().at(0).processedDate.has_value());
        EXPECT_EQ(callableRequests(), row.requestSent ? 1 : 0);
        EXPECT_EQ(videosInDocuments().size(), row.videoSaved ? 1 : 0);
        EXPECT_FALSE(queue->isProcessing());
    }
}

TEST_F(VideoQueueTest, refusedLibraryAccessFailsTheItem)
{
    // The library is the last step: the clip is already written to Documents when access is
    // refused, so the item fails but its file remains.
    platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::denied);
    server.on("/fn/create_video_pixverse_replicate", okReply());
    start({VideoQueueItem::make(png(Qt::red), QByteArray())});
    clock().advance(2.0);
    ASSERT_TRUE(settle([&] { return status(0) != ProcessingStatus::processing; }));
    EXPECT_EQ(status(0), ProcessingStatus::failed);
    EXPECT_EQ(queue->queue().at(0).failureReason, VideoQueue::libraryRefused);
    EXPECT_EQ(videosInDocuments().size(), 1) << "the file in Documents stays";
}

TEST_F(VideoQueueTest, cancelDuringTheDelayLetsTheStartedJobFinishOnly)
{
    server.on("/fn/create_video_pixverse_replicate", okReply());
    start({VideoQueueItem::make(png(Qt::red), {}), VideoQueueItem::make(png(Qt::green), {})});
    clock().advance(1.0);
    // Processing is turned off halfway through the delay. The item already marked as started still
    // sends its request when the second second has passed; switching off only keeps the queue from
    // taking another.
    queue->setIsProcessing(false);
    clock().advance(1.0);
    ASSERT_TRUE(settle([&] { return status(0) != ProcessingStatus::processing; }));
    EXPECT_EQ(status(0), ProcessingStatus::completed);
    // Ten seconds is far beyond the two second delay, so a second item wrongly started would have
    // sent its request by now.
    clock().advance(10.0);
    EXPECT_TRUE(quiet(1));
    EXPECT_EQ(status(1), ProcessingStatus::pending);
}

TEST_F(VideoQueueTest, theDelayedStartFindsItsItemById)
{
    server.on("/fn/create_video_pixverse_replicate", okReply());
    // The items are kept in variables because setQueue() below must be given the same second item,
    // with the same id, that was saved.
    const VideoQueueItem first = VideoQueueItem::make(png(Qt::red), {});
    const VideoQueueItem second = VideoQueueItem::make(png(Qt::green), {});
    start({first, second});
    clock().advance(1.0);
    // The started item is removed while it waits: nothing is sent for it, and
    // the next one starts in its own time.
    queue->setQueue({second});
    // The removed item's delay ends here, two seconds after the start. Its id is no longer found,
    // so the queue takes the second item, which only now begins a delay of its own.
    clock().advance(1.0);
    ASSERT_EQ(queue->queue().size(), 1);
    EXPECT_EQ(queue->queue().at(0).status, ProcessingStatus::processing);
    EXPECT_TRUE(quiet(0));
    clock().advance(2.0);
    ASSERT_TRUE(settle([&] { return status(0) != ProcessingStatus::processing; }));
    EXPECT_EQ(status(0), ProcessingStatus::completed);
    ASSERT_EQ(callableRequests(), 1);
}

TEST_F(VideoQueueTest, removingTheRunningItemLetsItsJobFinishAndTheQueueMoveOn)
{
    // The first answer is held back until released, so the item is removed while its job runs.
    LoopbackServer::Response held = okReply();
    // The delay is far longer than the test should take; releaseStalled() is what lets the answer
    // go.
    held.delayMs = 60000;
    server.enqueue(held);
    server.enqueue(okReply());
    const VideoQueueItem first = VideoQueueItem::make(png(Qt::red), {});
    const VideoQueueItem second = VideoQueueItem::make(png(Qt::green), {});
    start({first, second});
    clock().advance(2.0);
    // Waiting for the request to arrive makes sure the job is truly running. Removing the item
    // earlier would repeat the case of the previous test, where nothing is sent.
    ASSERT_TRUE(settle([&] { return callableRequests() == 1; }));
    queue->setQueue({second});
    server.releaseStalled();
    // The removed item's video is still saved; the next item starts 2 s later.
    ASSERT_TRUE(settle([&] { return videosInDocuments().size() == 1 && status(0) == ProcessingStatus::processing; }));
    EXPECT_EQ(queue->queue().size(), 1);
    clock().advance(2.0);
    ASSERT_TRUE(settle([&] { return status(0) != ProcessingStatus::processing; }));
    EXPECT_EQ(status(0), ProcessingStatus::completed);
    // The removed item's request counts too, since it went out before the removal.
    EXPECT_EQ(callableRequests(), 2);
    EXPECT_FALSE(queue->isProcessing());
}

TEST_F(VideoQueueTest, anItemLeftProcessingByAnEarlierRunIsFailedAndDoesNotBlock)
{
    VideoQueueItem stale = VideoQueueItem::make(png(Qt::red), {});
    // Saved as processing, the item looks like one whose run ended before it could record a
    // result. No job exists for it any more.
    stale.status = ProcessingStatus::processing;
    VideoQueueItem done = VideoQueueItem::make(png(Qt::red), {});
    done.status = ProcessingStatus::completed;
    server.on("/fn/create_video_pixverse_replicate", okReply());
    start({stale, done, VideoQueueItem::make(png(Qt::blue), {})});
    // Checked with no clock step after start(): the stale item is failed at once, the completed
    // one is left alone and the pending one behind them is started.
    EXPECT_EQ(status(0), ProcessingStatus::failed);
    EXPECT_EQ(queue->queue().at(0).failureReason, VideoQueue::interrupted);
    EXPECT_TRUE(queue->queue().at(0).processedDate.has_value());
    EXPECT_EQ(status(1), ProcessingStatus::completed);
    EXPECT_EQ(status(2), ProcessingStatus::processing);
    clock().advance(2.0);
    ASSERT_TRUE(settle([&] { return status(2) != ProcessingStatus::processing; }));
    EXPECT_EQ(status(2), ProcessingStatus::completed);
}

TEST_F(VideoQueueTest, aFailedItemRetriedRunsAgainAndOnlyAFailedOneCanBe)
{
    const auto error = LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "UNAVAILABLE"}, {"message", "the model is busy"}}}}, 503);
    // The first request gets the error and the retry gets the video.
    scriptReplies({error, okReply()});
    VideoQueueItem done = VideoQueueItem::make(png(Qt::green), {});
    done.status = ProcessingStatus::completed;
    start({VideoQueueItem::make(png(Qt::red), {}), done});
    clock().advance(2.0);
    ASSERT_TRUE(settle([&] { return status(0) != ProcessingStatus::processing; }));
    ASSERT_EQ(status(0), ProcessingStatus::failed);
    EXPECT_EQ(queue->queue().at(0).failureReason, "The video service failed: the model is busy.");
    ASSERT_FALSE(queue->isProcessing());
    // The reason is in the file too, for the next opening of the queue.
    clock().runAll();
    EXPECT_EQ(QueuePersistence::shared().load().at(0).failureReason, queue->queue().at(0).failureReason);

    // Retrying a completed item must change nothing, not even switch processing back on.
    queue->retryItem(done.id);
    EXPECT_EQ(status(1), ProcessingStatus::completed) << "a finished item stays as it is";
    EXPECT_FALSE(queue->isProcessing());

    // By now the queue has stopped, so a retry has to turn processing on itself. It also clears
    // the old reason and marks the item at once, and the new attempt waits the same two seconds as
    // a first one.
    queue->retryItem(queue->queue().at(0).id);
    EXPECT_TRUE(queue->isProcessing());
    EXPECT_EQ(status(0), ProcessingStatus::processing);
    EXPECT_TRUE(queue->queue().at(0).failureReason.isEmpty());
    clock().advance(2.0);
    ASSERT_TRUE(settle([&] { return status(0) != ProcessingStatus::processing; }));
    EXPECT_EQ(status(0), ProcessingStatus::completed);
    EXPECT_TRUE(queue->queue().at(0).failureReason.isEmpty());
    // One request for the failed attempt and one for the retry; the ignored retry of the completed
    // item sent none.
    EXPECT_EQ(callableRequests(), 2);
    EXPECT_FALSE(queue->isProcessing());
}

TEST_F(VideoQueueTest, nothingPendingTurnsProcessingOff)
{
    VideoQueueItem done = VideoQueueItem::make(png(Qt::red), {});
    done.status = ProcessingStatus::completed;
    VideoQueueItem failed = VideoQueueItem::make(png(Qt::red), {});
    failed.status = ProcessingStatus::failed;
    // start() switches processing on, but neither item is pending, so the queue must switch it off
    // again by itself. The failed item is not picked up either: it runs again only through
    // retryItem().
    start({done, failed});
    EXPECT_FALSE(queue->isProcessing());
    clock().runAll();
    EXPECT_TRUE(quiet(0));
}

} // namespace
