// The fake backend, driven through the program's own clients as the running
// program wires them: every callable with a good request and with each key
// missing, jobs finishing after their polls, the prediction proxy, the image
// model, hosted files, records and fixtures, and the injected failures.
#include "FakeBackend.h"
#include "FakePictures.h"

#include "platform/Services.h"
#include "platform/net/CallableClient.h"
#include "platform/net/CloudDatabaseClient.h"
#include "platform/net/ImageDecoding.h"
#include "platform/net/ImageDownload.h"
#include "platform/net/ImageModelClient.h"
#include "platform/net/PredictionClient.h"
#include "platform/settings/Settings.h"
#include "RemoteTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

using fake_backend::FakeBackend;
using platform::CallableResult;
using platform::ImageDownloadOutcome;
using platform::ImageDownloadResult;

namespace {

// Wraps an encoded picture in the form the callables take, such as "data:image/jpeg;base64,..."
// for "jpeg". The default PNG is lossless, so colours sent this way can be compared exactly.
QString dataUrl(const QImage& image, const char* format = "png")
{
    return QStringLiteral("data:image/%1;base64,").arg(QLatin1String(format)) +
           QString::fromLatin1(remote_test::encode(image, format).toBase64());
}

// The value at a path of keys (a number stands for a list index).
QJsonValue at(QJsonValue value, const QStringList& path)
{
    // A step such as "0" parses as a number and picks a list element, while "url" does not and
    // picks a key. A step that leads nowhere gives an undefined value, which reads as an empty
    // string, so a wrong path shows up as a failed check and not as a crash.
    for (const QString& step : path) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    return value;
}

// Runs the program's clients against a fake backend of the test's own. Tests usually chain the
// helpers: call() gets the answer, at() finds a value in it, and picture() downloads the link
// found there.
class FakeBackendTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // The backend is started before its settings are read and copied into the program's.
        // Should the start fail, this ASSERT leaves SetUp and GoogleTest skips the test's body.
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
    }

    // Calls by name and waits for the answer, good or refused. If none comes in time, the
    // expectation fails and a default result is returned, so the test goes on with that.
    CallableResult call(const QString& name, const QJsonObject& data)
    {
        int calls = 0;
        CallableResult result;
        services().callables().call(name, data, [&](const CallableResult& r) {
            ++calls;
            result = r;
        });
        EXPECT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }, 20000)) << name.toStdString();
        return result;
    }

    // Fetches with the program's own downloader, so a link counts as good only if the program
    // could show its picture.
    ImageDownloadResult download(const QString& url)
    {
        int calls = 0;
        ImageDownloadResult result;
        platform::ImageDownload::fetch(QUrl(url), [&](const ImageDownloadResult& r) {
            ++calls;
            result = r;
        });
        EXPECT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }, 20000));
        return result;
    }

    // Also records a failure when the link leads to no picture; a test that goes on to compare the
    // size then fails on that as well.
    QImage picture(const QString& url)
    {
        const ImageDownloadResult r = download(url);
        EXPECT_EQ(r.outcome, ImageDownloadOutcome::picture) << url.toStdString();
        return r.image;
    }

    // Starts a new job at each call and returns its id, which is empty if any step of the answer
    // is missing. The polling test relies on the 320 by 200 asked for here.
    QString leonardoJob()
    {
        return call("create_image_leonardo2", {{"prompt", "p"}, {"width", 320}, {"height", 200}, {"presetStyle", "CINEMATIC"}, {"modelName", "best"}})
            .data.toObject().value("response").toObject().value("sdGenerationJob").toObject().value("generationId").toString();
    }

    // A new backend for each test keeps jobs, saved records, request counts and injected failures
    // from leaking into the next one.
    FakeBackend backend;
};

TEST_F(FakeBackendTest, EveryCallableAnswersAtItsPathAndChecksItsKeys)
{
    QImage photo(64, 32, QImage::Format_ARGB32);
    photo.fill(QColor(200, 30, 30));
    const QString png = dataUrl(photo);
    // JPEG has no alpha channel, so the picture is converted to a format without one before it is
    // encoded.
    const QString jpg = dataUrl(photo.convertToFormat(QImage::Format_RGB32), "jpeg");

    // One callable with its good request. The request is a function and not a value because some
    // of them must first create the job they ask about, which should happen when the row's turn
    // comes.
    struct Row {
        QString name;
        std::function<QJsonObject()> data;  // a good request
        QStringList path;                   // where the answer's value lies
        bool isPictureUrl;
    };
    // The rows that capture `this` create a job for their request, so polling and deleting have an
    // id that the backend knows. Numbers in the paths are list indices for at().
    const QList<Row> rows = {
        {"get_image_openaix", [] { return QJsonObject{{"prompt", "a red kite"}, {"imageSize", "1024x768"}, {"render_quality", "standard"}, {"render_style", "vivid"}}; },
         {"response", "data", "0", "url"}, true},
        {"get_prompt_magic", [] { return QJsonObject{{"prompt", "a cat"}}; }, {"response"}, false},
        {"create_image_leonardo2", [] { return QJsonObject{{"prompt", "a fox"}, {"width", 1360}, {"height", 768}, {"presetStyle", "CINEMATIC"}, {"modelName", "best"}}; },
         {"response", "sdGenerationJob", "generationId"}, false},
        {"create_image_leonardo_elements", [] { return QJsonObject{{"prompt", "a fox"}, {"width", 768}, {"height", 1360}, {"presetStyle", "CINEMATIC"}, {"modelName", "anime"}, {"elementId", "e-1"}, {"elementWeight", 0.8}}; },
         {"response", "sdGenerationJob", "generationId"}, false},
        {"get_image_leonardo", [this] { return QJsonObject{{"generationId", leonardoJob()}}; },
         {"response", "generations_by_pk", "status"}, false},
        {"delete_image_leonardo", [this] { return QJsonObject{{"generationId", leonardoJob()}}; },
         {"response", "delete_generations_by_pk", "id"}, false},
        {"create_image_luma", [] { return QJsonObject{{"prompt", "a boat"}, {"aspectRatio", "16:9"}, {"model", "photon-1"}}; },
         {"response", "id"}, false},
        {"get_image_luma", [this] { return QJsonObject{{"generationId", call("create_image_luma", {{"prompt", "b"}, {"aspectRatio", "1:1"}, {"model", "photon-1"}}).data.toObject().value("response").toObject().value("id").toString()}}; },
         {"response", "state"}, false},
        {"create_image_flux_kontext", [jpg] { return QJsonObject{{"prompt", "in blue"}, {"image", jpg}, {"aspectRatio", "1:1"}}; },
         {"response", "output"}, true},
        {"get_image_analyze", [png] { return QJsonObject{{"image_url", png}}; }, {"response"}, false},
        {"edit_image_flux", [png] { return QJsonObject{{"prompt", "a wide valley"}, {"image", png}}; }, {"response", "output"}, true},
        {"get_image_edit_openai", [png] { return QJsonObject{{"prompt", "a beach"}, {"image_url", png}}; }, {"response", "0", "url"}, true},
        {"clarity_upscaler", [jpg] { return QJsonObject{{"image", jpg}, {"creativity", 0.3}, {"resemblance", 0.6}}; }, {"response", "output", "0"}, true},
    };
    // Pins the number of rows, so removing one by accident is noticed; a row for a new callable
    // needs this number raised.
    ASSERT_EQ(rows.size(), 13);
    for (const Row& row : rows) {
        const std::string name = row.name.toStdString();
        // Built once and then varied below. Calling data() again would start another job for the
        // rows that need one.
        const QJsonObject good = row.data();
        const CallableResult answer = call(row.name, good);
        ASSERT_TRUE(answer.ok()) << name << ": " << answer.error->localizedDescription().toStdString();
        // The callable client hands on the "result"; the screens read under "response".
        const QJsonValue value = at(answer.data, row.path);
        // The value looked for is a text in all rows, be it a link, an id, a state or a
        // description, so one check does for them all.
        ASSERT_TRUE(value.isString() && !value.toString().isEmpty()) << name;
        if (row.isPictureUrl) {
            EXPECT_FALSE(picture(value.toString()).isNull()) << name;
        }

        // Takes each key of the good request in turn: the four keys of the first row make four
        // calls, and each of them must be refused.
        for (auto it = good.begin(); it != good.end(); ++it) {
            // Works on a copy, so exactly one key is missing each time and the iterator over the
            // good request stays valid.
            QJsonObject missing = good;
            missing.remove(it.key());
            const CallableResult refused = call(row.name, missing);
            ASSERT_FALSE(refused.ok()) << name << " without " << it.key().toStdString();
            EXPECT_EQ(refused.error->status, "INVALID_ARGUMENT") << name << " without " << it.key().toStdString();
            // Picks out the arguments that hold a picture. Numbers and other values read as an
            // empty string here and are passed over.
            if (it.value().toString().startsWith("data:")) {
                // The key is present and looks like a picture's data URL, but its content must be
                // refused with the same status as a missing key.
                QJsonObject broken = good;
                broken.insert(it.key(), "data:image/png;base64,bm90IGEgcGljdHVyZQ==");
                const CallableResult undecodable = call(row.name, broken);
                ASSERT_FALSE(undecodable.ok()) << name;
                EXPECT_EQ(undecodable.error->status, "INVALID_ARGUMENT") << name;
            }
        }
    }
}

TEST_F(FakeBackendTest, EditsWorkOnTheirInput)
{
    // A red square in the middle of a transparent 64x32 canvas.
    QImage canvas(64, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the canvas has to be cleared before anything is
    // drawn on it.
    canvas.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // canvas is encoded. The square covers x 24 to 39 and y 8 to 23: the point (32, 16) checked
    // below lies inside it and (2, 2) outside.
    QPainter(&canvas).fillRect(24, 8, 16, 16, QColor(200, 30, 30));

    const QImage filled = picture(at(call("edit_image_flux", {{"prompt", "a field"}, {"image", dataUrl(canvas)}}).data, {"response", "output"}).toString());
    // Asserted before the pixels are read, since the points below are valid only in a picture of
    // this size.
    ASSERT_EQ(filled.size(), QSize(64, 32));
    EXPECT_EQ(filled.pixelColor(32, 16), QColor(200, 30, 30)) << "kept pixels stay";
    EXPECT_EQ(filled.pixelColor(2, 2).alpha(), 255) << "transparent pixels are filled";
    // Sends the same request a second time and compares whole pictures, so a fill that used chance
    // or the time of day would be noticed.
    EXPECT_EQ(filled, picture(at(call("edit_image_flux", {{"prompt", "a field"}, {"image", dataUrl(canvas)}}).data, {"response", "output"}).toString()))
        << "the same request gives the same picture";

    QImage photo(40, 20, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 30));
    const QImage remixed = picture(at(call("create_image_flux_kontext", {{"prompt", "in blue"}, {"image", dataUrl(photo)}, {"aspectRatio", "1:1"}}).data, {"response", "output"}).toString());
    // The result keeps the 40 by 20 of its input although the request asks for 1:1.
    ASSERT_EQ(remixed.size(), QSize(40, 20));
    EXPECT_NE(remixed.pixelColor(5, 5), QColor(200, 30, 30));

    const QImage upscaled = picture(at(call("clarity_upscaler", {{"image", dataUrl(photo)}, {"creativity", 0.3}, {"resemblance", 0.6}}).data, {"response", "output", "0"}).toString());
    // The upscaler doubles both sides: 40 by 20 becomes 80 by 40.
    EXPECT_EQ(upscaled.size(), QSize(80, 40));

    const QString description = at(call("get_image_analyze", {{"image_url", dataUrl(photo)}}).data, {"response"}).toString();
    // The text is made from the input, its size and its main colour, so it shows that the backend
    // really decoded the picture.
    EXPECT_EQ(description, "A 40 by 20 picture in mostly red.");

    const QString magic = at(call("get_prompt_magic", {{"prompt", "a lighthouse"}}).data, {"response"}).toString();
    // The improved prompt must contain the one sent and be longer, so plainly echoing it is not
    // enough.
    EXPECT_TRUE(magic.contains("a lighthouse"));
    EXPECT_GT(magic.size(), QString("a lighthouse").size());

    const QImage generated = picture(at(call("get_image_openaix", {{"prompt", "a red kite"}, {"imageSize", "1024x768"}, {"render_quality", "standard"}, {"render_style", "vivid"}}).data, {"response", "data", "0", "url"}).toString());
    // The size comes from the request's text "1024x768", width first.
    EXPECT_EQ(generated.size(), QSize(1024, 768));
}

// A picture the program sends is decoded only within bounds: a small PNG
// that claims a side past the limit, or a picture of another format (SVG),
// is refused like any data URL that is no picture.
TEST_F(FakeBackendTest, SentPicturesAreDecodedWithinBounds)
{
    const auto analyze = [this](const QString& url) { return call("get_image_analyze", {{"image_url", url}}); };
    // One pixel past the limit in width and just two rows high, so the side is at fault and not
    // the amount of data.
    QImage wide(fake_backend::sentPictureSide + 1, 2, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const CallableResult tooWide = analyze(dataUrl(wide));
    ASSERT_FALSE(tooWide.ok());
    EXPECT_EQ(tooWide.error->status, "INVALID_ARGUMENT");

    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                           "<rect width=\"8\" height=\"8\" fill=\"red\"/></svg>";
    // The URL is labelled image/png while its bytes are SVG, so the refusal has to come from the
    // content and not from the label.
    const CallableResult notOurs = analyze(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(svg.toBase64()));
    ASSERT_FALSE(notOurs.ok());
    EXPECT_EQ(notOurs.error->status, "INVALID_ARGUMENT");

    // A side exactly at the limit is still accepted. Together with the first picture this pins the
    // bound to the pixel.
    QImage fits(fake_backend::sentPictureSide, 2, QImage::Format_RGB32);
    fits.fill(Qt::red);
    EXPECT_TRUE(analyze(dataUrl(fits)).ok());
}

TEST_F(FakeBackendTest, JobsCompleteAfterTheirPolls)
{
    // With a count of 3, the first two polls of a job find it unfinished and the third finds it
    // done.
    backend.setPollCount(3);
    const QString leo = leonardoJob();
    const QString luma = at(call("create_image_luma", {{"prompt", "a boat"}, {"aspectRatio", "16:9"}, {"model", "photon-1"}}).data, {"response", "id"}).toString();
    ASSERT_FALSE(leo.isEmpty());
    ASSERT_FALSE(luma.isEmpty());
    // The extra job made here is never polled, so it does not disturb the two followed below.
    EXPECT_NE(leo, leonardoJob()) << "ids are unique";

    for (int poll = 1; poll <= 3; ++poll) {
        // Both jobs are polled once in each round and must finish in the same one, which shows
        // that polls are counted for each job and not in total.
        const QJsonValue leoAnswer = call("get_image_leonardo", {{"generationId", leo}}).data;
        const QJsonValue lumaAnswer = call("get_image_luma", {{"generationId", luma}}).data;
        const bool done = poll == 3;
        EXPECT_EQ(at(leoAnswer, {"response", "generations_by_pk", "status"}).toString(), done ? "COMPLETE" : "PENDING") << poll;
        EXPECT_EQ(at(lumaAnswer, {"response", "state"}).toString(), done ? "completed" : "dreaming") << poll;
        if (done) {
            // The first size is the one leonardoJob() asked for; the second follows from the
            // aspect ratio: 1024 wide at 16:9 gives 1024 * 9 / 16 = 576.
            EXPECT_EQ(picture(at(leoAnswer, {"response", "generations_by_pk", "generated_images", "0", "url"}).toString()).size(), QSize(320, 200));
            EXPECT_EQ(picture(at(lumaAnswer, {"response", "assets", "image"}).toString()).size(), QSize(1024, 576));
        }
    }
    EXPECT_EQ(at(call("delete_image_leonardo", {{"generationId", leo}}).data, {"response", "delete_generations_by_pk", "id"}).toString(), leo);
    // A deleted job is gone for good: asking again is an error and not a last known state.
    const CallableResult again = call("get_image_leonardo", {{"generationId", leo}});
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error->status, "NOT_FOUND");
}

TEST_F(FakeBackendTest, ServesThePredictionProxy)
{
    // Together with the request that creates the prediction, two polls make the three requests
    // counted below.
    backend.setPollCount(2);
    platform::FluxInput input;
    input.prompt = "a lighthouse at dusk";
    input.aspectRatio = "3:4";
    input.outputFormat = "png";
    input.safetyTolerance = 5;
    int calls = 0;
    platform::PredictionResult result;
    services().predictions().createFluxImage(input, [&](const platform::PredictionResult& r) {
        ++calls;
        result = r;
    });
    // The client's polls wait on the test clock. Each round first pumps until the answer is there
    // or a timer falls due within the next second, and then moves the clock by that second.
    // Advancing earlier would pass the time before the client had set its next timer.
    for (int second = 0; second < 5 && calls == 0; ++second) {
        remote_test::pump(clock(), [&] {
            // The small allowance covers rounding, so a timer set for exactly one second ahead
            // still counts as due.
            return calls > 0 || (clock().nextDueTime() >= 0 && clock().nextDueTime() <= clock().now() + 1.0 + 1e-6);
        });
        clock().advance(1.0);
    }
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }));
    ASSERT_TRUE(result.ok()) << result.error->description.toStdString();
    EXPECT_EQ(backend.requestCount("predictions"), 3);
    // At 3:4 the long side of 1024 is the height, and the width is 1024 * 3 / 4 = 768.
    EXPECT_EQ(picture(result.imageUrl.toString()).size(), QSize(768, 1024));

    // A wrong key is refused.
    services().settings().set("ai_proxy_partial_key", "v2|00000000|AAAAAAAAAAAAAAAA");
    // Without this reset the next pump would return at once on the count left by the first run,
    // and the old result would be checked.
    calls = 0;
    services().predictions().createFluxImage(input, [&](const platform::PredictionResult& r) {
        ++calls;
        result = r;
    });
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->statusCode, 401);
}

TEST_F(FakeBackendTest, ServesTheImageModelWithItsFilter)
{
    // Set before any request is made; a prompt containing the word then gets no picture.
    backend.filterPromptWord("forbidden");
    platform::ImageGenerationRequest request;
    request.location = "us-central1";
    request.model = "imagen-3.0-generate-002";
    request.aspectRatio = "16:9";
    // Changes the prompt of the shared request and keeps the rest, so the two runs below differ in
    // nothing but their words.
    auto generate = [&](const QString& prompt) {
        request.prompt = prompt;
        int calls = 0;
        platform::ImageGenerationResult result;
        services().imageModel().generateImages(request, [&](const platform::ImageGenerationResult& r) {
            ++calls;
            result = r;
        });
        EXPECT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }, 20000));
        return result;
    };
    const platform::ImageGenerationResult good = generate("a quiet harbour");
    ASSERT_TRUE(good.ok());
    ASSERT_EQ(good.images.size(), 1);
    // The answer carries the encoded picture itself and not a link, so it is decoded here without
    // a download.
    EXPECT_EQ(platform::decodeImage(good.images.at(0).data).size(), QSize(1024, 576));

    // Written with a capital letter while the filter was given in small ones: the match must
    // ignore case.
    const platform::ImageGenerationResult held = generate("a Forbidden harbour");
    ASSERT_FALSE(held.ok());
    // A prompt held back in full is reported as an error of its own kind, and the reason for it is
    // kept in the result for the caller.
    EXPECT_EQ(held.error->kind, platform::ImageModelError::Kind::allFiltered);
    EXPECT_FALSE(held.filteredReason.isEmpty());
}

TEST_F(FakeBackendTest, RecordsComeBackFromQueriesWithTheirAssets)
{
    // Saves one gallery record with four typed fields and a plain 12 by 8 picture, and waits for
    // it, so the records are stored one after the other.
    auto save = [&](const QString& name, const QString& model, qint64 aspect, QColor colour) {
        int calls = 0;
        platform::CloudSaveResult result;
        services().cloudDatabase().saveRecord(
            "ImageGallery", name,
            {{"ID", platform::CloudValue::ofString(name)},
             {"model", platform::CloudValue::ofString(model)},
             {"aspectRatio", platform::CloudValue::ofInt64(aspect)},
             {"dateModified", platform::CloudValue::ofDate(QDateTime::currentDateTimeUtc())}},
            {{"iconData", remote_test::encode(remote_test::filled(12, 8, colour), "jpeg", 100)}},
            [&](const platform::CloudSaveResult& r) {
                ++calls;
                result = r;
            });
        EXPECT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }));
        EXPECT_TRUE(result.ok()) << name.toStdString();
    };
    // G2 differs in model and must be filtered out. The other three are saved with the aspects 2,
    // 0 and 1, so the order of saving cannot pass for the sorted one.
    save("G1", "Leonardo", 2, Qt::red);
    save("G2", "Other", 0, Qt::green);
    save("G3", "Leonardo", 0, Qt::blue);
    save("G4", "Leonardo", 1, Qt::white);

    platform::CloudQuery q;
    q.recordType = "ImageGallery";
    q.equals = {{"model", "Leonardo"}};
    q.sortField = "aspectRatio";
    q.ascending = true;
    q.limit = 2;
    int calls = 0;
    platform::CloudQueryResult result;
    services().cloudDatabase().queryAll(q, [&](const platform::CloudQueryResult& r) {
        ++calls;
        result = r;
    });
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }, 20000));
    ASSERT_TRUE(result.ok()) << result.error->description.toStdString();
    // Three records match and a page holds two, so the pages bring 2 + 1 records and the second
    // ends the query.
    EXPECT_EQ(backend.requestCount("query"), 2) << "two pages of two";
    ASSERT_EQ(result.records.size(), 3);
    QStringList names;
    for (const platform::CloudRecord& r : result.records)
        names.append(r.recordName);
    // Ascending by aspect ratio: G3 has 0, G4 has 1 and G1 has 2. The order must also hold across
    // the page break.
    EXPECT_EQ(names, (QStringList{"G3", "G4", "G1"}));
    const platform::CloudRecord& g1 = result.records.at(2);
    EXPECT_EQ(g1.string("model"), "Leonardo");
    EXPECT_EQ(g1.int64("aspectRatio"), 2);
    // The date was the moment of saving, so only its presence is checked.
    EXPECT_TRUE(g1.date("dateModified"));
    const QImage icon = g1.asset("iconData");
    ASSERT_EQ(icon.size(), QSize(12, 8));
    // JPEG does not keep colours exactly, so a strong red with little green is enough to tell that
    // this is G1's own picture.
    EXPECT_GT(icon.pixelColor(6, 4).red(), 200);
    EXPECT_LT(icon.pixelColor(6, 4).green(), 60);
}

TEST_F(FakeBackendTest, LoadsFixtures)
{
    QTemporaryDir dir;
    // The picture lies beside the fixture file, and the fixture names it relative to that folder.
    ASSERT_TRUE(remote_test::filled(10, 10, Qt::yellow).save(dir.filePath("sun.png")));
    // N1 is a whole record with two texts and an asset; N2 carries an error instead of fields.
    // Both have a creation time, which the query below sorts by.
    const QJsonObject fixtures{
        {"records",
         QJsonArray{QJsonObject{{"recordType", "News"},
                                {"recordName", "N1"},
                                {"createdAt", "2026-12-01T09:00:00.000Z"},
                                {"fields", QJsonObject{{"description", QJsonObject{{"type", "string"}, {"value", "Older"}}},
                                                       {"url", QJsonObject{{"type", "string"}, {"value", "https://example.com/1"}}}}},
                                {"assets", QJsonObject{{"icon", "sun.png"}}}},
                    QJsonObject{{"recordType", "News"}, {"recordName", "N2"}, {"createdAt", "2026-12-02T09:00:00.000Z"}, {"error", "unavailable"}}}}};
    QFile file(dir.filePath("records.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(fixtures).toJson());
    // Closing writes out what is still buffered, so the backend reads the complete file.
    file.close();
    QString error;
    ASSERT_TRUE(backend.loadFixtures(file.fileName(), &error)) << error.toStdString();

    platform::CloudQuery q;
    q.recordType = "News";
    q.sortField = "createdAt";
    // Newest first puts N2, of 2 December, before N1, of the day before.
    q.ascending = false;
    int calls = 0;
    platform::CloudQueryResult result;
    services().cloudDatabase().query(q, [&](const platform::CloudQueryResult& r) {
        ++calls;
        result = r;
    });
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }));
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.records.size(), 2);
    // The failed entry takes its place by creation time like any other and arrives as a failed
    // record, while the query itself succeeds.
    EXPECT_TRUE(result.records.at(0).failed());
    EXPECT_EQ(result.records.at(1).string("description"), "Older");
    EXPECT_EQ(result.records.at(1).asset("icon").size(), QSize(10, 10));

    // A fixture that points outside its folder is refused.
    QJsonObject escaping = fixtures;
    // Qt's JSON getters return copies, so changing an inner object does not touch the outer one.
    // The edited record has to be put back into the list, and the list into the fixture.
    QJsonArray records = escaping.value("records").toArray();
    QJsonObject first = records.at(0).toObject();
    first.insert("assets", QJsonObject{{"icon", "../etc/passwd"}});
    records.replace(0, first);
    escaping.insert("records", records);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(escaping).toJson());
    file.close();
    // Same file and same records; only the asset's path has changed, so the refusal can be put
    // down to that.
    EXPECT_FALSE(backend.loadFixtures(file.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FakeBackendTest, InjectedFailuresAndStalls)
{
    // The failure is tied to one name. The analyze call that follows must still be answered, and
    // it is also the first of the two counted further down.
    backend.failName("get_prompt_magic");
    const CallableResult failed = call("get_prompt_magic", {{"prompt", "x"}});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error->status, "INTERNAL");
    EXPECT_TRUE(call("get_image_analyze", {{"image_url", dataUrl(remote_test::filled(4, 4, Qt::red))}}).ok())
        << "other names still answer";

    backend.stallName("get_image_analyze", 30);
    int calls = 0;
    // Uses the client directly, because call() would wait for an answer that is being held back.
    services().callables().call("get_image_analyze", {{"image_url", dataUrl(remote_test::filled(4, 4, Qt::red))}},
                                [&](const CallableResult&) { ++calls; });
    // Two requests are the answered one from above and the stalled one. Requests are counted when
    // they arrive, so the count can reach 2 while the second answer is still held.
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return backend.requestCount("get_image_analyze") == 2; }));
    remote_test::settle(clock());
    // The request is known to have reached the backend and the client has had time to settle, so a
    // count of zero means a held answer and not a slow one.
    EXPECT_EQ(calls, 0) << "held while stalled";
    backend.releaseStalled();
    // Releasing must deliver the held answer, not drop it. Waiting for it also keeps `calls` alive
    // until the callback that refers to it has run.
    EXPECT_TRUE(remote_test::pump(clock(), [&] { return calls == 1; }));
}

TEST_F(FakeBackendTest, RefusesBodiesOverTheLimit)
{
    // The JSON envelope takes the body just over the limit.
    const CallableResult refused = call("get_prompt_magic", {{"prompt", QString(FakeBackend::maxBodyBytes, QLatin1Char('a'))}});
    ASSERT_FALSE(refused.ok());
    // The refusal shows in the HTTP status, 413, where the other refusals in this test are told by
    // the status word in the answer.
    EXPECT_EQ(refused.error->httpStatus, 413);
    // The call was not counted under its name, so the body was turned away before the callable was
    // reached.
    EXPECT_EQ(backend.requestCount("get_prompt_magic"), 0);
    // An ordinary request afterwards shows that the refusal left the backend and the client in
    // working order.
    EXPECT_TRUE(call("get_prompt_magic", {{"prompt", "still answering"}}).ok());
}

} // namespace
