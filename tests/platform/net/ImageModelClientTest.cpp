// The image-model client against a scripted server on 127.0.0.1: request
// shape, pictures and filtered reasons, failures and the time-out.
#include "platform/net/ImageModelClient.h"

#include "platform/Services.h"
#include "platform/net/ImageDecoding.h"
#include "platform/settings/Settings.h"
#include "RemoteTestSupport.h"
#include "support/LoopbackServer.h"

#include <QJsonArray>
#include <QJsonObject>

using platform::ImageGenerationRequest;
using platform::ImageGenerationResult;
using platform::ImageModelError;
using testing_support::LoopbackServer;

namespace {

// Drives the image-model client against one scripted endpoint and checks the request it posts and
// the result it reports. start() sends a request whose completion raises calls and stores last,
// and waitForResult() pumps until calls is above zero. A test that starts more than once must
// therefore set calls back to 0 first, or the wait returns at once with the previous result. The
// location and model in this path have to match those in request(), otherwise the scripted answer
// is not the one the client asks for.
const char* const generatePath = "/v1/locations/us-central1/models/imagen-3.0-generate-002:generateImages";

// The bytes need not be a picture: any input becomes valid base64, which lets a test build an
// entry that unpacks but does not decode.
QJsonObject imageEntry(const QByteArray& bytes)
{
    return {{"mimeType", "image/png"}, {"bytesBase64Encoded", QString::fromLatin1(bytes.toBase64())}};
}

class ImageModelClientTest : public testing_support::ServicesTest {
protected:
    // Each test begins with a configured client; a test that needs it unconfigured blanks the
    // address itself.
    void SetUp() override
    {
        services().settings().set("image_model_url", server.baseUrl());
        services().settings().set("image_model_token", "model-token");
    }

    static ImageGenerationRequest request()
    {
        ImageGenerationRequest r;
        r.location = "us-central1";
        r.model = "imagen-3.0-generate-002";
        r.prompt = "a quiet harbour :: watercolor";
        r.aspectRatio = "3:4";
        r.safetyFilterLevel = "block_only_high";
        r.personFilterLevel = "allow_adult";
        return r;
    }

    // Callers may ignore the returned task, as most tests here do; the request has to go on
    // without it.
    platform::RemoteTask start(const ImageGenerationRequest& r = request())
    {
        return services().imageModel().generateImages(r, [this](const ImageGenerationResult& result) {
            ++calls;
            last = result;
        });
    }

    // Returns false if nothing completes before the pump's deadline, so callers wrap it in
    // ASSERT_TRUE before they read last.
    bool waitForResult() { return remote_test::pump(clock(), [&] { return calls > 0; }); }

    LoopbackServer server;
    int calls = 0;
    ImageGenerationResult last;
};

TEST_F(ImageModelClientTest, PostsTheSettingsThatAreSet)
{
    const QByteArray picture = remote_test::encode(remote_test::filled(2, 2, Qt::blue), "png");
    server.on(generatePath, LoopbackServer::Response::json(QJsonObject{{"images", QJsonArray{imageEntry(picture)}}}));
    start();
    ASSERT_TRUE(waitForResult());
    const LoopbackServer::Request seen = server.lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, generatePath);
    EXPECT_EQ(seen.header("authorization"), "Bearer model-token");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    // The whole object is compared, so an extra field fails as surely as a missing one. request()
    // sets no image count, so the 1 comes from a default.
    EXPECT_EQ(seen.json().toObject(), (QJsonObject{{"prompt", "a quiet harbour :: watercolor"},
                                                   {"numberOfImages", 1},
                                                   {"aspectRatio", "3:4"},
                                                   {"safetyFilterLevel", "block_only_high"},
                                                   {"personFilterLevel", "allow_adult"}}));
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last.images.size(), 1);
}

TEST_F(ImageModelClientTest, AnswersByContent)
{
    const QByteArray red = remote_test::encode(remote_test::filled(3, 3, Qt::red), "png");
    const QByteArray green = remote_test::encode(remote_test::filled(3, 3, Qt::green), "png");
    struct Row {
        const char* name;
        LoopbackServer::Response answer;
        bool ok;
        ImageModelError::Kind kind;  // when not ok
        int images;
        // Must hold one entry for each expected image, because the loop below reads it by index.
        QList<bool> decodes;         // per returned image
        QString reason;
    };
    // An entry with valid base64 is returned even if its bytes are no picture: the first row
    // yields two images that decode as {false, true}. An entry whose base64 is invalid is left
    // out, so the "***" row ends with no images and becomes badAnswer.
    const Row rows[] = {
        {"one of two undecodable",
         LoopbackServer::Response::json(QJsonObject{
             {"images", QJsonArray{imageEntry("this is not a picture"), imageEntry(green)}}}),
         true, {}, 2, {false, true}, {}},
        {"filtered, one image passes",
         LoopbackServer::Response::json(QJsonObject{{"images", QJsonArray{imageEntry(red)}},
                                                    {"filteredReason", "one image held back"}}),
         true, {}, 1, {true}, "one image held back"},
        // A 200 that holds no picture and gives no reason is a failure, not an empty success.
        {"data that is not base64",
         LoopbackServer::Response::json(QJsonObject{
             {"images", QJsonArray{QJsonObject{{"mimeType", "image/png"}, {"bytesBase64Encoded", "***"}}}}}),
         false, ImageModelError::Kind::badAnswer, 0, {}, {}},
        {"no images and no reason", LoopbackServer::Response::json(QJsonObject{{"images", QJsonArray{}}}), false,
         ImageModelError::Kind::badAnswer, 0, {}, {}},
        {"an empty object", LoopbackServer::Response::json(QJsonObject{}), false, ImageModelError::Kind::badAnswer, 0,
         {}, {}},
        {"all filtered",
         LoopbackServer::Response::json(QJsonObject{{"images", QJsonArray{}}, {"filteredReason", "unsafe prompt"}}),
         false, ImageModelError::Kind::allFiltered, 0, {}, "unsafe prompt"},
        {"error answer", LoopbackServer::Response::text("quota exceeded", 429), false,
         ImageModelError::Kind::unsuccessfulRequest, 0, {}, {}},
        {"not JSON", LoopbackServer::Response::text("<html></html>"), false, ImageModelError::Kind::badAnswer, 0, {}, {}},
    };
    for (const Row& row : rows) {
        server.on(generatePath, row.answer);
        // Without this reset, waitForResult() would return at once and the checks would read the
        // previous row's result.
        calls = 0;
        start();
        ASSERT_TRUE(waitForResult()) << row.name;
        remote_test::settle(clock());
        EXPECT_EQ(calls, 1) << row.name;
        EXPECT_EQ(last.ok(), row.ok) << row.name;
        if (!row.ok) {
            // Stops the test before the next lines reach into an error that is not there.
            ASSERT_TRUE(last.error) << row.name;
            EXPECT_EQ(last.error->kind, row.kind) << row.name;
            EXPECT_FALSE(last.error->localizedDescription().isEmpty()) << row.name;
        }
        // Has to be an ASSERT, since the loop indexes last.images up to row.images.
        ASSERT_EQ(last.images.size(), row.images) << row.name;
        for (int i = 0; i < row.images; ++i) {
            EXPECT_EQ(last.images.at(i).mimeType, "image/png") << row.name;
            EXPECT_EQ(!platform::decodeImage(last.images.at(i).data).isNull(), row.decodes.at(i)) << row.name << i;
        }
        // Checked for failures too: the all-filtered row keeps its reason, and the other failing
        // rows must report none.
        EXPECT_EQ(last.filteredReason, row.reason) << row.name;
    }
}

TEST_F(ImageModelClientTest, GivesUpAfterTheTimeOut)
{
    LoopbackServer::Response stalled = LoopbackServer::Response::json(QJsonObject{{"images", QJsonArray{}}});
    // This delay is real time on the server, while the time-out runs on the virtual clock, so the
    // test reaches 180 seconds without waiting for them.
    stalled.delayMs = 5000;
    server.on(generatePath, stalled);
    ImageGenerationRequest r = request();
    // The two steps below, 179.5 and 0.5, add up to this default. If the default changes, this
    // line fails first and shows why.
    ASSERT_EQ(r.timeoutSeconds, 180.0);
    start(r);
    // Pumping does not move virtual time, so none of the 180 seconds has been used when the
    // request arrives.
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return server.requestCount() == 1; }));
    clock().advance(179.5);
    remote_test::settle(clock());
    EXPECT_EQ(calls, 0);
    clock().advance(0.5);
    // Nothing is pumped between the advance and this check, so reaching 180.0 must itself deliver
    // the completion.
    EXPECT_EQ(calls, 1);
    ASSERT_FALSE(last.ok());
    EXPECT_EQ(last.error->kind, ImageModelError::Kind::timedOut);
    // The answer now arrives after the time-out, and the unchanged count shows that it does not
    // complete the request a second time.
    server.releaseStalled();
    remote_test::settle(clock());
    EXPECT_EQ(calls, 1);
}

TEST_F(ImageModelClientTest, RefusesNamesThatAreNotPathComponents)
{
    // The model name becomes part of the request path. These would climb out of the folder, add a
    // component, leave one empty, or begin a query string.
    for (const QString& model : {QString("../admin"), QString("a/b"), QString(""), QString("x?y=1")}) {
        ImageGenerationRequest r = request();
        r.model = model;
        calls = 0;
        start(r);
        ASSERT_TRUE(waitForResult()) << model.toStdString();
        EXPECT_FALSE(last.ok()) << model.toStdString();
    }
    // The address is blanked after the client has already been used, so the client must take up
    // the changed setting for the next request.
    services().settings().set("image_model_url", "");
    calls = 0;
    start();
    ASSERT_TRUE(waitForResult());
    ASSERT_FALSE(last.ok());
    EXPECT_EQ(last.error->kind, ImageModelError::Kind::notConfigured);
    // Covers all five starts above: the four refused names and the missing address.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ImageModelClientTest, TokenNeverFollowsARedirectToAnotherHost)
{
    LoopbackServer elsewhere;
    elsewhere.on(generatePath, LoopbackServer::Response::json(QJsonObject{{"images", QJsonArray{}}}));
    // Status 307 asks the client to repeat the same POST at the new address, so following it would
    // bring the request to the second server.
    server.on(generatePath, LoopbackServer::Response::redirect(elsewhere.url(generatePath), 307));
    start();
    ASSERT_TRUE(waitForResult());
    EXPECT_FALSE(last.ok());
    // This is the decisive check. The second server's empty image list would also end in a
    // failure, so last.ok() alone could not tell whether the redirect was followed.
    EXPECT_EQ(elsewhere.requestCount(), 0);
}

} // namespace
