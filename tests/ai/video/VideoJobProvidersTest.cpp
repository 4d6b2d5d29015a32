// The provider jobs of the video model, each driven by a table of scripted
// replies: the requests sent, the polls 2.0 s apart, the stored keys, the
// published fields at the end and what a finished job files.
#include "VideoJobFixture.h"

#include <QSet>
#include <QUuid>

using namespace video_test;

namespace {

// Plays scripted server replies, mostly in tables, to the provider jobs and compares how the jobs
// end. A row clears the last one's traces with fresh(), queues its replies, starts or resumes a
// job and lets runJob step the virtual clock; then the requests seen, the stored keys and the
// filed video are checked, largely through expectEnding. pika() and pixverseStatus() build the two
// shapes of status reply, and the veo3 rows reuse the first. The rows share one server, one set of
// defaults and the shared ModelManager, so the order of reset, script and start matters.
QJsonObject pika(const QString& status, const QJsonObject& extra = {})
{
    QJsonObject response = extra;
    response.insert("status", status);
    return QJsonObject{{"response", response}};
}

// Nests the status one level deeper than pika(), giving {"response":{"Resp":{"status":5}}}. The
// status is a QJsonValue so that a row can also send it as the wrong type, such as the text "5".
QJsonObject pixverseStatus(const QJsonValue& status, const QJsonObject& extra = {})
{
    QJsonObject resp = extra;
    resp.insert("status", status);
    return QJsonObject{{"response", QJsonObject{{"Resp", resp}}}};
}

// What a job ends with.
struct Ending {
    bool complete = false;
    // Empty together with complete false is a third ending: the job stops without a video and
    // without an error, as in the pika row whose id is 17.
    QString errorMessage;  // empty: no failure
    // Expected value of createCancelled, which the pixverse tests compare themselves; expectEnding
    // does not read it.
    bool cancelFlag = false;
};

class VideoJobProvidersTest : public VideoJobTest {
protected:
    // Checks the traces of exactly one job, so it must follow fresh() and that job's end: a second
    // job in between would double the counts. A failed ASSERT returns from this helper alone, and
    // the caller then goes on with its next check.
    void expectEnding(const Ending& ending, const char* row)
    {
        SCOPED_TRACE(row);
        EXPECT_FALSE(manager().isLoading());
        EXPECT_EQ(manager().isComplete(), ending.complete);
        EXPECT_EQ(manager().isError(), !ending.errorMessage.isEmpty());
        EXPECT_EQ(manager().errorMessage(), ending.errorMessage);
        if (ending.complete) {
            // One Documents file, named by a new UUID, which the model publishes.
            const QStringList videos = documentsVideos();
            ASSERT_EQ(videos.size(), 1);
            EXPECT_FALSE(QUuid::fromString(videos.first().chopped(4)).isNull());
            // Holds for an upper-case name with a lower-case extension: 3F2A.mp4 comes back
            // unchanged, whereas 3f2a.mp4 would turn into 3F2A.mp4 and differ.
            EXPECT_EQ(videos.first(), videos.first().toUpper().replace(".MP4", ".mp4"));
            EXPECT_EQ(manager().videoURL().toLocalFile(), QDir(services().folders().documents()).filePath(videos.first()));
            QFile file(manager().videoURL().toLocalFile());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), clipBytes());
            EXPECT_EQ(libraryVideos(), 1);
            EXPECT_EQ(notifications, 1);
            ASSERT_EQ(projects->projects.size(), 1);
            EXPECT_EQ(projects->projects.first().videoFileName, videos.first());
            // 64 by 48 is the clip's frame size while the default source picture is 320 by 240, so
            // the project's image has to come from the video.
            EXPECT_EQ(projects->projects.first().image.size(), QSize(64, 48));
            EXPECT_EQ(stored(ModelManager::statusKey), QString());
            EXPECT_EQ(stored(ModelManager::generationIdKey), QString());
            EXPECT_TRUE(defaults().isPresent(ModelManager::imageIdKey));
        } else {
            // A job that failed is forgotten: the next launch does not resume it.
            EXPECT_EQ(stored(ModelManager::statusKey), QString());
            EXPECT_EQ(stored(ModelManager::generationIdKey), QString());
            EXPECT_TRUE(documentsVideos().isEmpty());
            EXPECT_EQ(libraryVideos(), 0);
            EXPECT_EQ(notifications, 0);
            EXPECT_TRUE(projects->projects.isEmpty());
        }
    }

    int libraryVideos() { return QDir(services().folders().photoLibrary()).entryList({"*.mp4"}, QDir::Files).size(); }

    // Makes the one fixture object usable for another row. The order matters: TearDown drops the
    // old model before the clock runs its leftovers, requests are cleared after that so late ones
    // go too, and SetUp comes last because it installs the recorder and attaches the observer that
    // counts notifications. The script is not emptied, so a row must use up the replies it queues,
    // or a spare one would answer the next row.
    void fresh()
    {
        TearDown();
        // What the last job left on the clock (request time-outs) runs now.
        clock().runAll();
        server.clearRequests();
        QDir(services().folders().documents()).removeRecursively();
        QDir(services().folders().photoLibrary()).removeRecursively();
        // Removed, not set to an empty string: FreshPixverseJobs tells an absent key from an empty
        // one.
        defaults().remove(ModelManager::statusKey);
        defaults().remove(ModelManager::generationIdKey);
        defaults().remove(ModelManager::promptKey);
        // Replaced before SetUp, which hands whatever projects points to then to
        // VideoProjectCreator.
        projects = std::make_shared<RecordingProjects>();
        analytics->events.clear();
        notifications = 0;
        SetUp();
    }

    QImage source(int width = 320, int height = 240)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
};

TEST_F(VideoJobProvidersTest, PikaJobs)
{
    const QString url = videoUrl();
    // The error page comes a moment late, so the poll that the finished job
    // still schedules is always seen before the download ends it.
    LoopbackServer::Response latePage = LoopbackServer::Response::text("<html>not here</html>");
    latePage.delayMs = 300;
    server.on("/files/late-page.mp4", latePage);
    const QString page = server.url("/files/late-page.mp4");
    struct Row {
        const char* name;
        QList<LoopbackServer::Response> create;
        QList<LoopbackServer::Response> polls;
        int pollsSent;
        // One entry for each wait that runJob sees and a last one after the end. The first poll
        // goes out without a wait, so three polls give queued, started, finished and then the
        // cleared key.
        QStringList storedStatuses;  // after each poll reply
        Ending ending;
    };
    const QJsonObject created{{"response", QJsonObject{{"video_id", "pk-1"}}}};
    // Values of the wrong JSON type are not converted: a url inside a list, a status of 3 and an
    // id of 17 each end the job. The 5000-letter status does not end it; the stored word stays
    // queued and polling goes on to the finished reply.
    const Row rows[] = {
        {"queued, started, finished",
         {result(created)},
         {result(pika("queued")), result(pika("started")), result(pika("finished", {{"url", url}}))},
         3, {"queued", "started", "finished", ""}, {true, {}}},
        {"failed", {result(created)}, {result(pika("queued")), result(pika("failed"))}, 2, {"queued", ""},
         {false, "Could not get the generationId", true}},
        {"finished without a url", {result(created)}, {result(pika("finished"))}, 1, {""},
         {false, "Could not get the generationId", true}},
        {"finished with a url that is a list", {result(created)}, {result(pika("finished", {{"url", QJsonArray{url}}}))},
         1, {""}, {false, "Could not get the generationId", true}},
        {"status callable fails", {result(created)}, {result(pika("queued")), failure()}, 2, {"queued", ""},
         {false, "Unable to getRenderedVideo_Pika. Server error.", true}},
        {"reply without a status", {result(created)}, {result(pika("queued")), result(QJsonObject{{"response", QJsonObject{}}})},
         2, {"queued", ""}, {false, "Unable to getRenderedVideo_Pika. Server error.", true}},
        {"reply whose status is a number", {result(created)}, {result(QJsonObject{{"response", QJsonObject{{"status", 3}}}})},
         1, {""}, {false, "Unable to getRenderedVideo_Pika. Server error.", true}},
        {"create callable fails", {failure()}, {}, 0, {""}, {false, "Unable to start video process.", true}},
        {"create reply whose id is a number", {result(QJsonObject{{"response", QJsonObject{{"video_id", 17}}}})}, {}, 0, {""},
         {false, {}, true}},
        {"download is an error page", {result(created)}, {result(pika("finished", {{"url", page}}))}, 1, {"finished", ""},
         {false, "failed to save video to documents directory."}},
        // Only a plain status word is stored for the next launch, never a
        // reply's arbitrary text.
        {"a status that is no plain word is not stored", {result(created)},
         {result(pika("queued")), result(pika(QString(5000, QLatin1Char('q')))), result(pika("finished", {{"url", url}}))},
         3, {"queued", "queued", "finished", ""}, {true, {}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        script.add("create_video_pikaffects", row.create);
        script.add("get_video_pika", row.polls);
        manager().createVideoPika(source(), "waves", "Squish");
        EXPECT_TRUE(manager().isLoading());
        EXPECT_EQ(manager().model, "pika");
        // The 320 by 240 source is scaled to 200 wide, and 240 * 200 / 320 gives 150.
        EXPECT_EQ(manager().thumbnail()->size(), QSize(200, 150));

        // The stored status while each poll waits, and at the end.
        QStringList statuses;
        runJob([&] { statuses.append(stored(ModelManager::statusKey)); });
        statuses.append(stored(ModelManager::statusKey));
        EXPECT_EQ(statuses, row.storedStatuses);

        const QList<QJsonObject> creates = sent("create_video_pikaffects");
        ASSERT_EQ(creates.size(), 1);
        // QJsonObject returns its keys sorted, so the list is alphabetical; comparing it whole
        // also catches an added or missing field. The spelling pomptText is what the request
        // carries.
        EXPECT_EQ(creates[0].keys(), (QStringList{"duration", "image", "pikaffect", "pomptText", "resolution"}));
        EXPECT_EQ(creates[0].value("pomptText").toString(), "waves");
        EXPECT_EQ(creates[0].value("duration").toInt(), 5);
        EXPECT_EQ(creates[0].value("resolution").toString(), "720p");
        EXPECT_EQ(creates[0].value("pikaffect").toString(), "Squish");
        EXPECT_TRUE(creates[0].value("image").toString().startsWith("data:image/jpg;base64,/9j/"));
        const QList<QJsonObject> polls = sent("get_video_pika");
        EXPECT_EQ(polls.size(), row.pollsSent);
        for (const QJsonObject& poll : polls)
            EXPECT_EQ(poll, (QJsonObject{{"video_id", "pk-1"}}));
        if (row.pollsSent > 0) {
            EXPECT_EQ(stored(ModelManager::promptKey), "waves");
        }

        expectEnding(row.ending, row.name);
        if (row.ending.complete) {
            EXPECT_EQ(projects->projects.first().prompt, "waves");
            EXPECT_EQ(projects->projects.first().model, "pika");
            EXPECT_EQ(analytics->events, QStringList{"video pika"});
        }
        // Nothing more is sent, however long the clock runs.
        const int before = server.requestCount();
        clock().advance(30.0);
        settle([] { return true; });
        EXPECT_EQ(server.requestCount(), before);
    }
}

// A provider that never finishes: the job ends as failed at its polling
// deadline instead of polling without end. The replies alternate between two
// waiting statuses so that the test can tell when each one was handled.
TEST_F(VideoJobProvidersTest, AJobThatNeverFinishesEndsAtItsDeadline)
{
    fresh();
    script.add("create_video_pikaffects", {result(QJsonObject{{"response", QJsonObject{{"video_id", "pk-1"}}}})});
    const int pollsAllowed = int(ModelManager::maxPollingSeconds / ModelManager::pollIntervalSeconds);
    const auto statusOf = [](int poll) { return QString::fromLatin1(poll % 2 == 0 ? "queued" : "started"); };
    QList<LoopbackServer::Response> polls;
    // The spare replies keep the script from running dry, since an empty list answers a failure
    // and would end the job for another reason than its deadline.
    for (int i = 0; i < pollsAllowed + 20; ++i)
        polls.append(result(pika(statusOf(i))));
    script.add("get_video_pika", polls);
    manager().createVideoPika(source(), "waves", "Squish");
    ASSERT_TRUE(settle([&] { return pollScheduled(); }));
    int handled = 0;
    // The second condition stops a job that ignores its deadline, 10 rounds late and still within
    // the 20 spare replies, so the checks below can report it.
    while (manager().isLoading() && handled < pollsAllowed + 10) {
        clock().advance(ModelManager::pollIntervalSeconds);
        ASSERT_TRUE(settle([&] { return !manager().isLoading() || stored(ModelManager::statusKey) == statusOf(handled); }))
            << "poll " << handled;
        if (manager().isLoading())
            ++handled;
    }
    EXPECT_FALSE(manager().isLoading()) << "the job is still polling after " << handled << " polls";
    // Together with the next check this leaves a little play: with 30 polls allowed, 28 to 31 are
    // accepted.
    EXPECT_GE(handled, pollsAllowed - 2) << "the job ended before its deadline";
    EXPECT_LE(handled, pollsAllowed + 1);
    expectEnding({false, "Unable to process request. Server didn't respond. Please try again in a minute."},
                 "deadline");
}

TEST_F(VideoJobProvidersTest, FreshPixverseJobs)
{
    const QString url = videoUrl();
    // The create reply already holds the video's address, so this provider's fresh jobs go
    // straight to the download.
    const QJsonObject output{{"response", QJsonObject{{"output", url}}}};
    struct Row {
        const char* name;
        bool lastFrame;
        QString prompt;
        LoopbackServer::Response reply;
        Ending ending;
    };
    // Two stages fail with different messages. A reply without a usable URL, such as one whose
    // bracket is left open, counts as a failed start and sets the cancel flag; a URL that serves a
    // page or nothing fails as a save and leaves the flag unset.
    const Row rows[] = {
        {"one image", false, "drift", result(output), {true, {}}},
        {"with a last frame, empty prompt", true, "", result(output), {true, {}}},
        {"create fails", false, "drift", failure(), {false, "Unable to start video process.", true}},
        {"reply without output", false, "drift", result(QJsonObject{{"response", QJsonObject{}}}),
         {false, "Unable to start video process.", true}},
        {"output that is not a URL", false, "drift", result(QJsonObject{{"response", QJsonObject{{"output", "http://[::1"}}}}),
         {false, "Unable to start video process.", true}},
        {"download refused", false, "drift",
         result(QJsonObject{{"response", QJsonObject{{"output", server.url("/files/page.mp4")}}}}),
         {false, "failed to save video to documents directory."}},
        {"nothing to download", false, "drift",
         result(QJsonObject{{"response", QJsonObject{{"output", server.url("/files/missing.mp4")}}}}),
         {false, "failed to save video to documents directory."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        const QString callable = row.lastFrame ? "create_video_pixverse_replicate2" : "create_video_pixverse_replicate";
        script.add(callable, {row.reply});
        manager().createVideoPixverse(source(), row.lastFrame ? std::optional<QImage>(source(100, 300)) : std::nullopt,
                                      row.prompt, 5, "None");
        // An empty prompt is replaced before the request is built, and the replacement is what is
        // sent and filed.
        EXPECT_EQ(manager().prompt, row.prompt.isEmpty() ? "Slow motion" : row.prompt);
        EXPECT_EQ(runJob(), 0);

        const QList<QJsonObject> requests = sent(callable);
        ASSERT_EQ(requests.size(), 1);
        const QJsonObject& request = requests.first();
        EXPECT_EQ(request.value("prompt").toString(), manager().prompt);
        EXPECT_EQ(request.value("quality").toString(), "720p");
        EXPECT_EQ(request.value("effect").toString(), "None");
        // The two callables take different fields: the duration goes with one picture,
        // last_frame_image with two.
        EXPECT_EQ(request.contains("duration"), !row.lastFrame);
        EXPECT_EQ(request.contains("last_frame_image"), row.lastFrame);
        if (!row.lastFrame) {
            EXPECT_EQ(request.value("duration").toInt(), 5);
        }
        EXPECT_EQ(callableCount(), 1);
        expectEnding(row.ending, row.name);
        EXPECT_EQ(manager().createCancelled, row.ending.cancelFlag);
        if (row.ending.complete) {
            EXPECT_EQ(projects->projects.first().model, "pixverse");
            EXPECT_EQ(projects->projects.first().prompt, manager().prompt);
        }
        // A fresh pixverse job stores nothing to resume; completing clears the keys.
        EXPECT_EQ(defaults().isPresent(ModelManager::generationIdKey), row.ending.complete);
        EXPECT_EQ(defaults().isPresent(ModelManager::statusKey), row.ending.complete);
    }
}

TEST_F(VideoJobProvidersTest, ResumedPixverseJobs)
{
    const QString url = videoUrl();
    struct Row {
        const char* name;
        QList<LoopbackServer::Response> polls;
        QString lastStored;
        Ending ending;
    };
    // 5 and the unknown -3 keep the job polling, 1 ends it with a video and 6 to 9 end it as
    // failed. The text "5" is refused, although the number 5 is a valid status.
    const Row rows[] = {
        {"generating, unknown, success",
         {result(pixverseStatus(5)), result(pixverseStatus(-3)), result(pixverseStatus(1, {{"url", url}}))}, "",
         {true, {}, true}},
        {"deleted", {result(pixverseStatus(5)), result(pixverseStatus(6))}, "",
         {false, "Unable to getRenderedVideo_Pixverse Server error.", true}},
        {"moderation", {result(pixverseStatus(7))}, "", {false, "Unable to start video process. Status = 7", true}},
        {"failed", {result(pixverseStatus(8))}, "", {false, "Unable to start video process. Status = 8", true}},
        {"nine", {result(pixverseStatus(9))}, "", {false, "Unable to start video process. Status = 9", true}},
        {"success without url", {result(pixverseStatus(1))}, "", {false, "Unable to start video process.", true}},
        {"status as text", {result(pixverseStatus("5"))}, "",
         {false, "Unable to getRenderedVideo_Pixverse Server error.", true}},
        {"status callable fails", {failure()}, "",
         {false, "Unable to getRenderedVideo_Pixverse Server error.", true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        defaults().setString(ModelManager::statusKey, "Generating");
        defaults().setString(ModelManager::generationIdKey, "+42");
        script.add("get_video_pixverse", row.polls);
        manager().resumeVideoJob();
        EXPECT_EQ(manager().generationId, "+42");
        // The id is kept as the stored text and also read as a number, where the plus sign is
        // accepted; polls send the number 42.
        EXPECT_EQ(manager().videoID, 42);
        EXPECT_EQ(manager().model, "pixverse");
        // resumeVideoJob sends the first poll itself, so the clock runs one fewer. A completed job
        // adds one, as it still has a poll scheduled while the video downloads, though no request
        // follows: three replies give 3 - 1 + 1 = 3, the two of the deleted row give 1.
        EXPECT_EQ(runJob(), row.polls.size() - 1 + (row.ending.complete ? 1 : 0));

        const QList<QJsonObject> polls = sent("get_video_pixverse");
        EXPECT_EQ(polls.size(), row.polls.size());
        QSet<QString> traces;
        for (const QJsonObject& poll : polls) {
            EXPECT_EQ(poll.value("video_id").toInt(), 42);
            EXPECT_EQ(poll.keys(), (QStringList{"traceID", "video_id"}));
            const QString trace = poll.value("traceID").toString();
            EXPECT_FALSE(QUuid::fromString(trace).isNull());
            traces.insert(trace);
        }
        // A set drops duplicates, so equal sizes mean a new trace for each poll; three polls
        // sharing one trace would leave a set of 1.
        EXPECT_EQ(traces.size(), polls.size());
        EXPECT_EQ(stored(ModelManager::statusKey), row.lastStored);
        expectEnding(row.ending, row.name);
        // A resumed job that completes is expected to leave the flag set, unlike a fresh one,
        // which leaves it unset.
        EXPECT_EQ(manager().createCancelled, row.ending.complete ? true : row.ending.cancelFlag);
        if (row.ending.complete) {
            EXPECT_EQ(projects->projects.first().model, "pixverse");
        }
    }
}

TEST_F(VideoJobProvidersTest, ResumedVeo3Jobs)
{
    const QString url = videoUrl();
    // These replies have the shape pika() builds, with the video under output in place of url.
    auto veo = [](const QString& status, const QJsonObject& extra = {}) { return result(pika(status, extra)); };
    struct Row {
        const char* name;
        QList<LoopbackServer::Response> polls;
        Ending ending;
    };
    // Spelling decides: cancelled with two l's is no final status, so the job polls again and ends
    // on canceled. That row therefore takes two polls.
    const Row rows[] = {
        {"starting, processing, succeeded", {veo("starting"), veo("processing"), veo("succeeded", {{"output", url}})},
         {true, {}}},
        {"cancelled is not canceled", {veo("cancelled"), veo("canceled")}, {false, "getRenderedVideo_Veo3 canceled", true}},
        {"failed", {veo("processing"), veo("failed")}, {false, "getRenderedVideo_Veo3 failed", true}},
        {"output that is a list", {veo("succeeded", {{"output", QJsonArray{url}}})},
         {false, "getRenderedVideo_Veo3Could failed", true}},
        {"reply without response", {result(QJsonObject{{"status", "processing"}})},
         {false, "Unable to getRenderedVideo_Veo3. Server error.", true}},
        {"download is an error page", {veo("succeeded", {{"output", server.url("/files/page.mp4")}})},
         {false, "getRenderedVideo_Veo3: failed to save video to documents directory."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        defaults().setString(ModelManager::statusKey, "starting");
        defaults().setString(ModelManager::generationIdKey, "veo-abc");
        defaults().setString(ModelManager::promptKey, "sunset");
        script.add("get_video_veo3", row.polls);
        // Set after fresh(), which resets the shared manager; the check below then proves that
        // resuming overwrites it.
        manager().model = "pika";  // left by an earlier job
        manager().resumeVideoJob();
        EXPECT_TRUE(manager().isLoading());
        EXPECT_EQ(manager().model, "veo3");
        EXPECT_EQ(manager().prompt, "sunset");
        runJob();
        const QList<QJsonObject> polls = sent("get_video_veo3");
        EXPECT_EQ(polls.size(), row.polls.size());
        for (const QJsonObject& poll : polls)
            EXPECT_EQ(poll, (QJsonObject{{"generationID", "veo-abc"}}));
        expectEnding(row.ending, row.name);
        if (row.ending.complete) {
            EXPECT_EQ(projects->projects.first().prompt, "sunset");
            EXPECT_EQ(projects->projects.first().model, "veo3");
            EXPECT_EQ(analytics->events, QStringList{"video veo3"});
            // The prompt key keeps the last prompt.
            EXPECT_EQ(stored(ModelManager::promptKey), "sunset");
        }
    }
}

TEST_F(VideoJobProvidersTest, AutosaveOffStillFilesTheVideoButMakesNoProject)
{
    // Set after SetUp, which resets the shared SessionManager and would undo it.
    SessionManager::shared().defaultAutosaveProject = false;
    script.add("create_video_pixverse_replicate", {result(QJsonObject{{"response", QJsonObject{{"output", videoUrl()}}}})});
    manager().createVideoPixverse(source(), std::nullopt, "calm", 5, "None");
    runJob();
    EXPECT_TRUE(manager().isComplete());
    EXPECT_EQ(documentsVideos().size(), 1);
    EXPECT_EQ(libraryVideos(), 1);
    EXPECT_EQ(notifications, 1);
    // The file, the library copy and the notification do not depend on the setting; the project
    // does.
    EXPECT_TRUE(projects->projects.isEmpty());
}

} // namespace

namespace {

TEST_F(VideoJobProvidersTest, EveryRefusedDownloadEndsTheJob)
{
    auto answer = [](const QByteArray& body, const QByteArray& type, int status = 200) {
        LoopbackServer::Response response;
        response.body = body;
        response.contentType = type;
        response.status = status;
        return response;
    };
    struct Row {
        const char* name;
        LoopbackServer::Response download;
        qint64 cap;  // 0: the default
    };
    // The 4096 x's come with status 200 and a video type, so their content alone gives them away.
    // The last row serves the real clip, which is longer than its cap of 100 bytes.
    const Row rows[] = {
        {"an error status", answer(clipBytes(), "video/mp4", 500), 0},
        {"an HTML page", answer("<html><body>gone</body></html>", "text/html"), 0},
        {"a JSON answer", answer("{\"error\":\"expired\"}", "application/json"), 0},
        {"a body that is no media file", answer(QByteArray(4096, 'x'), "video/mp4"), 0},
        {"a video over the size cap", answer(clipBytes(), "video/mp4"), 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        if (row.cap > 0)
            services().settings().set("video_download_max_bytes", QString::number(row.cap));
        server.on("/files/refused.mp4", row.download);
        script.add("create_video_pikaffects", {result(QJsonObject{{"response", QJsonObject{{"video_id", "pk"}}}})});
        script.add("get_video_pika",
                   {result(pika("finished", {{"url", server.url("/files/refused.mp4")}}))});
        manager().createVideoPika(source(), "waves", "Squish");
        runJob();
        // The rows share one message, so the reason for a refusal does not show in it.
        expectEnding({false, "failed to save video to documents directory."}, row.name);
        // Settings are not reset by fresh(), so the cap is cleared here; otherwise a small one
        // would carry over to a row added after it.
        services().settings().set("video_download_max_bytes", QString());
    }
}

} // namespace
