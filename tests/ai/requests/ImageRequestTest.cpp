// The one-shot image requests (Flux, Imagen, DALLE) and AI Magic against a
// scripted server on 127.0.0.1: what is sent, what the screen receives, the
// alert of each failure, and the token rule for late answers.
#include "ImageRequestFixture.h"

#include "ai/image/requests/ImageRequest.h"
#include "ai/image/requests/PromptMagic.h"
#include "catalogue/StyleType.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace image_test;

namespace {

// Sends single image requests through the generator and checks the bodies the server received, the
// events the screen got and the analytics. Most tests are tables of rows: a row scripts its
// replies, resets the recorded screen and the generator, starts one request and settles until it
// has ended. Replies are taken from a list per path, so the order of scripting is the order of
// answering. Where a late answer matters, a reply is delayed in real time and a second request
// proves that answers kept arriving.
const char* const imagenPath = "/v1/locations/us-central1/models/imagen-3.0-generate-002:generateImages";
const QString nsfwTail = ".\n\nPossible NSFW content. Trying rewording your prompt.";

// The fixed id matters when the status is not final: the generator then asks again under
// /v1/predictions/pred7. An empty output is left out of the object.
LoopbackServer::Response prediction(const QString& status, const QString& output = {})
{
    QJsonObject o{{"id", "pred7"}, {"status", status}};
    if (!output.isEmpty())
        o.insert("output", output);
    return LoopbackServer::Response::json(o);
}

// Bytes that are no picture are encoded all the same, so a row can send valid base64 that fails
// only when the image is decoded. An empty list gives an empty "images" array, not a missing one.
LoopbackServer::Response imagenAnswer(const QList<QByteArray>& pictures, const QString& filteredReason = {})
{
    QJsonArray images;
    for (const QByteArray& bytes : pictures)
        images.append(QJsonObject{{"mimeType", "image/png"}, {"bytesBase64Encoded", QString::fromLatin1(bytes.toBase64())}});
    QJsonObject o{{"images", images}};
    if (!filteredReason.isEmpty())
        o.insert("filteredReason", filteredReason);
    return LoopbackServer::Response::json(o);
}

QSet<QString> keysOf(const QJsonObject& o)
{
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

} // namespace

// Scripts every service so that each model ends with the picture.
class ComposedPromptTest : public ImageRequestTest {
protected:
    // Each path gets a single reply, as each model runs once; a repeated create would meet the
    // script's failure answer. Imagen returns its picture inside the reply, 5 by 4, while the
    // others return a URL to the 8 by 6 file, so the result event tells the two ways apart.
    void scriptSuccess()
    {
        script.add("/v1/predictions", {prediction("succeeded", pictureUrl())});
        script.add(imagenPath, {imagenAnswer({png(5, 4)})});
        script.callable("get_image_openaix", {reply(QJsonObject{{"data", QJsonArray{QJsonObject{{"url", pictureUrl()}}}}})});
        script.callable("create_image_leonardo2", {reply(QJsonObject{{"sdGenerationJob", QJsonObject{{"generationId", "L1"}}}})});
        script.callable("get_image_leonardo",
                        {reply(QJsonObject{{"generations_by_pk",
                                            QJsonObject{{"status", "COMPLETE"},
                                                        {"generated_images", QJsonArray{QJsonObject{{"url", pictureUrl()}}}}}}})});
        script.callable("delete_image_leonardo", {reply(QJsonObject{})});
        script.callable("create_image_luma", {reply(QJsonObject{{"id", "M1"}})});
        script.callable("get_image_luma",
                        {reply(QJsonObject{{"state", "completed"}, {"assets", QJsonObject{{"image", pictureUrl()}}}})});
    }

    // The prompt text the model's service received.
    QString sentPrompt(IMAGE_MODELS model) const
    {
        // A request that was never sent gives an empty string, because value(0) on an empty list
        // is a default object. Index 0 is the current row's request only while the log is cleared
        // between rows.
        switch (model) {
        case IMAGE_MODELS::flux:
            return bodies("/v1/predictions").value(0).value("input").toObject().value("prompt").toString();
        // The sdxl model is served by the Imagen endpoint, so its prompt is read from there.
        case IMAGE_MODELS::sdxl:
            return bodies(imagenPath).value(0).value("prompt").toString();
        case IMAGE_MODELS::dalle:
            return sent("get_image_openaix").value(0).value("prompt").toString();
        case IMAGE_MODELS::luma:
            return sent("create_image_luma").value(0).value("prompt").toString();
        // What is left are the Leonardo models, which share this callable when no style element is
        // chosen.
        default:
            return sent("create_image_leonardo2").value(0).value("prompt").toString();
        }
    }
};

TEST_F(ComposedPromptTest, PerModelSentTextHistoryLastPromptAndPromptField)
{
    const QString typed = "fox // in snow";
    const QString keys = "oil, canvas";
    const QString composed = typed + " :: " + keys;
    // The text from "//" on is blanked out, not cut off. "fox // in snow" has 14 characters; the
    // first 4 stay and the other 10 become spaces. The style keys are still sent after them, so
    // the blanking covers only what the user typed.
    const QString stripped = "fox " + QString(10, ' ');
    struct Row {
        IMAGE_MODELS model;
        QString sent;
        QString history;
        QString lastPrompt;
        QString promptField;  // the screen's prompt field after the request started
    };
    // There are three patterns. Flux sends the style keys but leaves the prompt field alone, Dalle
    // and Imagen also write the composed text into the field, and Leonardo and Luma ignore the
    // keys. History and last prompt keep the "//" part that the service does not get.
    const QList<Row> rows = {
        {IMAGE_MODELS::flux, stripped + " :: " + keys, composed + "\n\n", composed, typed},
        {IMAGE_MODELS::dalle, stripped + " :: " + keys, composed + "\n\n", composed, composed},
        {IMAGE_MODELS::sdxl, stripped + " :: " + keys, composed + "\n\n", composed, composed},
        {IMAGE_MODELS::leonardo, stripped, typed + "\n\n", typed, typed},
        {IMAGE_MODELS::luma, stripped, typed + "\n\n", typed, typed},
    };
    scriptSuccess();
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.model));
        // The history lives in the shared user, so without this reset a row would also see the
        // prompts of the rows before it.
        KestruneUser::resetShared();
        screen = RecordingScreen();
        // The field starts with the typed text, so a row that expects it unchanged shows that the
        // model composed nothing into it.
        screen.prompt = typed;
        generator.reset();
        gen().start(input(row.model, typed, keys));
        // Leonardo and Luma leave one more poll waiting after the picture, so the row ends only
        // when that has run too and cannot reach into the next row.
        runPolls([&] { return !pollScheduled() && screen.events.filter("result ").size() == 1; });
        EXPECT_EQ(sentPrompt(row.model), row.sent);
        EXPECT_EQ(user().promptHistory, row.history);
        EXPECT_EQ(user().lastPrompt, row.lastPrompt);
        EXPECT_EQ(screen.prompt, row.promptField);
        EXPECT_TRUE(screen.events.contains("result 8x6") || screen.events.contains("result 5x4"))
            << screen.events.join(" | ").toStdString();
        server.clearRequests();
    }
}

// All the services are scripted to fail, because only the bodies that were sent matter here and a
// failed request ends soonest.
TEST_F(ImageRequestTest, ExactRequestKeys)
{
    // The style is found in the shared catalogue by its id. The weight 0.5 has an exact binary
    // form, so it passes from float to JSON number unchanged.
    StyleType style;
    style.styleID = 2;
    style.elementID = "el-ink";
    style.weight = 0.5f;
    KestruneData::shared().styleTypes = {style};
    script.callable("create_image_leonardo2", {failure()});
    script.callable("create_image_leonardo_elements", {failure()});
    script.callable("create_image_luma", {failure()});
    script.callable("get_image_openaix", {failure()});
    script.add("/v1/predictions", {LoopbackServer::Response::text("no", 500)});

    // An assertion that fails in here leaves only the lambda, and the test goes on to the next
    // run.
    auto run = [&](ImageRequestInput in) {
        screen = RecordingScreen();
        generator.reset();
        gen().start(in);
        ASSERT_TRUE(settle([&] { return finished(); }));
    };
    // The style keys are given on purpose: the exact comparison of the body below shows that this
    // model drops them.
    ImageRequestInput anime = input(IMAGE_MODELS::leonardo_anime, "ink fox", "never sent", 3);
    run(anime);
    ImageRequestInput styled = input(IMAGE_MODELS::leonardo, "ink fox", {}, 1);
    // Having a style id sends the request to the elements callable instead of the plain one.
    styled.styleID = 2;
    run(styled);
    run(input(IMAGE_MODELS::luma, "moon", {}, 4));
    run(input(IMAGE_MODELS::dalle, "sun", {}, 1));
    run(input(IMAGE_MODELS::flux, "rain", {}, 3));

    const QJsonObject plain = sent("create_image_leonardo2").value(0);
    // The whole object is compared, so an extra key fails as well as a wrong value. Aspect 3 gives
    // 1360 by 768 here and "4:3" for Flux, so each service has a mapping of its own.
    EXPECT_EQ(plain, (QJsonObject{{"prompt", "ink fox"}, {"width", 1360}, {"height", 768},
                                  {"presetStyle", "CINEMATIC"}, {"modelName", "anime"}}));
    const QJsonObject elements = sent("create_image_leonardo_elements").value(0);
    // Five keys are checked by value below; the count catches one that was added or lost.
    EXPECT_EQ(keysOf(elements).size(), 7);
    EXPECT_EQ(elements.value("elementId").toString(), "el-ink");
    EXPECT_DOUBLE_EQ(elements.value("elementWeight").toDouble(), 0.5);
    EXPECT_EQ(elements.value("width").toInt(), 768);
    EXPECT_EQ(elements.value("height").toInt(), 1360);
    EXPECT_EQ(elements.value("modelName").toString(), "best");
    EXPECT_EQ(sent("create_image_luma").value(0),
              (QJsonObject{{"prompt", "moon"}, {"aspectRatio", "3:4"}, {"model", "photon-1"}}));
    EXPECT_EQ(sent("get_image_openaix").value(0),
              (QJsonObject{{"prompt", "sun"}, {"imageSize", "1024x1792"}, {"render_quality", "standard"},
                           {"render_style", "vivid"}}));
    // The proxy takes the body as it is, without the "data" wrapper of the callables, hence bodies
    // and not sent.
    const QJsonObject flux = bodies("/v1/predictions").value(0);
    EXPECT_EQ(flux.value("model").toString(), "flux-1.1-pro");
    EXPECT_EQ(flux.value("input").toObject(), (QJsonObject{{"prompt", "rain"}, {"aspect_ratio", "4:3"},
                                                           {"output_format", "png"}, {"safety_tolerance", 5}}));
}

TEST_F(ImageRequestTest, AlertOfEachFailure)
{
    struct Row {
        const char* name;
        IMAGE_MODELS model;
        // Kept as a function because the server it scripts is made only when the row's turn comes.
        std::function<void(Script&)> scriptIt;
        QString alert;
    };
    const QString leonardoServer = "Unable to getRenderedImage. Server error.";
    const QString noAnswer = "Unable to process request. Server didn't respond. Please try again in a minute.";
    const QString names = "Unable to process request. Try removing any specific names from the prompt. Just describe the style.";
    const QString minute = "Unable to process request. Please try again in a minute.";
    const QString unreadable =
        "Unable to process request. The image service failed: its answer could not be read. Please try again in a minute.";
    // The service turning the prompt down, as the callables answer it.
    auto refusal = [] {
        // The error status is what tells a refusal from a breakdown: INVALID_ARGUMENT leads to the
        // advice about names, while the INTERNAL of failure() leads to an alert about the service.
        return LoopbackServer::Response::json(
            QJsonObject{{"error", QJsonObject{{"status", "INVALID_ARGUMENT"}, {"message", "bad words"}}}}, 400);
    };
    // A reason is quoted when the service gave one in readable form, such as the JSON "detail"
    // quota; an HTML page is left out and only the code 502 remains. A full stop at the end of the
    // reason is not doubled: "quota used up." is followed by a single one. The words "everything
    // failed" are found anywhere in the message and choose the alert about a server that didn't
    // respond.
    const QList<Row> rows = {
        {"flux 500 with a reason", IMAGE_MODELS::flux,
         [](Script& s) { s.add("/v1/predictions", {LoopbackServer::Response::text("{\"detail\":\"quota\"}", 500)}); },
         "Unable to process request. The image service failed: error 500, quota. Please try again in a minute."},
        {"flux 502 with a page for a body", IMAGE_MODELS::flux,
         [](Script& s) { s.add("/v1/predictions", {LoopbackServer::Response::text("<html>bad gateway</html>", 502)}); },
         "Unable to process request. The image service failed: error 502. Please try again in a minute."},
        {"dalle server error", IMAGE_MODELS::dalle, [](Script& s) { s.callable("get_image_openaix", {failure()}); },
         "Unable to process request. The image service failed: boom. Please try again in a minute."},
        {"dalle prompt refused", IMAGE_MODELS::dalle,
         [refusal](Script& s) { s.callable("get_image_openaix", {refusal()}); }, names},
        {"dalle reply of no known shape", IMAGE_MODELS::dalle,
         [](Script& s) { s.callable("get_image_openaix", {LoopbackServer::Response::json(QJsonObject{{"result", 7}})}); },
         unreadable},
        {"imagen error", IMAGE_MODELS::sdxl,
         [](Script& s) { s.add(imagenPath, {LoopbackServer::Response::text("down", 503)}); }, minute},
        {"leonardo everything failed", IMAGE_MODELS::leonardo,
         [](Script& s) { s.callable("create_image_leonardo2", {failure("oh no, everything failed")}); }, noAnswer},
        {"leonardo create server error", IMAGE_MODELS::leonardo_fast,
         [](Script& s) { s.callable("create_image_leonardo2", {failure("quota used up.")}); },
         "Unable to process request. The image service failed: quota used up. Please try again in a minute."},
        {"leonardo prompt refused", IMAGE_MODELS::leonardo_fast,
         [refusal](Script& s) { s.callable("create_image_leonardo2", {refusal()}); }, names},
        {"leonardo status error", IMAGE_MODELS::leonardo,
         [](Script& s) {
             // The create has to succeed so that the failure falls on the status request, which
             // has an alert of its own.
             s.callable("create_image_leonardo2", {reply(QJsonObject{{"sdGenerationJob", QJsonObject{{"generationId", "L9"}}}})});
             s.callable("get_image_leonardo", {failure()});
         },
         leonardoServer},
        {"luma everything failed", IMAGE_MODELS::luma,
         [](Script& s) { s.callable("create_image_luma", {failure("everything failed")}); }, noAnswer},
        {"luma create error", IMAGE_MODELS::luma, [](Script& s) { s.callable("create_image_luma", {failure()}); }, minute},
        {"luma status error", IMAGE_MODELS::luma,
         [](Script& s) {
             s.callable("create_image_luma", {reply(QJsonObject{{"id", "M9"}})});
             s.callable("get_image_luma", {failure()});
         },
         "Unable to getRenderedImageLuma Server error."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh server for each row keeps replies and requests apart, and the three addresses
        // are pointed at it before anything starts. The generator made for the previous row is
        // dropped before the new one is built on these settings.
        LoopbackServer rowServer;
        Script rowScript(rowServer);
        services().settings().set("callable_base_url", rowServer.url("/fn/"));
        services().settings().set("ai_proxy_url", rowServer.baseUrl() + "/");
        services().settings().set("image_model_url", rowServer.baseUrl());
        row.scriptIt(rowScript);
        screen = RecordingScreen();
        generator.reset();
        gen().start(input(row.model));
        // The alert follows the finish, so waiting for the finish alone could look too early.
        ASSERT_TRUE(settle([&] { return screen.events.filter(QRegularExpression("^(finish|error)")).size() >= 2; }));
        // Dalle and Imagen first report a composed prompt; the filter drops that event so one
        // expectation fits all rows.
        const QStringList events = screen.events.filter(QRegularExpression("^(finish|error|result)"));
        EXPECT_EQ(events, (QStringList{"finish", "error " + row.alert}));
        // The status was read inside finishGeneration, so this shows that the stored job was
        // cleared before the screen was told.
        EXPECT_EQ(screen.storedStatusAtFinish, QStringList{"NONE"});
        EXPECT_FALSE(pollScheduled());
        // The list is not cleared in this loop, so it covers the rows run so far: a failed request
        // tracks nothing.
        EXPECT_TRUE(analytics->events.isEmpty());
    }
}

TEST_F(ImageRequestTest, FluxTimesOutAfterSixtySeconds)
{
    script.add("/v1/predictions", {prediction("processing")});
    // Registered on the server directly and not through the script, so this answer does not run
    // out however often it is asked.
    server.on("/v1/predictions/pred7", prediction("processing"));
    gen().start(input(IMAGE_MODELS::flux));
    // The limit of 70 lies above the 60 seconds, so a request that never timed out would end in a
    // failed check and not in an endless loop.
    for (int second = 0; second < 70 && !finished(); ++second) {
        // Time moves only once something is due within the next second, which means that the
        // answer in flight has arrived. Otherwise the virtual clock could run ahead of the real
        // server. The 1e-9 allows for rounding in the sums of seconds.
        ASSERT_TRUE(settle([&] {
            const double due = clock().nextDueTime();
            return finished() || (due >= 0 && due <= clock().now() + 1.0 + 1e-9);
        }));
        if (!finished())
            clock().advance(1.0);
        settle([] { return true; });
    }
    ASSERT_TRUE(settle([&] { return screen.events.size() >= 2; }));
    // The steps are one second each, so the time-out must fire on the sixtieth, neither earlier
    // nor a step late.
    EXPECT_DOUBLE_EQ(clock().now(), 60.0);
    ASSERT_EQ(screen.events.size(), 2) << screen.events.join(" | ").toStdString();
    EXPECT_EQ(screen.events.at(0), "finish");
    // One full stop after the service's text, and a time-out is no content problem.
    EXPECT_EQ(screen.events.at(1), "error Error creating image: The prediction did not finish within 60 seconds."
                                   "\n\nThe image took too long to make. Please try again.");
    // The prompt stays in the history whatever happened.
    EXPECT_EQ(user().promptHistory, "a red fox\n\n");
}

TEST_F(ImageRequestTest, FluxLateResultOfCancelledRequestIsDropped)
{
    LoopbackServer::Response late = prediction("succeeded", pictureUrl("late.png"));
    // These delays are real time. The cancelled request's answer comes after 150 ms, while the
    // second request still waits for its own at 600 ms, so a stale answer would have a running
    // request to disturb.
    late.delayMs = 150;
    LoopbackServer::Response second = prediction("succeeded", pictureUrl());
    second.delayMs = 600;
    script.add("/v1/predictions", {late, second});
    LoopbackServer::Response latePicture;
    // The late picture is a real one of another size, so showing it by mistake would appear as
    // "result 10x10".
    latePicture.body = png(10, 10);
    latePicture.contentType = "image/png";
    server.on("/files/late.png", latePicture);

    gen().start(input(IMAGE_MODELS::flux, "first"));
    // The first request must have reached the server before the cancel; that way it takes the
    // first scripted reply and the second request takes the other.
    ASSERT_TRUE(settle([&] { return server.requestCount() == 1; }));
    gen().cancel();
    gen().start(input(IMAGE_MODELS::flux, "second"));
    ASSERT_TRUE(settle([&] { return screen.events.size() >= 2; }));
    clock().runPending();

    // The cancelled request adds nothing here, not even a finish.
    EXPECT_EQ(screen.events, (QStringList{"result 8x6", "finish"}));
    EXPECT_EQ(requestsTo("/files/late.png"), 0);
    EXPECT_EQ(analytics->events, QStringList{"create flux"});
    // Both prompts are kept, the newest first, although the first request was cancelled.
    EXPECT_EQ(user().promptHistory, "second\n\nfirst\n\n");
}

TEST_F(ImageRequestTest, ImagenAnswers)
{
    struct Row {
        const char* name;
        LoopbackServer::Response answer;
        QStringList events;
        QStringList analytics;
    };
    // The first picture that can be decoded is shown, so with "junk" in front the 3 by 2 one is
    // taken. A reason for filtering does not matter as long as a picture came along. The analytics
    // event appears only in the rows that show one.
    const QList<Row> rows = {
        {"filtered with an image", imagenAnswer({png(5, 4)}, "one held back"), {"result 5x4", "finish"}, {"create imagen"}},
        {"first undecodable, second kept", imagenAnswer({"junk", png(3, 2)}), {"result 3x2", "finish"}, {"create imagen"}},
        {"all filtered", imagenAnswer({}, "all held back"),
         {"finish", "error Unable to process request. Please try again in a minute."}, {}},
        // A 200 that leaves nothing to show ends with the alert too.
        {"undecodable", imagenAnswer({"not a picture"}),
         {"finish", "error Unable to process request. Please try again in a minute."}, {}},
        {"no images and no reason", imagenAnswer({}),
         {"finish", "error Unable to process request. Please try again in a minute."}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One reply is added per row and one is taken, so the list is empty again when the next
        // row adds its own.
        script.add(imagenPath, {row.answer});
        screen = RecordingScreen();
        analytics->events.clear();
        generator.reset();
        gen().start(input(IMAGE_MODELS::sdxl, "owl", "ink", 4));
        ASSERT_TRUE(settle([&] { return finished(); }));
        clock().runPending();
        QStringList events = screen.events;
        events.removeFirst();  // "prompt owl :: ink"
        EXPECT_EQ(events, row.events);
        EXPECT_EQ(analytics->events, row.analytics);
    }
    // The log is not cleared between rows, but they all send the same input, so the first body
    // speaks for them.
    const QJsonObject body = bodies(imagenPath).value(0);
    EXPECT_EQ(body.value("prompt").toString(), "owl :: ink");
    EXPECT_EQ(body.value("aspectRatio").toString(), "3:4");
    EXPECT_EQ(body.value("numberOfImages").toInt(), 1);
    EXPECT_EQ(body.value("safetyFilterLevel").toString(), "block_only_high");
    EXPECT_EQ(body.value("personFilterLevel").toString(), "allow_adult");
    EXPECT_FALSE(body.contains("negativePrompt"));
}

TEST_F(ImageRequestTest, DalleNeedsItsEndpointAndDropsAPictureAfterCancel)
{
    ImageRequestInput noEndpoint = input(IMAGE_MODELS::dalle);
    noEndpoint.urlString.clear();
    gen().start(noEndpoint);
    // Nothing was settled in between: without an endpoint the request ends inside start, before
    // the prompt reaches the history or the server.
    EXPECT_EQ(screen.events, QStringList{"finish"});
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(user().promptHistory.isEmpty());

    // A cancel while the callable runs: its URL arrives and nothing follows.
    screen = RecordingScreen();
    LoopbackServer::Response slow = reply(QJsonObject{{"data", QJsonArray{QJsonObject{{"url", pictureUrl()}}}}});
    // The cancelled reply needs 100 ms and the second model's 400 ms, so the URL arrives while the
    // other request is still running.
    slow.delayMs = 100;
    script.callable("get_image_openaix", {slow});
    gen().start(input(IMAGE_MODELS::dalle, "sun", "gold"));
    ASSERT_TRUE(settle([&] { return server.requestCount() == 1; }));
    gen().cancel();
    // A second request of another model shows that replies keep flowing.
    LoopbackServer::Response slowImagen = imagenAnswer({png(5, 4)});
    slowImagen.delayMs = 400;
    script.add(imagenPath, {slowImagen});
    gen().start(input(IMAGE_MODELS::sdxl, "moon"));
    ASSERT_TRUE(settle([&] { return finished(); }));
    clock().runPending();
    // The cancelled request had already composed its prompt, which stays in the record. Without
    // style keys the prompt goes out bare, with no " :: " after it.
    EXPECT_EQ(screen.events, (QStringList{"prompt sun :: gold", "prompt moon", "result 5x4", "finish"}));
    // The cancelled reply did bring a URL, but its picture was never asked for.
    EXPECT_EQ(requestsTo("/files/"), 0);
}

TEST_F(ImageRequestTest, DownloadWithoutDataOrPicture)
{
    struct Row {
        const char* file;
        QStringList events;
        QStringList analytics;
    };
    // The missing file answers 404 and raises the alert. The HTML page arrives as data that is no
    // picture: it ends without an alert, yet counts in the analytics like the real picture, so the
    // event depends on the download and not on the decoding.
    const QList<Row> rows = {
        {"gone.png", {"finish", "error " + QString::fromLatin1(ImageRequest::downloadFailedMessage)}, {}},
        {"junk.png", {"finish"}, {"create dalle"}},
        {"result.png", {"result 8x6", "finish"}, {"create dalle"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        script.callable("get_image_openaix", {reply(QJsonObject{{"data", QJsonArray{QJsonObject{{"url", pictureUrl(row.file)}}}}})});
        screen = RecordingScreen();
        analytics->events.clear();
        generator.reset();
        gen().start(input(IMAGE_MODELS::dalle, "sun"));
        ASSERT_TRUE(settle([&] { return finished(); }));
        QStringList events = screen.events;
        events.removeFirst();  // "prompt sun"
        EXPECT_EQ(events, row.events);
        EXPECT_EQ(analytics->events, row.analytics);
    }
    // A reply without a URL ends quietly.
    script.callable("get_image_openaix", {reply(QJsonObject{{"data", QJsonArray{QJsonObject{{"url", "not a url"}}}}})});
    screen = RecordingScreen();
    generator.reset();
    gen().start(input(IMAGE_MODELS::dalle, "sun"));
    ASSERT_TRUE(settle([&] { return finished(); }));
    // Text that is no usable URL ends the request without an alert, unlike a download that fails.
    EXPECT_EQ(screen.events, (QStringList{"prompt sun", "finish"}));
}

TEST_F(ImageRequestTest, PromptMagicAsksAndAnswers)
{
    // Only a plain string counts as an answer. The failure and the reply holding an object both
    // reach the callback as nullopt, so the caller is told in each case.
    script.callable("get_prompt_magic", {reply("A fox in a snowy forest, golden hour"), failure(),
                                         reply(QJsonObject{{"text", "no"}})});
    PromptMagic magic;
    QList<std::optional<QString>> answers;
    for (int i = 0; i < 3; ++i) {
        magic.requestPromptMagic("fox in snow", [&](const std::optional<QString>& p) { answers.append(p); });
        // Each answer is awaited before the next request, which keeps the answers in the order of
        // the script.
        ASSERT_TRUE(settle([&] { return answers.size() == i + 1; }));
    }
    EXPECT_EQ(answers, (QList<std::optional<QString>>{QString("A fox in a snowy forest, golden hour"), std::nullopt,
                                                       std::nullopt}));
    EXPECT_EQ(sent("get_prompt_magic").value(0), (QJsonObject{{"prompt", "fox in snow"}}));

    // A screen that closed hears nothing.
    script.callable("get_prompt_magic", {reply("late")});
    // Declared outside the block, because the callback refers to it and could outlive the object
    // that was asked.
    bool called = false;
    {
        PromptMagic closing;
        closing.requestPromptMagic("idea", [&](const std::optional<QString>&) { called = true; });
    }
    // Three requests from the loop and this one make four, so the request did go out although its
    // sender was already destroyed.
    ASSERT_TRUE(settle([&] { return server.requestCount() == 4; }));
    PromptMagic after;
    script.callable("get_prompt_magic", {reply("next")});
    std::optional<QString> next;
    after.requestPromptMagic("idea", [&](const std::optional<QString>& p) { next = p; });
    // A later answer has now come through, so checking that the closed one stayed silent is not
    // done too early.
    ASSERT_TRUE(settle([&] { return next.has_value(); }));
    EXPECT_FALSE(called);
}
