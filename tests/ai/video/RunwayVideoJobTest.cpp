// Runway jobs against a loopback callable server on the virtual clock:
// requests, 5-second polls, each ending as the screen sees it, the stored
// keys, and the finished video in Documents, the library and a project,
// also when the screen has closed.
#include "ai/video/RunwayVideoJob.h"

#include "app/KestruneManager.h"
#include "model/SessionManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "storage/DocumentManager.h"
#include "storage/PDLEntry.h"
#include "storage/PDLMetadata.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include "ClipEncoder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

using testing_support::LoopbackServer;

namespace {

// Encodes a single 48 by 32 frame into a real MP4 and returns its bytes, which the server then
// hands out as the finished video. The bytes are read before returning because the temporary
// folder is deleted with dir. The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value.
QByteArray clip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    clips::ClipEncoder encoder;
    EXPECT_TRUE(encoder.open(path, 48, 32, 25, 25));
    QImage frame(48, 32, QImage::Format_RGB32);
    frame.fill(Qt::darkYellow);
    EXPECT_TRUE(encoder.addFrame(frame));
    EXPECT_TRUE(encoder.finish());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Wraps a value in the envelope of a callable function's reply, under "result".
LoopbackServer::Response result(const QJsonObject& value)
{
    return LoopbackServer::Response::json(QJsonObject{{"result", value}});
}
// Builds a poll reply, with extra members beside the status: "SUCCEEDED" with an output list
// becomes {"result":{"response":{"output":[...],"status":"SUCCEEDED"}}}.
LoopbackServer::Response status(const char* text, QJsonObject more = {})
{
    more.insert("status", text);
    return result({{"response", more}});
}

// Stands in for the screen and records the delegate calls in order, with an alert noted as "title:
// message", so a test can compare a whole ending with one list of strings.
class Screen : public QObject, public RunwayVideoJobDelegate {
public:
    QStringList calls;
    void cancelRenderingOnMain() override { calls << "cancel"; }
    // Resets the stored job as well as noting the call. With a live screen, stored keys that read
    // "NONE" and "" can therefore come from here; the tests that close the screen first show what
    // the job clears by itself.
    void endRendering() override
    {
        calls << "end";
        // What the screen does at the end of a job.
        platform::UserDefaults& defaults = platform::UserDefaults::shared();
        defaults.setString(RunwayVideoJob::generationStatusKey, "NONE");
        defaults.setString(RunwayVideoJob::generationIdKey, "");
        defaults.setString(RunwayVideoJob::imageIdKey, "");
    }
    void playVideo() override { calls << "play"; }
    void presentAlert(const QString& title, const QString& message) override { calls << title + ": " + message; }
};

class RunwayVideoJobTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // Requests go to this base address plus the function name, so creating a job arrives at
        // /fn/create_video_runway.
        services().settings().set("callable_base_url", server.url("/fn/"));
        // Comes before the photo permission and the document manager are set up, since a reset
        // would throw that setup away.
        resetSingletons();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        DocumentManager::shared().initDocumentManager();
        LoopbackServer::Response video;
        video.body = clip();
        video.contentType = "video/mp4";
        server.on("/v/done.mp4", video);
        // A web page under a video's name, for the case where the download succeeds but what
        // arrives is not a video.
        server.on("/v/page.mp4", LoopbackServer::Response::text("<html>gone</html>"));
        // The usual answer to a create request; tests that need another one register it again on
        // the same path.
        server.on("/fn/create_video_runway", result({{"response", QJsonObject{{"id", "task-7"}}}}));
        screen = std::make_unique<Screen>();
        job = RunwayVideoJob::make();
        job->prompt = "waves rolling in";
        job->setDelegate(screen.get(), screen.get());
    }
    // Releases the job and then runs what is still waiting on the clock, so that leftover work
    // meets this test's singletons and not fresh ones.
    void TearDown() override
    {
        job.reset();
        clock().runAll();
        resetSingletons();
    }
    static void resetSingletons()
    {
        KestruneManager::resetShared();
        DocumentManager::resetShared();
        SessionManager::resetShared();
        platform::PhotoLibrary::resetShared();
    }

    // Waits for network replies, which take real time, while running work that is due on the
    // virtual clock. It does not move virtual time forward, so a poll that is 5 s away stays away.
    // The result is false if the wait runs out.
    bool settle(const std::function<bool()>& done)
    {
        return testing_support::waitUntil([&] {
            clock().runPending();
            return done();
        });
    }
    // The condition never holds, so this waits out its full limit. Tests use it to give an
    // unwanted request or call the chance to appear before they check that none did.
    void idle() { testing_support::waitUntil([&] { clock().runPending(); return false; }, 100); }
    QList<LoopbackServer::Request> requests(const QString& path) const
    {
        QList<LoopbackServer::Request> found;
        for (const auto& r : server.requests())
            if (r.path == path)
                found << r;
        return found;
    }
    int polls() const { return requests("/fn/get_video_runway").size(); }
    QStringList videosInDocuments() { return QDir(services().folders().documents()).entryList({"*.mp4"}, QDir::Files); }
    // The fallback text tells a key that was never stored from one that was stored as an empty
    // string.
    QString stored(const char* key) { return platform::UserDefaults::shared().stringValue(key, "<absent>"); }

    // Wider than tall unless told otherwise, so a plain image() asks for the landscape ratio.
    QImage image(int w = 64, int h = 40)
    {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(Qt::cyan);
        return i;
    }

    // Members are destroyed in reverse order, so the job goes before the screen it reports to, and
    // the server goes last.
    LoopbackServer server;
    std::unique_ptr<Screen> screen;
    std::shared_ptr<RunwayVideoJob> job;
};

TEST_F(RunwayVideoJobTest, createRequestFollowsTheImage)
{
    struct Row {
        QSize size;
        const char* ratio;
    };
    // A portrait image asks for 768:1280 and a landscape one for 1280:768; a square image counts
    // as landscape.
    for (const Row& row : {Row{{40, 64}, "768:1280"}, Row{{64, 40}, "1280:768"}, Row{{50, 50}, "1280:768"}}) {
        const QJsonObject request = RunwayVideoJob::createRequest(image(row.size.width(), row.size.height()), "", 10);
        EXPECT_EQ(request.value("ratio").toString(), row.ratio);
        EXPECT_EQ(request.value("pomptText").toString(), "");
        // Reading a missing member as text also gives "", so the presence of the key is checked
        // separately: an empty prompt is still sent.
        EXPECT_TRUE(request.contains("pomptText"));
        EXPECT_EQ(request.value("duration").toInt(), 10);
        const QString data = request.value("promptImage").toString();
        ASSERT_TRUE(data.startsWith("data:image/jpg;base64,"));
        QImage sent;
        // The prefix "data:image/jpg;base64," is 22 characters long, so what follows it is the
        // Base64 of the JPEG.
        ASSERT_TRUE(sent.loadFromData(QByteArray::fromBase64(data.mid(22).toLatin1()), "JPEG"));
        // The image is sent at its own size; only the ratio member follows the two fixed formats.
        EXPECT_EQ(sent.size(), row.size);
    }
    // A null image cannot be encoded, and the word "error" takes the place of the Base64 data. The
    // request is still built.
    EXPECT_EQ(RunwayVideoJob::createRequest(QImage(), "p", 10).value("promptImage").toString(),
              "data:image/jpg;base64,error");
}

TEST_F(RunwayVideoJobTest, pollsEveryFiveSecondsUntilTheVideoIsStored)
{
    // These replies answer the polls in turn, since the poll path has no fixed answer in this
    // test: pending, then running, then finished with the address of the video.
    server.enqueue(status("PENDING"));
    server.enqueue(status("RUNNING"));
    server.enqueue(status("SUCCEEDED", {{"output", QJsonArray{server.url("/v/done.mp4")}}}));
    job->createVideoRunway(image(40, 64));
    // The clock has not been moved yet, so the first poll follows the create reply without a 5 s
    // wait.
    ASSERT_TRUE(settle([&] { return polls() == 1; }));
    EXPECT_EQ(requests("/fn/create_video_runway").at(0).json()["data"]["ratio"].toString(), "768:1280");
    EXPECT_EQ(requests("/fn/get_video_runway").at(0).json()["data"].toObject(), (QJsonObject{{"taskId", "task-7"}}));
    EXPECT_EQ(job->generationId, "task-7");
    // The id is stored as well as held in the job, where it outlasts the job object.
    EXPECT_EQ(stored(RunwayVideoJob::generationIdKey), "task-7");

    // For polls 2 and 3 the clock first moves 4.99 s, when nothing may be sent, and then the last
    // 0.01 s, which makes 5 s and releases the poll.
    for (int poll = 2; poll <= 3; ++poll) {
        idle();
        EXPECT_EQ(polls(), poll - 1);
        clock().advance(4.99);
        idle();
        EXPECT_EQ(polls(), poll - 1) << "not before 5 s";
        // The second poll waits on the clock, so the answer to the first has
        // been handled; once it goes out, its own answer may land at any moment.
        if (poll == 2) {
            EXPECT_EQ(stored(RunwayVideoJob::generationStatusKey), "PENDING");
        }
        clock().advance(0.01);
        ASSERT_TRUE(settle([&] { return polls() == poll; }));
    }
    ASSERT_TRUE(settle([&] { return screen->calls.contains("end"); }));
    // The video is played before the rendering is ended, and no alert or cancel is reported.
    EXPECT_EQ(screen->calls, (QStringList{"play", "end"}));
    ASSERT_TRUE(job->videoURL);
    EXPECT_EQ(videosInDocuments(), QStringList{job->videoURL->fileName()});
    // Finishes the work still waiting on the clock before the photo library and the projects are
    // examined.
    clock().runAll();
    const QList<platform::PhotoAsset> assets = platform::PhotoLibrary::shared().assets();
    ASSERT_EQ(assets.size(), 1);
    EXPECT_EQ(assets[0].mediaType, "video");
    const auto projects = DocumentManager::shared().getSortedObjects();
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects[0]->metadata->prompt, "waves rolling in");
    // The project refers to the video by file name, and it must be the same file that was stored
    // in Documents.
    EXPECT_EQ(projects[0]->metadata->videoFilename, job->videoURL->fileName());
    EXPECT_EQ(stored(RunwayVideoJob::generationStatusKey), "NONE");
    EXPECT_EQ(stored(RunwayVideoJob::generationIdKey), "");
    // A minute would have room for twelve more polls, so a count that stays at 3 shows that
    // success ended the polling.
    clock().advance(60);
    idle();
    EXPECT_EQ(polls(), 3);
}

TEST_F(RunwayVideoJobTest, eachEndingAsTheScreenSeesIt)
{
    // The error body of a callable function, sent with HTTP status 500.
    const auto serverError = LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "boom"}}}}, 500);
    struct Row {
        const char* name;
        LoopbackServer::Response create;
        LoopbackServer::Response poll;
        QStringList calls;
    };
    const QString pollError = "Error: Unable to getRenderedVideoRunway. Server error.";
    // The expected calls differ by kind of ending. Failed requests and unusable poll replies
    // cancel and show an alert; a missing id, a FAILED status and an empty output cancel silently;
    // a download that is not a video ends the rendering without playing anything. Where creation
    // fails, the poll reply is only a filler.
    const Row rows[] = {
        {"create fails", serverError, status("PENDING"), {"cancel", "Error: Unable to start video process."}},
        {"create without an id", result({{"response", QJsonObject{}}}), status("PENDING"), {"cancel"}},
        {"poll fails", result({{"response", QJsonObject{{"id", "t"}}}}), serverError, {"cancel", pollError}},
        {"poll without a status", result({{"response", QJsonObject{{"id", "t"}}}}), result({{"response", QJsonObject{}}}),
         {"cancel", pollError}},
        {"poll not a dictionary", result({{"response", QJsonObject{{"id", "t"}}}}),
         LoopbackServer::Response::json(QJsonObject{{"result", 3}}), {"cancel", pollError}},
        {"failed", result({{"response", QJsonObject{{"id", "t"}}}}), status("FAILED"), {"cancel"}},
        {"succeeded without output", result({{"response", QJsonObject{{"id", "t"}}}}),
         status("SUCCEEDED", {{"output", QJsonArray{}}}), {"cancel"}},
        {"download is an error page", result({{"response", QJsonObject{{"id", "t"}}}}),
         status("SUCCEEDED", {{"output", QJsonArray{server.url("/v/page.mp4")}}}), {"end"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.on("/fn/create_video_runway", row.create);
        server.on("/fn/get_video_runway", row.poll);
        screen->calls.clear();
        // A new job for each row, because an ending leaves createCancelled set on the old one.
        job = RunwayVideoJob::make();
        job->setDelegate(screen.get(), screen.get());
        job->createVideoRunway(image());
        // Waits until enough calls have come in; the idle after it lets a surplus call arrive, so
        // that the exact comparison can catch it.
        ASSERT_TRUE(settle([&] { return screen->calls.size() >= row.calls.size(); }));
        idle();
        EXPECT_EQ(screen->calls, row.calls);
        // The flag is set after every ending in the table, including the one that reports "end"
        // and not "cancel".
        EXPECT_TRUE(job->createCancelled);
        const int sent = server.requestCount();
        clock().advance(30);
        idle();
        EXPECT_EQ(server.requestCount(), sent) << "no poll after the ending";
    }
    // Checked once after the loop, so it covers the rows together: none of them may leave a video
    // or a project behind, not even the downloaded page.
    EXPECT_TRUE(videosInDocuments().isEmpty());
    EXPECT_TRUE(DocumentManager::shared().getSortedObjects().isEmpty());
}

TEST_F(RunwayVideoJobTest, cancelDuringTheWaitStopsPolling)
{
    server.on("/fn/get_video_runway", status("RUNNING"));
    job->createVideoRunway(image());
    ASSERT_TRUE(settle([&] { return polls() == 1; }));
    // Lets the RUNNING reply be handled, so that the job is in its 5 s wait when it is cancelled.
    idle();
    clock().advance(2.5);
    // Set 2.5 s into the wait. The flag alone must be enough to stop the next poll, with no other
    // call to the job.
    job->createCancelled = true;
    clock().advance(60);
    idle();
    EXPECT_EQ(polls(), 1);
}

TEST_F(RunwayVideoJobTest, aReplyAfterTheCancelReachesNoScreenStoresNothingAndFilesNothing)
{
    const auto serverError = LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "boom"}}}}, 500);
    struct Row {
        const char* name;
        LoopbackServer::Response poll;
    };
    const Row rows[] = {
        {"still running", status("RUNNING")},
        {"failed", status("FAILED")},
        {"poll fails", serverError},
        {"succeeded", status("SUCCEEDED", {{"output", QJsonArray{server.url("/v/done.mp4")}}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The server keeps its requests from row to row, and polls() counts them, so they are
        // cleared to make the count start at zero.
        server.clearRequests();
        LoopbackServer::Response late = row.poll;
        // Holds the reply back for 300 ms, which leaves time to cancel after the poll has reached
        // the server but before it is answered.
        late.delayMs = 300;
        server.on("/fn/create_video_runway", result({{"response", QJsonObject{{"id", "task-7"}}}}));
        server.on("/fn/get_video_runway", late);
        screen->calls.clear();
        job = RunwayVideoJob::make();
        job->setDelegate(screen.get(), screen.get());
        job->createVideoRunway(image());
        ASSERT_TRUE(settle([&] { return polls() == 1; }));
        // The screen's cancel: the job is flagged and the stored job cleared.
        job->createCancelled = true;
        // Puts the stored keys at "NONE" and "". The recorded calls are then cleared, so whatever
        // is seen later was caused by the late reply.
        screen->endRendering();
        screen->calls.clear();

        // Waits 800 ms of real time, well past the 300 ms delay, so the reply has arrived before
        // anything is checked.
        testing_support::waitUntil([&] {
            clock().runPending();
            return false;
        }, 800);
        clock().advance(30);
        idle();
        EXPECT_EQ(screen->calls, QStringList());
        EXPECT_EQ(stored(RunwayVideoJob::generationStatusKey), "NONE");
        EXPECT_EQ(stored(RunwayVideoJob::generationIdKey), "");
        EXPECT_EQ(polls(), 1);
        // Even a reply that announces success must not start the download once the job is
        // cancelled.
        EXPECT_TRUE(requests("/v/done.mp4").isEmpty());
    }
    EXPECT_TRUE(videosInDocuments().isEmpty());
    EXPECT_TRUE(DocumentManager::shared().getSortedObjects().isEmpty());
}

TEST_F(RunwayVideoJobTest, aFailingJobWhoseScreenClosedClearsTheStoredJob)
{
    const auto serverError = LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "boom"}}}}, 500);
    const auto created = result({{"response", QJsonObject{{"id", "task-8"}}}});
    struct Row {
        const char* name;
        LoopbackServer::Response create;
        LoopbackServer::Response poll;
    };
    // The failures of a job with no screen left to tell. They cover the create request, the poll
    // request and replies that arrive but cannot be used.
    const Row rows[] = {
        {"create fails", serverError, status("PENDING")},
        {"create without an id", result({{"response", QJsonObject{}}}), status("PENDING")},
        {"poll fails", created, serverError},
        {"poll without a status", created, result({{"response", QJsonObject{}}})},
        {"failed", created, status("FAILED")},
        {"succeeded without output", created, status("SUCCEEDED", {{"output", QJsonArray{}}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.on("/fn/create_video_runway", row.create);
        server.on("/fn/get_video_runway", row.poll);
        // Stored as a running job beforehand, so the cleared values at the end cannot simply be
        // left over from the row before.
        platform::UserDefaults::shared().setString(RunwayVideoJob::generationStatusKey, "RUNNING");
        platform::UserDefaults::shared().setString(RunwayVideoJob::generationIdKey, "task-8");

        auto closing = std::make_unique<Screen>();
        std::shared_ptr<RunwayVideoJob> orphan = RunwayVideoJob::make();
        orphan->setDelegate(closing.get(), closing.get());
        orphan->createVideoRunway(image());
        // The weak pointer watches the job without keeping it alive, so it expires when the job's
        // own outstanding work lets go of it.
        std::weak_ptr<RunwayVideoJob> alive = orphan;
        orphan.reset();
        closing.reset();  // the screen closes while the job runs

        ASSERT_TRUE(settle([&] { return alive.expired(); }));
        clock().runAll();
        // The screen was destroyed before the failure arrived, so its endRendering cannot have
        // written this; the job has to clear the keys itself.
        EXPECT_EQ(stored(RunwayVideoJob::generationStatusKey), "NONE");
        EXPECT_EQ(stored(RunwayVideoJob::generationIdKey), "");
    }
}

TEST_F(RunwayVideoJobTest, aJobOutlivesItsScreenAndAutosaveDecidesTheProject)
{
    for (bool autosave : {true, false}) {
        SCOPED_TRACE(autosave);
        resetSingletons();
        // The second pass counts files and assets afresh, so what the first pass stored is
        // removed, and Documents is created again before the document manager starts.
        QDir(services().folders().photoLibrary()).removeRecursively();
        QDir(services().folders().documents()).removeRecursively();
        QDir().mkpath(services().folders().documents());
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        DocumentManager::shared().initDocumentManager();
        // Set after the reset, which would otherwise replace the session manager that holds it.
        SessionManager::shared().defaultAutosaveProject = autosave;
        server.on("/fn/get_video_runway", status("SUCCEEDED", {{"output", QJsonArray{server.url("/v/done.mp4")}}}));
        platform::UserDefaults::shared().setString(RunwayVideoJob::generationStatusKey, "RUNNING");

        auto closing = std::make_unique<Screen>();
        std::shared_ptr<RunwayVideoJob> orphan = RunwayVideoJob::make();
        orphan->prompt = "night market";
        orphan->setDelegate(closing.get(), closing.get());
        orphan->createVideoRunway(image());
        std::weak_ptr<RunwayVideoJob> alive = orphan;
        orphan.reset();
        closing.reset();  // the screen closes while the job runs
        ASSERT_FALSE(alive.expired()) << "outstanding requests keep the job";

        ASSERT_TRUE(settle([&] { return alive.expired(); }));
        clock().runAll();
        // The video goes to the photo library whether or not autosave is on; the setting decides
        // only whether a project is made.
        EXPECT_EQ(platform::PhotoLibrary::shared().assets().size(), 1);
        const auto projects = DocumentManager::shared().getSortedObjects();
        EXPECT_EQ(projects.size(), autosave ? 1 : 0);
        if (autosave && !projects.isEmpty()) {
            EXPECT_EQ(projects[0]->metadata->prompt, "night market");
        }
        // The seeded "RUNNING" is cleared on success too, again without a screen to do it.
        EXPECT_EQ(stored(RunwayVideoJob::generationStatusKey), "NONE");
        // The file in Documents is kept in both passes, even when no project refers to it.
        EXPECT_EQ(videosInDocuments().size(), 1);
    }
}

} // namespace
