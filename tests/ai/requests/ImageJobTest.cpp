// Leonardo and Luma jobs on the virtual clock: polls every 2.0 s, the stored
// job keys along the way, the deletion of the job that completed, cancel,
// close and resume, and one chain per create.
#include "ImageRequestFixture.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace {

// Runs Leonardo and Luma jobs against scripted replies and checks three traces of them: the stored
// job keys, the requests the server saw and the events of the screen. The helpers build one reply
// each, and a test queues them per callable in the order the job will ask. Settling lets answers
// arrive without moving time, so a waiting poll runs only when a test advances the clock. Creating
// a job asks for its first status at once; later requests come from polls 2.0 s apart.
LoopbackServer::Response created(const QString& id)
{
    return reply(QJsonObject{{"sdGenerationJob", QJsonObject{{"generationId", id}}}});
}

// Without a URL the picture list is left out altogether, so status("COMPLETE") is a job that
// completed with nothing to show.
LoopbackServer::Response status(const QString& text, const QString& url = {})
{
    QJsonObject job{{"status", text}};
    if (!url.isEmpty())
        job.insert("generated_images", QJsonArray{QJsonObject{{"url", url}}});
    return reply(QJsonObject{{"generations_by_pk", job}});
}

// Luma's state sits directly in the response and its picture under "assets", where Leonardo nests
// both in a job object.
LoopbackServer::Response lumaState(const QString& state, const QString& url = {})
{
    QJsonObject response{{"state", state}};
    if (!url.isEmpty())
        response.insert("assets", QJsonObject{{"image", url}});
    return reply(response);
}

LoopbackServer::Response deleted(const QString& id)
{
    return reply(QJsonObject{{"delete_generations_by_pk", QJsonObject{{"id", id}}}});
}

// A request without an id adds an empty string instead of being skipped, so it shows up in the
// comparison.
QStringList idsOf(const QList<QJsonObject>& requests)
{
    QStringList ids;
    for (const QJsonObject& o : requests)
        ids.append(o.value("generationId").toString());
    return ids;
}

} // namespace

class ImageJobTest : public ImageRequestTest {
protected:
    // Reads the stored defaults and not the generator, so it also works after the generator has
    // been destroyed.
    QStringList storedJob()
    {
        return {stored(ImageGenerator::statusKey), stored(ImageGenerator::generationIdKey),
                stored(ImageGenerator::promptKey)};
    }
    // Waits until the answer in flight arrived and the next poll waits its turn.
    void waitForPoll() { ASSERT_TRUE(settle([&] { return pollScheduled(); })); }
};

TEST_F(ImageJobTest, LeonardoPendingThenComplete)
{
    script.callable("create_image_leonardo2", {created("L1")});
    script.callable("get_image_leonardo", {status("PENDING"), status("COMPLETE", pictureUrl())});
    script.callable("delete_image_leonardo", {deleted("L1")});
    gen().start(input(IMAGE_MODELS::leonardo_fast, "heron"));

    waitForPoll();
    EXPECT_EQ(storedJob(), (QStringList{"PENDING", "L1", "heron"}));
    // The clock has not moved yet, so this request was the first one, sent straight after the
    // create.
    EXPECT_EQ(idsOf(sent("get_image_leonardo")), QStringList{"L1"});
    clock().advance(2.0);
    // The picture and the deletion are separate requests and may end in either order, so both are
    // awaited.
    ASSERT_TRUE(settle([&] { return screen.events.contains("result 8x6") && sent("delete_image_leonardo").size() == 1; }));
    EXPECT_EQ(storedJob(), (QStringList{"NONE", "", ""}));
    EXPECT_EQ(idsOf(sent("delete_image_leonardo")), QStringList{"L1"});
    EXPECT_EQ(screen.events.value(0), "result 8x6");
    EXPECT_EQ(screen.events.value(1), "finish");
    EXPECT_EQ(analytics->events, QStringList{"create leonardo"});

    // The poll after the completion only ends the busy state again.
    runPolls([&] { return !pollScheduled() && screen.events.count("finish") == 3; });
    // Still the two scripted replies: the poll that ran after the completion sent no request.
    EXPECT_EQ(sent("get_image_leonardo").size(), 2);
    EXPECT_EQ(screen.events.count("result 8x6"), 1);
    EXPECT_FALSE(gen().isRunning());
}

TEST_F(ImageJobTest, LeonardoFailedAndUnreadableReplies)
{
    // A reply without "generations_by_pk", and one that is no dictionary, are polled again.
    script.callable("create_image_leonardo2", {created("L3")});
    script.callable("get_image_leonardo",
                    {reply(QJsonObject{{"other", 1}}), LoopbackServer::Response::json(QJsonObject{{"result", 7}}),
                     status("PENDING"), status("FAILED")});
    gen().start(input(IMAGE_MODELS::leonardo));
    // Four replies take three polls, because the first status request goes out without waiting for
    // the clock.
    EXPECT_EQ(runPolls(), 3);
    EXPECT_EQ(idsOf(sent("get_image_leonardo")), (QStringList{"L3", "L3", "L3", "L3"}));
    EXPECT_EQ(screen.events, QStringList{"finish"});
    EXPECT_EQ(storedJob(), (QStringList{"NONE", "", ""}));
    EXPECT_TRUE(sent("delete_image_leonardo").isEmpty());
    EXPECT_FALSE(pollScheduled());

    // A create reply without an id ends quietly; a completed job without a URL too.
    screen = RecordingScreen();
    // The first start gets the reply without an id, the second gets L4.
    script.callable("create_image_leonardo2", {reply(QJsonObject{}), created("L4")});
    script.callable("get_image_leonardo", {status("COMPLETE")});
    gen().start(input(IMAGE_MODELS::leonardo));
    runPolls();
    EXPECT_EQ(screen.events, QStringList{"finish"});
    // Assigning clears the record in place; the generator keeps reporting to the same screen
    // object.
    screen = RecordingScreen();
    gen().start(input(IMAGE_MODELS::leonardo));
    runPolls();
    EXPECT_EQ(screen.events, QStringList{"finish"});
    // The second start did get as far as asking for L4's status, so its quiet end comes from the
    // missing URL.
    EXPECT_EQ(idsOf(sent("get_image_leonardo")).last(), "L4");
}

TEST_F(ImageJobTest, CancelWhilePollingStopsTheChain)
{
    script.callable("create_image_leonardo2", {created("L5")});
    script.callable("get_image_leonardo", {status("PENDING")});
    gen().start(input(IMAGE_MODELS::leonardo));
    waitForPoll();
    gen().cancel();
    // Cancelling clears the stored job at once, before the clock moves.
    EXPECT_EQ(storedJob(), (QStringList{"NONE", "", ""}));
    // Ten seconds would have been time for five polls.
    clock().advance(10.0);
    // A later request shows that whatever the clock ran has reached the server.
    script.callable("create_image_luma", {failure()});
    gen().start(input(IMAGE_MODELS::luma));
    ASSERT_TRUE(settle([&] { return finished(); }));
    EXPECT_EQ(sent("get_image_leonardo").size(), 1);
    EXPECT_EQ(screen.events.value(0), "finish");
    EXPECT_FALSE(gen().isRunning());
}

TEST_F(ImageJobTest, CancelThenNewCreateGivesOneChainAndOneResult)
{
    script.callable("create_image_leonardo2", {created("L6"), created("L7")});
    // The replies go to L6 at 0 s, to L7 at 1 s and to L7 again at 3 s. If L6's poll at 2 s still
    // asked, it would take the COMPLETE reply meant for L7.
    script.callable("get_image_leonardo",
                    {status("PENDING"), status("PENDING"), status("COMPLETE", pictureUrl())});
    script.callable("delete_image_leonardo", {deleted("L7")});
    gen().start(input(IMAGE_MODELS::leonardo, "old"));
    waitForPoll();
    gen().cancel();
    clock().advance(1.0);
    gen().start(input(IMAGE_MODELS::leonardo, "new"));
    // L7's first status reply has arrived once its status is stored.
    ASSERT_TRUE(settle([&] { return storedJob() == QStringList{"PENDING", "L7", "new"}; }));
    clock().advance(1.0);  // L6's poll comes due
    settle([] { return true; });
    EXPECT_EQ(sent("get_image_leonardo").size(), 2);
    clock().advance(1.0);  // L7's poll
    runPolls([&] { return !pollScheduled() && screen.events.count("finish") == 3; });

    // L6's poll came due one second into L7's job and asked nothing.
    EXPECT_EQ(idsOf(sent("get_image_leonardo")), (QStringList{"L6", "L7", "L7"}));
    EXPECT_EQ(idsOf(sent("delete_image_leonardo")), QStringList{"L7"});
    EXPECT_EQ(screen.events.count("result 8x6"), 1);
    EXPECT_EQ(analytics->events, QStringList{"create leonardo"});
    // The newest prompt comes first, and the cancelled one stays in the history.
    EXPECT_EQ(user().promptHistory, "new\n\nold\n\n");
}

TEST_F(ImageJobTest, LumaStatesAreComparedExactly)
{
    script.callable("create_image_luma", {reply(QJsonObject{{"id", "M1"}})});
    // Only the lower-case "completed" ends this job. "Completed" and "FAILED" are polled again
    // like an unknown state, and so is a reply without a state.
    script.callable("get_image_luma", {lumaState("dreaming"), lumaState("Completed", pictureUrl()),
                                       lumaState("FAILED"), reply(QJsonObject{{"other", true}}),
                                       lumaState("completed", pictureUrl())});
    gen().start(input(IMAGE_MODELS::luma, "lake", {}, 2));
    waitForPoll();
    EXPECT_EQ(storedJob(), (QStringList{"dreaming", "M1", "lake"}));
    clock().advance(2.0);
    waitForPoll();
    // The state is stored as the service wrote it, even when it is not one the job acts on.
    EXPECT_EQ(stored(ImageGenerator::statusKey), "Completed");
    // Three of the four polls fetch "FAILED", the reply without a state and "completed"; the
    // fourth runs after the completion and asks nothing. That is why five requests are expected
    // below.
    EXPECT_EQ(runPolls([&] { return !pollScheduled() && screen.events.count("finish") == 2; }), 4);
    EXPECT_EQ(idsOf(sent("get_image_luma")), QStringList(5, "M1"));
    // The last poll may end the busy state before the picture is shown.
    EXPECT_EQ(screen.events.count("result 8x6"), 1);
    EXPECT_EQ(screen.events.count("finish"), 2);
    EXPECT_EQ(analytics->events, QStringList{"create luma"});
    EXPECT_EQ(storedJob(), (QStringList{"NONE", "", ""}));
    EXPECT_EQ(server.requestCount() - requestsTo("/fn/get_image_luma") - requestsTo("/fn/create_image_luma"), 1)
        << "only the picture is fetched besides the job's own calls: the job is never deleted";

    // "failed" ends the job without an alert.
    screen = RecordingScreen();
    script.callable("create_image_luma", {reply(QJsonObject{{"id", "M2"}})});
    script.callable("get_image_luma", {lumaState("failed")});
    gen().start(input(IMAGE_MODELS::luma, "lake"));
    runPolls();
    EXPECT_EQ(screen.events, QStringList{"finish"});
}

TEST_F(ImageJobTest, ClosedScreenStopsPollingAndTheNextOneResumes)
{
    struct Row {
        IMAGE_MODELS model;
        QString create;
        LoopbackServer::Response created;
        QString poll;
        LoopbackServer::Response running;
        LoopbackServer::Response done;
        QString runningStatus;
    };
    const QList<Row> rows = {
        {IMAGE_MODELS::leonardo_anime, "create_image_leonardo2", created("R1"), "get_image_leonardo", status("PENDING"),
         status("COMPLETE", pictureUrl()), "PENDING"},
        {IMAGE_MODELS::luma, "create_image_luma", reply(QJsonObject{{"id", "R1"}}), "get_image_luma",
         lumaState("dreaming"), lumaState("completed", pictureUrl()), "dreaming"},
    };
    script.callable("delete_image_leonardo", {deleted("R1")});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.poll.toStdString());
        KestruneUser::resetShared();
        screen = RecordingScreen();
        script.callable(row.create, {row.created});
        script.callable(row.poll, {row.running, row.done});
        gen().start(input(row.model, "night train"));
        waitForPoll();
        generator.reset();  // the screen closes
        // Two poll intervals pass with the generator gone, and the count must stay at one.
        clock().advance(4.0);
        settle([] { return true; });
        EXPECT_EQ(sent(row.poll).size(), 1);
        // Closing leaves the job's keys in place, unlike cancelling, which clears them; the resume
        // depends on that.
        EXPECT_EQ(storedJob(), (QStringList{row.runningStatus, "R1", "night train"}));

        // A new process: the session state starts empty and the stored job is resumed.
        KestruneUser::resetShared();
        const std::optional<ImageGenerator::StoredJob> job = gen().resume();
        ASSERT_TRUE(job.has_value());
        // The variant is not restored: a job started as leonardo_anime comes back as plain
        // leonardo.
        EXPECT_EQ(job->model, row.model == IMAGE_MODELS::luma ? IMAGE_MODELS::luma : IMAGE_MODELS::leonardo);
        EXPECT_EQ(job->generationId, "R1");
        EXPECT_EQ(job->prompt, "night train");
        EXPECT_EQ(user().lastPrompt, "night train");
        EXPECT_FALSE(gen().resume().has_value()) << "a running job is not resumed twice";
        runPolls([&] { return !pollScheduled() && screen.events.contains("result 8x6") && screen.events.count("finish") >= 2; });
        // One request from before the screen closed and one from after the resume.
        EXPECT_EQ(idsOf(sent(row.poll)), (QStringList{"R1", "R1"}));
        EXPECT_EQ(screen.events.count("result 8x6"), 1);
        EXPECT_EQ(storedJob(), (QStringList{"NONE", "", ""}));
        EXPECT_FALSE(gen().resume().has_value());
        generator.reset();
        // The request log is emptied so that the next model's counts start from zero.
        server.clearRequests();
    }
}
