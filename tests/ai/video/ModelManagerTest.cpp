// The video job model's own state: published fields and their signals, the
// lifecycle operations, resuming a stored job after a restart, cancelling,
// and the one poll chain a job may have.
#include "VideoJobFixture.h"

#include "platform/resources/Resources.h"

#include <QSignalSpy>
#include <QUuid>

using namespace video_test;

namespace {

using ModelManagerTest = VideoJobTest;

// Makes the reply body {"response": {…, "status": status}}. The status is inserted last, so it
// replaces one given in `extra`. With "finished" and a url, the response holds both. The veo3
// polls in these tests use the same shape.
QJsonObject pikaStatus(const QString& status, const QJsonObject& extra = {})
{
    QJsonObject response = extra;
    response.insert("status", status);
    return QJsonObject{{"response", response}};
}

// The sides differ, so a size check would notice swapped width and height.
QImage picture()
{
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    return image;
}

TEST_F(ModelManagerTest, PublishedFieldsAnnounceTheirChanges)
{
    ModelManager& model = manager();
    // Initial values.
    EXPECT_TRUE(model.imageResult().isNull());
    EXPECT_TRUE(model.videoURL().isEmpty());
    EXPECT_FALSE(model.isLoading() || model.isComplete() || model.videoViewed() || model.isError());
    EXPECT_TRUE(model.errorMessage().isEmpty());
    EXPECT_EQ(model.styleID(), 0);
    EXPECT_EQ(model.presetID(), 0);
    EXPECT_FALSE(model.showVideoPresets());
    const QImage blank = services().resources().image("blankMask.png");
    ASSERT_FALSE(blank.isNull());
    ASSERT_TRUE(model.thumbnail().has_value());
    // Both images start as the blank mask instead of being empty.
    EXPECT_EQ(*model.thumbnail(), blank);
    ASSERT_TRUE(model.tempImage().has_value());
    EXPECT_EQ(*model.tempImage(), blank);
    EXPECT_EQ(model.duration, 5);
    EXPECT_EQ(model.videoID, 0);

    // Every published field is a property whose notify signal fires on a change.
    struct Row {
        const char* property;
        QVariant value;
    };
    // Each value differs from the initial one checked above; a write that changed nothing could
    // not show that the signal fires.
    const Row rows[] = {
        {"videoURL", QUrl::fromLocalFile("/tmp/a.mp4")}, {"isLoading", true},       {"isComplete", true},
        {"videoViewed", true},                           {"isError", true},         {"errorMessage", QString("x")},
        {"styleID", 3},                                  {"presetID", 7},           {"showVideoPresets", true},
        {"imageResult", picture()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.property);
        // indexOfProperty gives -1 for an unknown name, and the property fetched with it is
        // invalid, so a misspelt or removed property stops at the next line.
        const QMetaProperty property = model.metaObject()->property(model.metaObject()->indexOfProperty(row.property));
        ASSERT_TRUE(property.isValid());
        ASSERT_TRUE(property.hasNotifySignal());
        QSignalSpy own(&model, property.notifySignal());
        // Besides its own signal, each field also raises the general one, and exactly once per
        // write.
        QSignalSpy any(&model, &ModelManager::changed);
        ASSERT_TRUE(property.write(&model, row.value));
        EXPECT_EQ(property.read(&model), row.value);
        EXPECT_EQ(own.count(), 1);
        EXPECT_EQ(any.count(), 1);
    }
    // The two optional images are changed through their setters instead of the table. Clearing one
    // with nullopt is a change as well and has to be announced.
    QSignalSpy thumbnail(&model, &ModelManager::thumbnailChanged);
    QSignalSpy temp(&model, &ModelManager::tempImageChanged);
    model.setThumbnail(std::nullopt);
    model.setTempImage(picture());
    EXPECT_EQ(thumbnail.count(), 1);
    EXPECT_EQ(temp.count(), 1);
    EXPECT_EQ(model.property("tempImage").value<QImage>(), picture());
}

TEST_F(ModelManagerTest, LifecycleOperations)
{
    ModelManager& model = manager();
    // Every field gets a value that a fresh job must not have, so the operations below have
    // something to clear.
    model.generationId = "g";
    model.videoID = 9;
    model.uploadedImageID = 4;
    model.createCancelled = true;
    model.setErrorMessage("old");
    model.setIsError(true);
    model.setIsComplete(true);
    model.setVideoViewed(true);

    // Starting a job turns loading on and takes back the complete and error flags of the job
    // before it.
    model.beginVideoJob();
    EXPECT_TRUE(model.isLoading());
    EXPECT_FALSE(model.isComplete());
    EXPECT_FALSE(model.isError());

    // Reset goes further than begin: it also clears the IDs, the message, the cancel flag and the
    // loading flag.
    model.resetVideoJob();
    EXPECT_EQ(model.generationId, QString());
    EXPECT_EQ(model.videoID, 0);
    EXPECT_EQ(model.uploadedImageID, 0);
    EXPECT_FALSE(model.createCancelled);
    EXPECT_EQ(model.errorMessage(), QString());
    EXPECT_FALSE(model.isLoading() || model.isComplete() || model.isError() || model.videoViewed());

    // A plain failure leaves the cancel flag and the complete flag alone.
    model.setIsComplete(true);
    model.setIsLoading(true);
    model.failVideoJob("it broke");
    EXPECT_EQ(model.errorMessage(), "it broke");
    EXPECT_TRUE(model.isError());
    EXPECT_FALSE(model.isLoading());
    EXPECT_TRUE(model.isComplete());
    EXPECT_FALSE(model.createCancelled);

    model.setVideoViewed(true);
    // Cancelling clears the same four flags as a reset but raises createCancelled instead of
    // clearing it, which tells a poll already scheduled to stop.
    model.cancelVideoJob();
    EXPECT_TRUE(model.createCancelled);
    EXPECT_FALSE(model.isLoading() || model.isComplete() || model.isError() || model.videoViewed());
}

TEST_F(ModelManagerTest, JpegDataUrls)
{
    const QString url = ModelManager::jpegDataURL(picture());
    ASSERT_TRUE(url.startsWith("data:image/jpg;base64,"));
    // The prefix "data:image/jpg;base64," is 22 characters long, so the encoded picture starts at
    // index 22. With the strict option a bad character yields an empty array, and loading the
    // picture then fails.
    const QByteArray jpeg = QByteArray::fromBase64(url.mid(22).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(jpeg, "JPG"));
    // Only the size is compared, because JPEG does not keep pixels exactly.
    EXPECT_EQ(decoded.size(), QSize(400, 100));
    // A null image cannot be encoded; the text "error" then takes the place of the data.
    EXPECT_EQ(ModelManager::jpegDataURL(QImage()), "data:image/jpg;base64,error");
}

TEST_F(ModelManagerTest, ResumeAfterARestartFollowsTheStoredStatus)
{
    struct Row {
        const char* status;
        const char* id;
        bool busy;
        QString callable;  // the poll sent at once; empty: none
        qint64 videoID;
        QString model;
    };
    // The stored status decides which provider is polled, and case matters: "Generating" resumes a
    // pixverse job while "generating" resumes nothing. PENDING and RUNNING show the job as busy
    // without a poll. The pixverse ID is also read as a number: "-17" gives -17, while "abc" and
    // the twenty-digit value, too large for 64 bits, give 0.
    const Row rows[] = {
        {"PENDING", "run-1", true, {}, 0, {}},
        {"RUNNING", "run-1", true, {}, 0, {}},
        {"Generating", "abc", true, "get_video_pixverse", 0, "pixverse"},
        {"Generating", "-17", true, "get_video_pixverse", -17, "pixverse"},
        {"Generating", "99999999999999999999", true, "get_video_pixverse", 0, "pixverse"},
        {"processing", "v-1", true, "get_video_veo3", 0, "veo3"},
        {"starting", "v-1", true, "get_video_veo3", 0, "veo3"},
        {"queued", "p-1", true, "get_video_pika", 0, "pika"},
        {"started", "p-1", true, "get_video_pika", 0, "pika"},
        {"generating", "p-1", false, {}, 0, "earlier"},
        {"finished", "p-1", false, {}, 0, "earlier"},
        {"", "p-1", false, {}, 0, "earlier"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.status) + " " + row.id);
        // The shared model is dropped but the stored settings stay, and they are what a restarted
        // program has to go by.
        ModelManager::resetShared();  // a new run of the program
        server.clearRequests();
        defaults().setString(ModelManager::statusKey, row.status);
        defaults().setString(ModelManager::generationIdKey, row.id);
        defaults().setString(ModelManager::promptKey, "stored prompt");
        // A marker: if the resume picks a provider, it overwrites this value; otherwise the value
        // has to survive.
        manager().model = "earlier";
        // Every poll waits: the job stays busy.
        script.add("get_video_pixverse", {result(QJsonObject{{"response", QJsonObject{{"Resp", QJsonObject{{"status", 5}}}}}})});
        script.add("get_video_veo3", {result(pikaStatus("processing"))});
        script.add("get_video_pika", {result(pikaStatus("queued"))});

        manager().resumeVideoJob();
        EXPECT_EQ(manager().isLoading(), row.busy);
        // The text ID is kept as stored even where its number came out as 0.
        EXPECT_EQ(manager().generationId, row.busy ? QString(row.id) : QString());
        EXPECT_EQ(manager().videoID, row.videoID);
        EXPECT_EQ(manager().model, row.busy && !row.model.isEmpty() ? row.model : QString("earlier"));
        // The stored prompt comes back for veo3 and pika jobs; a resumed pixverse job, like one
        // that is not polled, leaves the prompt empty.
        const bool promptRestored = row.callable == "get_video_veo3" || row.callable == "get_video_pika";
        EXPECT_EQ(manager().prompt, promptRestored ? QString("stored prompt") : QString());

        if (row.callable.isEmpty()) {
            // Five times the 2.0 s between polls, so a chain started by mistake would have sent
            // something.
            clock().advance(10.0);
            settle([] { return true; });
            EXPECT_EQ(server.requestCount(), 0);
            continue;
        }
        // Waits until the first reply has been handled and the next poll is scheduled. One request
        // by then means that the first poll went out without waiting for the clock.
        ASSERT_TRUE(settle([&] { return pollScheduled(); }));
        ASSERT_EQ(server.requestCount(), 1);
        EXPECT_EQ(server.lastRequest().path, "/fn/" + row.callable);
        if (row.callable == "get_video_pixverse") {
            EXPECT_EQ(sent(row.callable).first().value("video_id").toInteger(), row.videoID);
        }

        // A second resume while the job runs sends nothing and starts no second chain.
        manager().resumeVideoJob();
        settle([] { return true; });
        EXPECT_EQ(server.requestCount(), 1);
        // Ends the chain before the next row. The poll already scheduled comes due within the 2.0
        // s and must not reach the server.
        manager().cancelVideoJob();
        clock().advance(2.0);
        settle([] { return true; });
        EXPECT_EQ(server.requestCount(), 1);
    }
}

TEST_F(ModelManagerTest, CancelStopsThePollWaitingItsTurn)
{
    script.add("create_video_pikaffects", {result(QJsonObject{{"response", QJsonObject{{"video_id", "pk"}}}})});
    // The second reply is not expected to be used; it is there so that a surplus poll gets a
    // normal answer and shows up in the count.
    script.add("get_video_pika", {result(pikaStatus("queued")), result(pikaStatus("queued"))});
    manager().createVideoPika(picture(), "", "Melt");
    ASSERT_TRUE(settle([&] { return pollScheduled(); }));
    // An empty prompt is replaced by "Slow motion" before it is stored.
    EXPECT_EQ(stored(ModelManager::promptKey), "Slow motion");
    manager().cancelVideoJob();
    EXPECT_FALSE(manager().isLoading());
    clock().advance(2.0);
    settle([] { return true; });
    EXPECT_FALSE(manager().createCancelled);  // the poll found it and cleared it
    // Time for ten more polls at 2.0 s each; the count below stays at the one sent before the
    // cancel.
    clock().advance(20.0);
    settle([] { return true; });
    EXPECT_EQ(sent("get_video_pika").size(), 1);
    EXPECT_FALSE(manager().isLoading() || manager().isError() || manager().isComplete());
}

TEST_F(ModelManagerTest, APollScheduledBeforeACancelNeverRunsForTheNextJob)
{
    script.add("create_video_pikaffects", {result(QJsonObject{{"response", QJsonObject{{"video_id", "first"}}}}),
                                           result(QJsonObject{{"response", QJsonObject{{"video_id", "second"}}}})});
    // Both jobs take their replies from this one list in order. "started" is the second entry, so
    // seeing it stored shows that the second job's first poll has been answered.
    script.add("get_video_pika", {result(pikaStatus("queued")), result(pikaStatus("started")),
                                  result(pikaStatus("queued")), result(pikaStatus("queued"))});
    manager().createVideoPika(picture(), "one", "Melt");
    ASSERT_TRUE(settle([&] { return pollScheduled(); }));
    // When the first job's next poll would run. With its first poll at time 0, this is 2.0; the
    // second job is created at 1.0, so its own polls are due at 1.0, 3.0 and 5.0.
    const double firstDue = clock().nextDueTime();
    manager().cancelVideoJob();
    clock().advance(1.0);
    manager().createVideoPika(picture(), "two", "Melt");
    ASSERT_TRUE(settle([&] { return stored(ModelManager::statusKey) == "started"; }));
    // The first job's poll comes due now: it sends nothing, and the new job
    // keeps its own chain: one poll every 2.0 s.
    clock().advance(firstDue - clock().now());
    settle([] { return true; });
    EXPECT_EQ(sent("get_video_pika").size(), 2);
    // Reaches 3.0, where the second job's next poll is due. The steps of 1.999 and 0.001 then show
    // that the one after it comes at 5.0 and not earlier.
    clock().advance(1.0);
    ASSERT_TRUE(settle([&] { return sent("get_video_pika").size() == 3 && pollScheduled(); }));
    clock().advance(1.999);
    settle([] { return true; });
    EXPECT_EQ(sent("get_video_pika").size(), 3);
    clock().advance(0.001);
    ASSERT_TRUE(settle([&] { return sent("get_video_pika").size() == 4; }));
    // Skips the single poll of the first job; from there on, each poll has to name the second
    // video.
    for (const QJsonObject& poll : sent("get_video_pika").mid(1))
        EXPECT_EQ(poll.value("video_id").toString(), "second");
    EXPECT_TRUE(manager().isLoading());
}

TEST_F(ModelManagerTest, ALateReplyOfAReplacedJobSavesItsVideoButLeavesTheCurrentJobAlone)
{
    LoopbackServer::Response late = result(QJsonObject{{"response", QJsonObject{{"output", videoUrl()}}}});
    // Real time, not virtual: the server holds the reply long enough for the second job to start
    // in between.
    late.delayMs = 300;
    script.add("create_video_pixverse_replicate", {late});
    script.add("create_video_pikaffects", {result(QJsonObject{{"response", QJsonObject{{"video_id", "now"}}}})});
    script.add("get_video_pika", {result(pikaStatus("queued"))});

    manager().createVideoPixverse(picture(), std::nullopt, "earlier job", 5, "None");
    // The first request has to be at the server before the second job starts; otherwise it could
    // take part in the test in the wrong order.
    ASSERT_TRUE(settle([&] { return server.requestCount() == 1; }));
    manager().createVideoPika(picture(), "current job", "Melt");
    ASSERT_TRUE(settle([&] { return projects->projects.size() == 1; }));
    // The project and the file are waited for separately, so the checks do not depend on which
    // appears first. Steps still due on the clock then run, so a wrong change to the current job
    // would be visible.
    settle([&] { return documentsVideos().size() == 1; });
    clock().runPending();

    // The earlier job's video is kept, with its own prompt and provider.
    EXPECT_EQ(documentsVideos().size(), 1);
    EXPECT_EQ(projects->projects.first().prompt, "earlier job");
    EXPECT_EQ(projects->projects.first().model, "pixverse");
    EXPECT_EQ(projects->projects.first().videoFileName, documentsVideos().first());
    // The current job goes on untouched.
    EXPECT_TRUE(manager().isLoading());
    EXPECT_FALSE(manager().isComplete());
    EXPECT_TRUE(manager().videoURL().isEmpty());
    EXPECT_EQ(manager().model, "pika");
    EXPECT_EQ(manager().prompt, "current job");
    EXPECT_EQ(manager().generationId, "now");
    EXPECT_EQ(stored(ModelManager::generationIdKey), "now");
    // The late video is filed quietly: the user is not told of it while another job is running.
    EXPECT_EQ(notifications, 0);
}

TEST_F(ModelManagerTest, AFailureOfAReplacedJobIsIgnored)
{
    LoopbackServer::Response late = failure();
    late.delayMs = 300;
    script.add("create_video_pixverse_replicate", {late});
    script.add("create_video_pikaffects", {result(QJsonObject{{"response", QJsonObject{{"video_id", "now"}}}})});
    script.add("get_video_pika", {result(pikaStatus("queued"))});
    manager().createVideoPixverse(picture(), std::nullopt, "earlier job", 5, "None");
    ASSERT_TRUE(settle([&] { return server.requestCount() == 1; }));
    manager().createVideoPika(picture(), "current job", "Melt");
    // Three requests are the held create, the pika create and the first pika poll, so the current
    // job is already under way when the failure arrives.
    ASSERT_TRUE(settle([&] { return server.requestCount() == 3; }));
    // Give the held failure time to arrive and its main-queue step to run.
    testing_support::waitUntil([&] {
        // The condition is never met, so the wait runs to its limit, well past the 300 ms hold,
        // and each check runs the clock steps that have become due. Virtual time stands still, so
        // the next poll of the current job does not come due.
        clock().runPending();
        return false;
    }, 600);
    EXPECT_TRUE(manager().isLoading());
    EXPECT_FALSE(manager().isError());
    EXPECT_EQ(manager().errorMessage(), QString());
}

} // namespace

namespace {

TEST_F(ModelManagerTest, ACancelledJobIsForgottenAndNotResumedAtTheNextLaunch)
{
    struct Row {
        const char* name;
        const char* storedStatus;  // empty: a fresh pika job is created
        // The two cases stop at different places: a poll that is only scheduled must not be sent,
        // while a reply already on its way must be dropped when it arrives.
        bool replyOutAtCancel;     // cancel while a poll's reply is still on its way
        bool replyNamesTheVideo = false;  // that reply says the video is ready
    };
    const Row rows[] = {
        {"a created pika job waiting for its next poll", "", false},
        {"a created pika job whose poll reply comes after the cancel", "", true},
        {"a resumed pixverse job waiting for its next poll", "Generating", false},
        {"a resumed pixverse job whose poll reply comes after the cancel", "Generating", true},
        {"a resumed veo3 job whose poll reply comes after the cancel", "processing", true},
        {"a created pika job whose finished video is named after the cancel", "", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        launchWithNoStoredJob();
        // The list lasts for the whole test, so it is emptied to keep one row's projects out of
        // the next row's check.
        projects->projects.clear();

        // Picks the reply in the shape that the polled provider uses: pixverse nests a number
        // under "Resp", where 5 means the job is still running; the others send a text status. One
        // row gets a finished video instead, which the cancelled job must not file.
        LoopbackServer::Response waiting =
            QString(row.storedStatus) == "Generating"
                ? result(QJsonObject{{"response", QJsonObject{{"Resp", QJsonObject{{"status", 5}}}}}})
            : row.replyNamesTheVideo
                ? result(pikaStatus("finished", {{"url", videoUrl()}}))
                : result(pikaStatus(QString(row.storedStatus) == "processing" ? "processing" : "queued"));
        if (row.replyOutAtCancel)
            waiting.delayMs = 300;
        if (QString(row.storedStatus).isEmpty()) {
            script.add("create_video_pikaffects", {result(QJsonObject{{"response", QJsonObject{{"video_id", "pk-9"}}}})});
            script.add("get_video_pika", {waiting});
            manager().createVideoPika(picture(), "drift", "Melt");
        } else {
            defaults().setString(ModelManager::statusKey, row.storedStatus);
            defaults().setString(ModelManager::generationIdKey, "77");
            defaults().setString(ModelManager::promptKey, "drift");
            script.add(QString(row.storedStatus) == "Generating" ? "get_video_pixverse" : "get_video_veo3", {waiting});
            manager().resumeVideoJob();
        }
        ASSERT_TRUE(manager().isLoading());
        // A created job has sent its create request and one poll, a resumed job only the poll. The
        // same number is checked again at the end, to show that nothing followed the cancel.
        const int sentBeforeCancel = QString(row.storedStatus).isEmpty() ? 2 : 1;
        // A held reply is recognised by its request having arrived; otherwise the wait lasts until
        // the reply has been handled and the next poll is scheduled.
        if (row.replyOutAtCancel)
            ASSERT_TRUE(settle([&] { return server.requestCount() == sentBeforeCancel; }));
        else
            ASSERT_TRUE(settle([&] { return pollScheduled(); }));

        manager().cancelVideoJob();
        // The stored job is cleared by the cancel itself, without waiting for a poll to notice it.
        EXPECT_EQ(stored(ModelManager::statusKey), QString());
        EXPECT_EQ(stored(ModelManager::generationIdKey), QString());

        // Whatever still arrives for the cancelled job stores, files and shows nothing.
        testing_support::waitUntil([&] {
            clock().runPending();
            return false;
        }, 600);
        // Several poll intervals, so a chain that a late reply had started again would send
        // another request.
        clock().advance(10.0);
        settle([] { return true; });
        EXPECT_EQ(server.requestCount(), sentBeforeCancel);
        EXPECT_EQ(stored(ModelManager::statusKey), QString());
        EXPECT_EQ(stored(ModelManager::generationIdKey), QString());
        EXPECT_FALSE(manager().isLoading() || manager().isError() || manager().isComplete());
        EXPECT_TRUE(documentsVideos().isEmpty());
        EXPECT_TRUE(projects->projects.isEmpty());
        EXPECT_EQ(notifications, 0);

        expectNothingIsResumed();
    }
}

TEST_F(ModelManagerTest, AJobThatFailsIsForgottenAndNotResumedAtTheNextLaunch)
{
    struct Row {
        const char* name;
        const char* storedStatus;  // empty: a fresh pika job is created
        // Replies to successive polls. The last one makes the job fail, so the number of polls
        // sent has to equal the length of this list.
        QList<LoopbackServer::Response> polls;
    };
    // The failures come from different places: a failed call, a status that reports failure (7 for
    // pixverse, where 5 means waiting), a reply without a status, and a finished job whose file
    // cannot be fetched.
    const Row rows[] = {
        {"a pika job whose poll fails", "", {result(pikaStatus("queued")), failure()}},
        {"a pika job the provider fails", "", {result(pikaStatus("queued")), result(pikaStatus("failed"))}},
        {"a pika job whose poll reply says nothing", "", {result(QJsonObject{{"response", QJsonObject{}}})}},
        {"a resumed pixverse job whose poll fails", "Generating", {failure()}},
        {"a resumed pixverse job the provider refuses", "Generating",
         {result(QJsonObject{{"response", QJsonObject{{"Resp", QJsonObject{{"status", 7}}}}}})}},
        {"a resumed veo3 job whose poll fails", "processing", {result(pikaStatus("processing")), failure()}},
        {"a resumed pika job whose video cannot be downloaded", "queued",
         {result(pikaStatus("finished", {{"url", server.url("/files/page.mp4")}}))}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        launchWithNoStoredJob();

        const QString status = row.storedStatus;
        // Both the empty status of a freshly created job and "queued" fall through to the pika
        // poll.
        const QString poll = status == "Generating"   ? "get_video_pixverse"
                             : status == "processing" ? "get_video_veo3"
                                                      : "get_video_pika";
        // Scripted before the job starts, because a resumed job sends its first poll at once.
        script.add(poll, row.polls);
        if (status.isEmpty()) {
            script.add("create_video_pikaffects", {result(QJsonObject{{"response", QJsonObject{{"video_id", "pk-9"}}}})});
            manager().createVideoPika(picture(), "drift", "Melt");
        } else {
            defaults().setString(ModelManager::statusKey, status);
            defaults().setString(ModelManager::generationIdKey, "77");
            defaults().setString(ModelManager::promptKey, "drift");
            manager().resumeVideoJob();
        }
        runJob();
        EXPECT_TRUE(manager().isError());
        // Fewer polls would mean that the job gave up too early, more that it went on polling
        // after the failure.
        EXPECT_EQ(sent(poll).size(), row.polls.size());
        // A failure clears the stored status and ID just as a cancel does, so a later launch finds
        // no job to take up.
        EXPECT_EQ(stored(ModelManager::statusKey), QString());
        EXPECT_EQ(stored(ModelManager::generationIdKey), QString());

        expectNothingIsResumed();
    }
}

} // namespace
