// The cloud manager against a recording server on 127.0.0.1 and against the
// fake backend with its demo records: the gallery page, the news fetch (the
// shown text and the link of the same record), failures that change
// nothing, and the gallery fetch that maps published pictures and tells its
// readers once, also when it fails.
#include "FakeBackend.h"
#include "FakeRecords.h"
#include "platform/Services.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/net/RemoteTestSupport.h"
#include "platform/settings/Settings.h"
#include "settings/CloudManager.h"
#include "support/LogLines.h"
#include "support/LoopbackServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

using testing_support::LoopbackServer;

namespace {

// Runs the shared cloud manager against an HTTP server on the loopback address and, at the end,
// against the fake backend. The fixture replaces the shared manager around each test, collects log
// lines and counts the two update notifications. Most fetch tests set an answer, run the fetch
// through land, and then compare the manager's members, the counters and the lines. News and
// gallery queries reach the same path, so they are told apart by the body of the request and not
// by its address.
QStringList* capturedLines = nullptr;

// A plain function, as Qt requires of a message handler, which is why the list is reached through
// a pointer. It swallows messages: nothing goes on to the previous handler.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (capturedLines)
        capturedLines->append(message);
}

QJsonObject typed(const char* type, const QJsonValue& value) { return {{"type", type}, {"value", value}}; }

// The url argument selects one of three cases. Left out, the field is missing from the record; a
// string gives a proper text field; anything else, such as 42, is marked int64 and tests a field
// of the wrong type.
QJsonObject newsRecord(const QString& name, const QString& description, const QJsonValue& url = QJsonValue::Undefined)
{
    QJsonObject fields{{"ID", typed("string", name)},
                       {"title", typed("string", "NEWS")},
                       {"description", typed("string", description)}};
    if (url.isString())
        fields.insert("url", typed("string", url));
    else if (!url.isUndefined())
        fields.insert("url", typed("int64", url));
    return {{"recordName", name}, {"createdAt", "2026-12-01T10:00:00.000Z"}, {"fields", fields}};
}

// Carries an error in place of fields, the form in which a single record can fail while the query
// as a whole succeeds.
QJsonObject failedRecord(const QString& name) { return {{"recordName", name}, {"error", "record is unavailable"}}; }

GalleryImage picture(const QString& id)
{
    GalleryImage image;
    image.ID = id;
    return image;
}

// Keeps the order of the list, so comparing the result checks order as well as content.
QStringList idsOf(const QList<GalleryImage>& images)
{
    QStringList ids;
    for (const GalleryImage& image : images)
        ids << image.ID;
    return ids;
}

// A PNG whose header claims `width` × `height` pixels: it costs a few bytes
// to send and would cost gigabytes to decode.
QByteArray hugePngHeader(quint32 width, quint32 height)
{
    // The CRC-32 that PNG puts after each chunk, worked out bit by bit. The subtraction makes a
    // mask of all ones when the lowest bit is set and zero otherwise, so the polynomial is applied
    // without a branch. A wrong sum could get the file refused for that reason instead of its
    // size.
    auto crc32 = [](const QByteArray& bytes) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char c : bytes) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // PNG stores numbers with the highest byte first. For 40000, which is 0x9C40, the bytes are 00
    // 00 9C 40.
    auto be32 = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (24 - 8 * i)) & 0xFF);
        return b;
    };
    // The length covers the data alone, while the checksum covers the type and the data, as the
    // format demands.
    auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
    };
    QByteArray ihdr = be32(width) + be32(height);
    ihdr += QByteArray::fromHex("0806000000");  // 8-bit RGBA, no interlace
    // One row of picture data is all there is; the header alone asks for gigabytes.
    const QByteArray row = qCompress(QByteArray(1 + 4 * 16, '\0')).mid(4);
    return QByteArray::fromHex("89504E470D0A1A0A") + chunk("IHDR", ihdr) + chunk("IDAT", row) + chunk("IEND", {});
}

class CloudManagerTest : public testing_support::ServicesTest {
protected:
    // The shared manager is dropped first, so the test's first call to shared() makes a new one
    // that has none of an earlier test's news or pictures.
    void SetUp() override
    {
        CloudManager::resetShared();
        services().settings().set("cloud_database_url", server.url("/db"));
        capturedLines = &lines;
        previousHandler = qInstallMessageHandler(captureMessage);
        auto& center = platform::NotificationCenter::shared();
        center.observe(QStringLiteral("NEWS_UPDATED"), nullptr, [this](const QString&, const QVariantMap&) { ++newsPosts; });
        center.observe(QStringLiteral("IMAGE_GALLERY_UPDATED"), nullptr,
                       [this](const QString&, const QVariantMap&) { ++galleryPosts; });
    }
    // Restores the handler before the fixture's list goes away, and drops the shared manager so
    // that its state does not reach later tests.
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        capturedLines = nullptr;
        CloudManager::resetShared();
    }

    // Sets one answer for whatever is asked at the query path, whichever record type the request
    // names.
    void answerQuery(const QJsonArray& records)
    {
        server.on("/db/query", LoopbackServer::Response::json(QJsonObject{{"records", records}}));
    }

    // Runs a fetch until the server was asked and its answer has landed
    // (every ending logs a line or posts).
    void land(const std::function<void()>& fetch, const int& posts, int expectedPosts)
    {
        // Both counts are taken before the fetch, so requests and lines from earlier steps do not
        // end the wait. The expected number of posts is a total and not an increase, so a caller
        // that fetches repeatedly must reset its counter. The service address must be set, because
        // without a request the wait cannot succeed.
        const int asked = server.requestCount();
        const qsizetype logged = lines.size();
        fetch();
        // Callers may rely on fetches returning before anything is sent. The test that drops the
        // manager right after its fetches depends on this order.
        EXPECT_EQ(server.requestCount(), asked) << "the query is sent after the call returns";
        // The posts parameter is a reference, so this sees the counter change while events run. A
        // new log line also ends the wait, which covers failures that post nothing.
        EXPECT_TRUE(remote_test::pump(clock(), [&] {
            return server.requestCount() > asked && (posts >= expectedPosts || lines.size() > logged);
        }));
        remote_test::settle(clock());
    }

    // The body of the last query the server received (asset fetches come after it).
    QJsonObject lastQuery() const
    {
        // Searches from the end because icon downloads may follow the query. If none is found, the
        // test is marked as failed and an empty object returned, since the fatal assertions cannot
        // be used in a function that returns a value.
        const QList<LoopbackServer::Request> seen = server.requests();
        for (auto it = seen.crbegin(); it != seen.crend(); ++it)
            if (it->path == QLatin1String("/db/query"))
                return it->json().toObject();
        ADD_FAILURE() << "no query was received";
        return {};
    }

    LoopbackServer server;
    QStringList lines;
    QtMessageHandler previousHandler = nullptr;
    // The program's own lines are captured too.
    testing_support::ProgramLogLines programLogLines;
    // Raised by the observers set up in SetUp. Tests reset these between steps where land has to
    // wait for a new post.
    int newsPosts = 0;
    int galleryPosts = 0;
};

// These values are what a user sees before any fetch has succeeded, and later tests compare
// against them to show that a failure changed nothing.
TEST_F(CloudManagerTest, StartsWithTheFixedNewsAndEmptyGalleries)
{
    const CloudManager& manager = CloudManager::shared();
    EXPECT_EQ(manager.newsDescription, "Kestrune rocks!");
    EXPECT_EQ(manager.newsTitle, "NEWS");
    EXPECT_TRUE(manager.newsUrl.isEmpty());
    EXPECT_EQ(manager.gallerySize, 50);
    EXPECT_TRUE(manager.galleryImages.isEmpty());
    EXPECT_TRUE(manager.cloudImages.isEmpty());
    EXPECT_TRUE(manager.galleryPage().isEmpty());
}

TEST_F(CloudManagerTest, TheGalleryPageNeverCutsCloudImagesAndFillsUpToTheSize)
{
    struct Row {
        const char* name;
        int cloud;
        int gallery;
        int size;
        int expectedCloud;
        int expectedGallery;
    };
    // The gallery gets what the cloud pictures leave of the size, and never less than none: 50 -
    // 10 leaves room for 40 of 100, while 60 cloud pictures all stay although they pass 50.
    const Row rows[] = {
        {"both empty", 0, 0, 50, 0, 0},
        {"10 cloud and 100 gallery", 10, 100, 50, 10, 40},
        {"60 cloud", 60, 5, 50, 60, 0},
        {"exactly the size in cloud", 50, 3, 50, 50, 0},
        {"few of each", 3, 2, 50, 3, 2},
        {"a size of 0", 0, 4, 0, 0, 0},
    };
    for (const Row& row : rows) {
        CloudManager manager;
        manager.gallerySize = row.size;
        for (int i = 0; i < row.cloud; ++i)
            manager.cloudImages << picture(QStringLiteral("c%1").arg(i));
        for (int i = 0; i < row.gallery; ++i)
            manager.galleryImages << picture(QStringLiteral("g%1").arg(i));
        // Cloud pictures come first and each list is taken from its start, so the expected ids are
        // built in that order.
        QStringList expected;
        for (int i = 0; i < row.expectedCloud; ++i)
            expected << QStringLiteral("c%1").arg(i);
        for (int i = 0; i < row.expectedGallery; ++i)
            expected << QStringLiteral("g%1").arg(i);
        EXPECT_EQ(idsOf(manager.galleryPage()), expected) << row.name;
    }
}

TEST_F(CloudManagerTest, NewsShowsTheNewestTextWithItsOwnLink)
{
    // Only the first of the ten lacks a link. The older ones are complete, so a manager that
    // looked further for a usable record would show a different text and link.
    QJsonArray tenNewestWithoutUrl{newsRecord("n0", "newest")};
    for (int i = 1; i < 10; ++i)
        tenNewestWithoutUrl.append(newsRecord(QStringLiteral("n%1").arg(i), QStringLiteral("older %1").arg(i),
                                              QStringLiteral("https://example.test/%1").arg(i)));
    struct Row {
        const char* name;
        QJsonArray records;
        QString description;
        QString url;
    };
    // The first record alone decides. If it failed, or its url is missing or not text, the text
    // becomes "News" and the link empty. Text and link are never mixed from two records, and later
    // incomplete ones do no harm.
    const Row rows[] = {
        {"one complete record",
         {newsRecord("a", "Version 3 is out", "https://example.test/v3")},
         "Version 3 is out",
         "https://example.test/v3"},
        {"a description without a url", {newsRecord("a", "no link")}, "News", ""},
        {"only the newest of ten lacks a url", tenNewestWithoutUrl, "News", ""},
        {"a complete newest record before incomplete ones",
         {newsRecord("a", "fresh", "https://example.test/fresh"), newsRecord("b", "stale"), failedRecord("c")},
         "fresh",
         "https://example.test/fresh"},
        {"a failed record first",
         {failedRecord("lost"), newsRecord("b", "second", "https://example.test/2")},
         "News",
         ""},
        {"a url that is no text", {newsRecord("a", "odd", 42)}, "News", ""},
    };
    for (const Row& row : rows) {
        CloudManager::resetShared();
        CloudManager& manager = CloudManager::shared();
        // A link from an earlier fetch is planted so that the rows expecting an empty one prove it
        // was cleared, not merely never set.
        manager.newsUrl = QStringLiteral("https://example.test/earlier");
        lines.clear();
        // land waits for a total of one post, so the count from the previous row has to go first.
        newsPosts = 0;
        answerQuery(row.records);
        land([&] { manager.fetchNews(); }, newsPosts, 1);
        EXPECT_EQ(manager.newsDescription, row.description) << row.name;
        EXPECT_EQ(manager.newsUrl, row.url) << row.name;
        EXPECT_EQ(newsPosts, 1) << row.name;
        EXPECT_EQ(lines, QStringList{"News update: " + row.description}) << row.name;
    }
    // The request does not depend on the answer, so it is enough to check the one from the last
    // row.
    const QJsonObject query = lastQuery();
    EXPECT_EQ(query.value("recordType"), "News");
    EXPECT_EQ(query.value("sort"), (QJsonObject{{"field", "createdAt"}, {"ascending", false}}));
    EXPECT_EQ(query.value("fields"), (QJsonArray{"ID", "title", "description", "url"}));
    EXPECT_EQ(query.value("limit"), 10);
}

// Three endings that must leave the manager alone: an empty answer, an error status and a missing
// address. The post counter is never reset in between, so the single check at the end covers all
// three.
TEST_F(CloudManagerTest, NoNewsOrAFailedQueryChangesNothing)
{
    CloudManager& manager = CloudManager::shared();
    manager.newsUrl = QStringLiteral("https://example.test/kept");
    answerQuery({});
    land([&] { manager.fetchNews(); }, newsPosts, 1);
    EXPECT_EQ(lines, QStringList{"no news found..."});

    lines.clear();
    server.on("/db/query", LoopbackServer::Response::text("down", 503));
    land([&] { manager.fetchNews(); }, newsPosts, 1);
    EXPECT_EQ(lines, QStringList{"The cloud database answered with status 503."});

    lines.clear();
    services().settings().set("cloud_database_url", QString());
    // Called directly and not through land, which would wait for a request that is never sent.
    // Running the clock lets the deferred part of the fetch log its line.
    manager.fetchNews();
    clock().runAll();
    EXPECT_EQ(lines, QStringList{"The cloud database is not configured."});

    EXPECT_EQ(newsPosts, 0);
    EXPECT_EQ(manager.newsDescription, "Kestrune rocks!");
    EXPECT_EQ(manager.newsUrl, "https://example.test/kept");
}

TEST_F(CloudManagerTest, TheGalleryFetchMapsPublishedPicturesAndPostsOnce)
{
    const QByteArray png = remote_test::encode(remote_test::filled(6, 4, Qt::magenta), "png");
    server.on("/assets/wide.png", LoopbackServer::Response::text(png));
    server.on("/assets/huge.png", LoopbackServer::Response::text(hugePngHeader(40000, 40000)));
    // Makes a complete record, then puts the extra fields over it. Inserting under an existing key
    // replaces the value, which is how record B gets an aspect ratio of the wrong type.
    auto published = [&](const QString& id, const QJsonObject& extra) {
        QJsonObject fields{{"ID", typed("string", id)},
                           {"prompt", typed("string", "prompt " + id)},
                           {"model", typed("string", "Leonardo")},
                           {"iconName", typed("string", "icon_" + id + ".jpg")},
                           {"imageName", typed("string", id + ".jpg")},
                           {"aspectRatio", typed("int64", 0)}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            fields.insert(it.key(), it.value());
        return QJsonObject{{"recordName", "r-" + id}, {"createdAt", "2026-12-01T10:00:00.000Z"}, {"fields", fields}};
    };
    // The failed record between A and B must be skipped without ending the list. C names a picture
    // of 40000 by 40000 pixels, about 6.4 GB at four bytes each, and must lose its icon but not
    // its place.
    answerQuery({
        published("A", {{"iconData", QJsonObject{{"asset", server.url("/assets/wide.png")}}}}),
        failedRecord("broken"),
        published("B", {{"aspectRatio", typed("string", "1")}, {"prompt", typed("int64", 7)}}),
        published("C", {{"iconData", QJsonObject{{"asset", server.url("/assets/huge.png")}}},
                        {"aspectRatio", typed("int64", 1)}}),
    });

    CloudManager& manager = CloudManager::shared();
    // A local picture is present beforehand to show that the fetch fills cloudImages and leaves
    // this list alone. It appears after the cloud pictures in the last check.
    manager.galleryImages = {picture("local")};
    land([&] { manager.fetchGallery(); }, galleryPosts, 1);
    EXPECT_EQ(galleryPosts, 1);

    const QJsonObject query = lastQuery();
    EXPECT_EQ(query.value("recordType"), "ImageGallery");
    EXPECT_EQ(query.value("sort"), (QJsonObject{{"field", "createdAt"}, {"ascending", false}}));
    EXPECT_EQ(query.value("limit"), 50);
    EXPECT_EQ(query.value("fields"),
              (QJsonArray{"ID", "prompt", "model", "iconName", "imageName", "aspectRatio", "iconData"}));

    ASSERT_EQ(idsOf(manager.cloudImages), (QStringList{"A", "B", "C"}));
    const GalleryImage& a = manager.cloudImages.at(0);
    EXPECT_EQ(a.prompt, "prompt A");
    EXPECT_EQ(a.model, "Leonardo");
    EXPECT_EQ(a.iconName, "icon_A.jpg");
    EXPECT_EQ(a.imageName, "A.jpg");
    EXPECT_EQ(a.aspectRatio, 0);
    // Stops the test before the optional is read, as reading an empty one is undefined.
    ASSERT_TRUE(a.icon.has_value());
    EXPECT_EQ(a.icon->size(), QSize(6, 4));
    EXPECT_EQ(a.icon->pixelColor(2, 2), QColor(Qt::magenta));
    // Fields of another type count as missing.
    const GalleryImage& b = manager.cloudImages.at(1);
    // The record holds the text "1", which is not converted: a value of 1 here would mean that the
    // type was ignored.
    EXPECT_EQ(b.aspectRatio, 0);
    EXPECT_TRUE(b.prompt.isEmpty());
    EXPECT_FALSE(b.icon.has_value());
    // A picture whose size passes the allocation limit is not decoded.
    const GalleryImage& c = manager.cloudImages.at(2);
    EXPECT_EQ(c.aspectRatio, 1);
    EXPECT_FALSE(c.icon.has_value());
    EXPECT_EQ(idsOf(manager.galleryPage()), (QStringList{"A", "B", "C", "local"}));
}

// Unlike the news, a failed gallery fetch still posts, so that a reader waiting for the
// notification is not left waiting. The pictures already held stay as they were.
TEST_F(CloudManagerTest, AFailedGalleryFetchKeepsThePicturesAndStillPostsOnce)
{
    CloudManager& manager = CloudManager::shared();
    manager.cloudImages = {picture("kept")};
    server.on("/db/query", LoopbackServer::Response::text("nope", 500));
    land([&] { manager.fetchGallery(); }, galleryPosts, 1);
    EXPECT_EQ(galleryPosts, 1);
    EXPECT_EQ(idsOf(manager.cloudImages), QStringList{"kept"});
    EXPECT_EQ(lines, QStringList{"gallery: The cloud database answered with status 500."});

    // Reset so that the check below counts just the second failure, where no address is set and
    // nothing is sent.
    galleryPosts = 0;
    services().settings().set("cloud_database_url", QString());
    manager.fetchGallery();
    clock().runAll();
    EXPECT_EQ(galleryPosts, 1);
    EXPECT_EQ(idsOf(manager.cloudImages), QStringList{"kept"});
}

TEST_F(CloudManagerTest, AnAnswerLandingAfterTheManagerWentIsDropped)
{
    answerQuery({newsRecord("a", "late", "https://example.test/late")});
    CloudManager::shared().fetchNews();
    CloudManager::shared().fetchGallery();
    // Both fetches have returned but their queries are not yet sent, so the manager goes while
    // work is still pending for it. That work must not touch the old manager or post.
    CloudManager::resetShared();
    // Gives late answers every chance to land, since counters checked at once would be 0 in any
    // case.
    remote_test::settle(clock());
    clock().runAll();
    EXPECT_EQ(newsPosts, 0);
    EXPECT_EQ(galleryPosts, 0);
    // shared() makes a new manager here, so this shows that no late answer found its way into the
    // replacement.
    EXPECT_EQ(CloudManager::shared().newsDescription, "Kestrune rocks!");
    EXPECT_TRUE(CloudManager::shared().cloudImages.isEmpty());
}

// The real client against the fake backend's demo records.
TEST_F(CloudManagerTest, ReadsTheFakeBackendsDemoRecords)
{
    fake_backend::FakeBackend backend;
    ASSERT_TRUE(backend.start());
    ASSERT_TRUE(fake_backend::demo_records::add(backend));
    // Applied after SetUp, so a setting the backend names replaces the fixture's own value.
    for (const auto& [key, value] : backend.settings())
        services().settings().set(key, value);

    CloudManager& manager = CloudManager::shared();
    manager.fetchNews();
    manager.fetchGallery();
    // Both fetches run side by side and may end in either order, so the wait needs both posts. The
    // checks at the end confirm that settling brought no second one.
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return newsPosts == 1 && galleryPosts == 1; }, 15000));
    remote_test::settle(clock());

    const auto news = fake_backend::demo_records::news();
    EXPECT_EQ(manager.newsDescription, news.first().description);
    EXPECT_EQ(manager.newsUrl, news.first().url);

    const QStringList prompts = fake_backend::demo_records::galleryPrompts();
    // A fatal check, because the loop uses the same index for the prompts and the pictures.
    ASSERT_EQ(manager.cloudImages.size(), fake_backend::demo_records::galleryCount);
    for (int i = 0; i < manager.cloudImages.size(); ++i) {
        const GalleryImage& image = manager.cloudImages.at(i);
        EXPECT_EQ(image.prompt, prompts.at(i)) << i;
        EXPECT_EQ(image.aspectRatio, fake_backend::demo_records::galleryAspectRatio(i)) << i;
        EXPECT_EQ(image.imageName, image.ID + ".jpg") << i;
        ASSERT_TRUE(image.icon.has_value()) << i;
        const QSize size = image.icon->size();
        // Works out the ratio code from the decoded icon: 0 for wider than high, 1 for higher than
        // wide, 2 for square. Comparing it with the record's value shows that each icon went to
        // its own picture's entry.
        const int shape = size.width() > size.height() ? 0 : size.width() < size.height() ? 1 : 2;
        EXPECT_EQ(shape, image.aspectRatio) << i;
    }
    EXPECT_EQ(galleryPosts, 1);
    EXPECT_EQ(newsPosts, 1);
}

} // namespace
