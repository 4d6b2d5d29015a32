// The public cloud-database client against a scripted server on 127.0.0.1:
// the record's multipart body, queries continued by their cursor, failed
// entries, wrong-type fields and asset fetching with its cap.
#include "platform/net/CloudDatabaseClient.h"

#include "platform/Services.h"
#include "platform/settings/Settings.h"
#include "RemoteTestSupport.h"
#include "support/LoopbackServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using platform::CloudAsset;
using platform::CloudDatabaseClient;
using platform::CloudError;
using platform::CloudQuery;
using platform::CloudQueryResult;
using platform::CloudRecord;
using platform::CloudSaveResult;
using platform::CloudValue;
using testing_support::LoopbackServer;

namespace {

// Builds the wire form of one field: typed("int64", 2) gives {"type":"int64","value":2}. It serves
// both expected bodies and scripted answers, and it does not check that type and value agree, so a
// test can make them disagree on purpose.
QJsonObject typed(const char* type, const QJsonValue& value) { return {{"type", type}, {"value", value}}; }

// Each test scripts paths on the loopback server and then drives the real client through
// services(). The helpers save() and runQuery() turn the callback interface into a plain return
// value and check that the callback came exactly once.
class CloudDatabaseClientTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // The database lives under "/db", so the client's own paths start with it. Assets are
        // served outside that prefix and are reached through the full links that the records
        // carry.
        services().settings().set("cloud_database_url", server.url("/db"));
        services().settings().set("cloud_database_token", "db-token");
    }

    // Starts a save, pumps until the callback has run and returns what it delivered, success or
    // failure alike. The caller decides which of the two it expects.
    CloudSaveResult save(const QString& type, const QString& name, const QList<QPair<QString, CloudValue>>& fields,
                         const QList<CloudAsset>& assets)
    {
        int calls = 0;
        CloudSaveResult result;
        services().cloudDatabase().saveRecord(type, name, fields, assets, [&](const CloudSaveResult& r) {
            ++calls;
            result = r;
        });
        EXPECT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }));
        // Settling after the first callback gives a second, unwanted one the chance to arrive
        // before the count is compared with 1.
        remote_test::settle(clock());
        EXPECT_EQ(calls, 1);
        return result;
    }

    // Runs a query to its end: with `all` set through queryAll(), which follows cursors, otherwise
    // through query(), which fetches one page.
    CloudQueryResult runQuery(const CloudQuery& q, bool all)
    {
        int calls = 0;
        CloudQueryResult result;
        // The callback writes to locals by reference, so this function may not return while an
        // answer is still to come. That is the reason for pumping and settling before the return.
        auto done = [&](const CloudQueryResult& r) {
            ++calls;
            result = r;
        };
        if (all)
            services().cloudDatabase().queryAll(q, done);
        else
            services().cloudDatabase().query(q, done);
        EXPECT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }));
        remote_test::settle(clock());
        EXPECT_EQ(calls, 1);
        return result;
    }

    // GoogleTest builds a new fixture for each test, so the scripted paths and the list of seen
    // requests start empty every time.
    LoopbackServer server;
};

TEST_F(CloudDatabaseClientTest, SavesARecordAsMultipart)
{
    // The path is the one the client has to build from the record type and the record name. An
    // empty JSON object is answer enough for a save to count as done.
    server.on("/db/records/ImageGallery/6F9619FF-8B86-D011-B42D-00C04FC964FF", LoopbackServer::Response::json(QJsonObject{}));
    // Kept in a variable because the uploaded part is compared with it byte for byte at the end:
    // the client must pass the picture on without encoding it again.
    const QByteArray jpeg = remote_test::encode(remote_test::filled(8, 8, Qt::yellow), "jpeg", 100);
    // The 250 milliseconds are there to be seen in the body: 18:30:05 and 250 ms must be written
    // as "18:30:05.250Z", so a format that drops fractions fails.
    const QDateTime when(QDate(2026, 12, 16), QTime(18, 30, 5, 250), Qt::UTC);
    const CloudSaveResult result = save("ImageGallery", "6F9619FF-8B86-D011-B42D-00C04FC964FF",
                                        {{"ID", CloudValue::ofString("ABC")},
                                         {"aspectRatio", CloudValue::ofInt64(2)},
                                         {"dateModified", CloudValue::ofDate(when)}},
                                        {{"iconData", jpeg}});
    // The streamed text is evaluated only when the assertion fails, so the error is not
    // dereferenced after a successful save.
    ASSERT_TRUE(result.ok()) << result.error->description.toStdString();

    const LoopbackServer::Request seen = server.lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("authorization"), "Bearer db-token");
    // Only the start is compared; the boundary after it is the client's own choice.
    EXPECT_TRUE(seen.header("content-type").startsWith("multipart/form-data; boundary="));
    // This has to be an ASSERT, because the lines below index parts 0 and 1.
    ASSERT_EQ(seen.parts.size(), 2);
    const LoopbackServer::Request::Part fields = seen.parts.at(0);
    EXPECT_EQ(fields.name, "fields");
    EXPECT_EQ(fields.contentType, "application/json");
    // Comparing parsed objects makes key order and spacing irrelevant. The types still count: the
    // int64 travels as the JSON number 2, not as the text "2".
    EXPECT_EQ(QJsonDocument::fromJson(fields.data).object(),
              (QJsonObject{{"ID", typed("string", "ABC")},
                           {"aspectRatio", typed("int64", 2)},
                           {"dateModified", typed("date", "2026-12-16T18:30:05.250Z")}}));
    // The asset's key "iconData" serves twice, as the part's name and, with ".jpg" added, as its
    // file name.
    const LoopbackServer::Request::Part icon = seen.parts.at(1);
    EXPECT_EQ(icon.name, "iconData");
    EXPECT_EQ(icon.fileName, "iconData.jpg");
    EXPECT_EQ(icon.contentType, "image/jpeg");
    EXPECT_EQ(icon.data, jpeg);
}

TEST_F(CloudDatabaseClientTest, SaveFailures)
{
    // The first half covers a failure the server reports: the status must reach the caller along
    // with the kind of error.
    server.on("/db/records/ImageGallery/X1", LoopbackServer::Response::text("bad", 500));
    CloudSaveResult failed = save("ImageGallery", "X1", {{"ID", CloudValue::ofString("X1")}}, {});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error->kind, CloudError::Kind::unsuccessfulRequest);
    EXPECT_EQ(failed.error->statusCode, 500);
    // Forgets the request that was answered with 500, so the count at the end covers the rows
    // alone.
    server.clearRequests();

    struct Row {
        QString type, name, field;
    };
    // Each row spoils one name and leaves the others valid: a record name with path steps, a type
    // with a slash, an empty type, an empty record name and a field name with a space. Placed in
    // the path as they are, the first two would address a different path from the one meant.
    const Row rows[] = {{"ImageGallery", "../../etc", "ID"}, {"Image/Gallery", "X", "ID"}, {"", "X", "ID"},
                        {"ImageGallery", "", "ID"},           {"ImageGallery", "X", "a b"}};
    for (const Row& row : rows) {
        const CloudSaveResult r = save(row.type, row.name, {{row.field, CloudValue::ofString("v")}}, {});
        ASSERT_FALSE(r.ok()) << row.type.toStdString() << "/" << row.name.toStdString();
        EXPECT_EQ(r.error->kind, CloudError::Kind::invalidName);
    }
    // Zero requests shows that the client itself turns these names down before sending; a refusal
    // by the server would have left requests behind.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(CloudDatabaseClientTest, QueryAllFollowsTheCursorAndFetchesAssets)
{
    // The sides differ, so the size check at the end would also notice width and height being
    // swapped.
    const QByteArray png = remote_test::encode(remote_test::filled(5, 3, Qt::cyan), "png");
    server.on("/assets/a1.png", LoopbackServer::Response::text(png));
    // An uncompressed picture of about 17.6 MB: it would decode, but it is over the cap.
    const QByteArray bmp = remote_test::encode(remote_test::filled(2800, 2100, Qt::magenta), "bmp");
    // Guards the test itself: if the cap were raised above this picture's size, the "big" asset
    // would no longer exercise it.
    ASSERT_GT(bmp.size(), CloudDatabaseClient::maxAssetBytes);
    LoopbackServer::Response tooBig = LoopbackServer::Response::text(bmp);
    tooBig.contentType = "image/bmp";  // not compressed on the way
    // A chunked answer announces no total length, so the client cannot refuse it by its headers
    // and has to notice the cap while the body comes in.
    tooBig.chunked = true;
    server.on("/assets/big.png", tooBig);
    server.on("/assets/html.png", LoopbackServer::Response::text("<html>no</html>"));

    // The first page holds the awkward entries. R1 has a number sent as a text and an int64 whose
    // value is a text, and R2 is an entry that carries an error instead of fields. The cursor says
    // that there is more.
    const QJsonObject page1{
        {"records",
         QJsonArray{
             QJsonObject{{"recordName", "R1"},
                         {"createdAt", "2026-12-01T10:00:00.000Z"},
                         {"fields", QJsonObject{{"prompt", typed("string", "a fox")},
                                                {"aspectRatio", typed("string", "2")},
                                                {"views", typed("int64", "not a number")}}}},
             QJsonObject{{"recordName", "R2"}, {"error", "record is being deleted"}},
         }},
        {"cursor", "page-2"}};
    // The last page has no cursor, which ends the query. R3 carries four asset links that differ
    // in outcome: a good picture, one over the cap, an answer that is no picture, and a link that
    // is not http at all.
    const QJsonObject page2{
        {"records",
         QJsonArray{QJsonObject{{"recordName", "R3"},
                                {"createdAt", "2026-12-02T10:00:00.000Z"},
                                {"fields", QJsonObject{{"aspectRatio", typed("int64", 1)},
                                                       {"iconData", QJsonObject{{"asset", server.url("/assets/a1.png")}}},
                                                       {"big", QJsonObject{{"asset", server.url("/assets/big.png")}}},
                                                       {"page", QJsonObject{{"asset", server.url("/assets/html.png")}}},
                                                       {"local", QJsonObject{{"asset", "file:///etc/passwd"}}}}}}}}};
    // The first request has no cursor, so the lookup gives an empty string and page 1 is sent; a
    // request naming "page-2" gets the second. The handler owns copies of both pages.
    server.on("/db/query", [page1, page2](const LoopbackServer::Request& request) {
        const bool second = request.json().toObject().value("cursor").toString() == "page-2";
        return LoopbackServer::Response::json(second ? page2 : page1);
    });

    CloudQuery q;
    q.recordType = "ImageGallery";
    q.equals = {{"model", "Leonardo"}};
    q.sortField = "createdAt";
    q.ascending = false;
    q.fields = {"prompt", "aspectRatio", "iconData"};
    // This is the size of one page, not of the whole result: queryAll() goes on and ends up with
    // three records.
    q.limit = 2;
    const CloudQueryResult result = runQuery(q, true);
    ASSERT_TRUE(result.ok()) << result.error->description.toStdString();
    // queryAll() has used up the cursor of page 1 itself, so none is left for the caller to
    // continue from.
    EXPECT_TRUE(result.cursor.isEmpty());

    // Asset fetches land in the same request list as the queries, so the queries are picked out by
    // path before they are counted.
    QList<LoopbackServer::Request> queries;
    for (const auto& r : server.requests())
        if (r.path == "/db/query")
            queries.append(r);
    ASSERT_EQ(queries.size(), 2);
    EXPECT_EQ(queries.at(0).header("authorization"), "Bearer db-token");
    // Comparing the whole object also shows what is absent: the first request has no cursor key.
    EXPECT_EQ(queries.at(0).json().toObject(),
              (QJsonObject{{"recordType", "ImageGallery"},
                           {"filter", QJsonObject{{"model", "Leonardo"}}},
                           {"sort", QJsonObject{{"field", "createdAt"}, {"ascending", false}}},
                           {"fields", QJsonArray{"prompt", "aspectRatio", "iconData"}},
                           {"limit", 2}}));
    EXPECT_EQ(queries.at(1).json().toObject().value("cursor").toString(), "page-2");
    // Asset links come out of the records and may lead to any host, so the database token must not
    // travel with them.
    for (const auto& r : server.requests())
        if (r.path.startsWith("/assets/")) {
            EXPECT_TRUE(r.header("authorization").isEmpty()) << "an asset fetch carries no token";
        }

    // Two entries of page 1 and one of page 2. The failed entry keeps its place instead of being
    // dropped, so the positions used below follow the server's order.
    ASSERT_EQ(result.records.size(), 3);
    const CloudRecord& r1 = result.records.at(0);
    EXPECT_FALSE(r1.failed());
    EXPECT_EQ(r1.recordName, "R1");
    EXPECT_EQ(r1.createdAt, QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(r1.string("prompt"), "a fox");
    EXPECT_FALSE(r1.int64("aspectRatio")) << "a text where a number is wanted counts as missing";
    EXPECT_FALSE(r1.int64("prompt"));
    // "views" says int64 but holds a text, so neither reading gives a value: the declared type and
    // the JSON value must both fit the accessor.
    EXPECT_FALSE(r1.int64("views"));
    EXPECT_FALSE(r1.string("views"));

    EXPECT_TRUE(result.records.at(1).failed());
    EXPECT_EQ(result.records.at(1).recordName, "R2");
    // A failed entry is known by its name and its error alone; there are no fields to read from
    // it.
    EXPECT_TRUE(result.records.at(1).fields.isEmpty());

    const CloudRecord& r3 = result.records.at(2);
    EXPECT_EQ(r3.int64("aspectRatio"), 1);
    // Asset trouble stays with the asset. The query as a whole succeeded above, the good picture
    // is here, and the three others read as null images.
    const QImage icon = r3.asset("iconData");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(5, 3));
    EXPECT_TRUE(r3.asset("big").isNull()) << "an asset over the cap is refused";
    EXPECT_TRUE(r3.asset("page").isNull());
    EXPECT_TRUE(r3.asset("local").isNull());
    EXPECT_FALSE(r3.string("iconData"));
}

TEST_F(CloudDatabaseClientTest, OnePageKeepsItsCursor)
{
    // The answer offers a cursor although its list is empty. A single-page query must hand that
    // cursor to the caller and not follow it, which the request count of 1 confirms.
    server.on("/db/query", LoopbackServer::Response::json(QJsonObject{{"records", QJsonArray{}}, {"cursor", "next"}}));
    CloudQuery q;
    q.recordType = "News";
    const CloudQueryResult result = runQuery(q, false);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.cursor, "next");
    EXPECT_EQ(server.requestCount(), 1);
    // Unset sort, fields and limit are left out of the body, whereas the filter is sent even when
    // it is empty.
    EXPECT_EQ(server.lastRequest().json().toObject(), (QJsonObject{{"recordType", "News"}, {"filter", QJsonObject{}}}));
}

TEST_F(CloudDatabaseClientTest, QueryFailures)
{
    struct Row {
        const char* name;
        LoopbackServer::Response answer;
        CloudError::Kind kind;
    };
    // The last row is valid JSON and even has a cursor, but without a "records" list it must count
    // as a bad answer and not as an empty page.
    const Row rows[] = {
        {"error status", LoopbackServer::Response::text("down", 503), CloudError::Kind::unsuccessfulRequest},
        {"not JSON", LoopbackServer::Response::text("<html/>"), CloudError::Kind::badAnswer},
        {"no records list", LoopbackServer::Response::json(QJsonObject{{"cursor", "x"}}), CloudError::Kind::badAnswer},
    };
    CloudQuery q;
    q.recordType = "News";
    for (const Row& row : rows) {
        // Scripting the same path again replaces the answer of the row before.
        server.on("/db/query", row.answer);
        const CloudQueryResult result = runQuery(q, true);
        ASSERT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(result.error->kind, row.kind) << row.name;
        EXPECT_TRUE(result.records.isEmpty()) << row.name;
    }
}

TEST_F(CloudDatabaseClientTest, CancelDuringAssetFetchDeliversNothing)
{
    // The asset's answer is held back for 3000 ms, which leaves a window where the records have
    // arrived and their picture has not.
    LoopbackServer::Response slow = LoopbackServer::Response::text(remote_test::encode(remote_test::filled(2, 2, Qt::red), "png"));
    slow.delayMs = 3000;
    server.on("/assets/slow.png", slow);
    server.on("/db/query",
              LoopbackServer::Response::json(QJsonObject{
                  {"records", QJsonArray{QJsonObject{
                                  {"recordName", "R"},
                                  {"fields", QJsonObject{{"iconData", QJsonObject{{"asset", server.url("/assets/slow.png")}}}}}}}}}));
    CloudQuery q;
    q.recordType = "ImageGallery";
    int calls = 0;
    // Calls the client directly, because the test needs the task handle and runQuery() would wait
    // for a callback that must not come.
    platform::RemoteTask task = services().cloudDatabase().query(q, [&](const CloudQueryResult&) { ++calls; });
    // Two requests are the query and the asset fetch, so at this point the query has been answered
    // and the cancel falls into the second stage.
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return server.requestCount() == 2; }));
    task.cancel();
    // Lets the held answer go after the cancel, so that a late reply has its chance to reach the
    // callback; running the remaining timers does the same for delayed work.
    server.releaseStalled();
    remote_test::settle(clock());
    clock().runAll();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(task.isActive());
}

// A hostile database: more records than the page asked for, and assets that
// are small files decoding to huge pictures. A page keeps its limit, assets
// come a few at a time, decode reduced, and within the query's budget.
TEST_F(CloudDatabaseClientTest, AnswersAreBoundedWhateverTheDatabaseSends)
{
    // Makes `count` records named R0, R1 and so on. With assets, each record links to a path of
    // its own, so each one needs its own fetch.
    const auto recordsWithAssets = [this](int count, bool withAsset) {
        QJsonArray records;
        for (int i = 0; i < count; ++i) {
            QJsonObject fields{{"prompt", typed("string", QString::number(i))}};
            if (withAsset)
                fields.insert("iconData", QJsonObject{{"asset", server.url(QStringLiteral("/assets/%1.jpg").arg(i))}});
            records.append(QJsonObject{{"recordName", QStringLiteral("R%1").arg(i)}, {"fields", fields}});
        }
        return QJsonObject{{"records", records}};
    };

    // Twelve records for a limit of three.
    server.on("/db/query", LoopbackServer::Response::json(recordsWithAssets(12, false)));
    CloudQuery q;
    q.recordType = "News";
    q.limit = 3;
    const CloudQueryResult page = runQuery(q, false);
    ASSERT_TRUE(page.ok());
    // The nine records beyond the limit are dropped on the client's side, since this server
    // ignores the limit it was sent.
    EXPECT_EQ(page.records.size(), 3);

    // Nine assets of 4096 x 4096: 64 MB each at full size, 576 MB together.
    const int side = 4096;
    const int assets = 9;
    // Checks the premise of the last expectation: nine pictures at the full reduced side, with 4
    // bytes a pixel, must exceed the budget, or none would have to be left out. The cast keeps the
    // product out of int range trouble.
    ASSERT_GT(qint64(assets) * CloudDatabaseClient::assetSide * CloudDatabaseClient::assetSide * 4,
              CloudDatabaseClient::maxDecodedBytes);
    LoopbackServer::Response big = LoopbackServer::Response::text(
        remote_test::encode(remote_test::filled(side, side, Qt::darkGreen), "jpeg", 50));
    big.contentType = "image/jpeg";
    big.delayMs = 20000;  // held until released below
    for (int i = 0; i < assets; ++i)
        server.on(QStringLiteral("/assets/%1.jpg").arg(i), big);
    // The counts below are of the form 1 + n, one query plus its assets, so the request of the
    // first half has to be forgotten.
    server.clearRequests();
    server.on("/db/query", LoopbackServer::Response::json(recordsWithAssets(assets, true)));
    // Takes off the limit of three from above, which would have cut the nine records.
    q.limit = 0;
    int calls = 0;
    CloudQueryResult result;
    services().cloudDatabase().query(q, [&](const CloudQueryResult& r) {
        ++calls;
        result = r;
    });
    // Two requests prove that the assets have begun. Settling then lets the client start as many
    // more as it will, and since none is answered yet, no finished download can make room for
    // another.
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return server.requestCount() >= 2; }));
    remote_test::settle(clock());
    EXPECT_EQ(server.requestCount(), 1 + CloudDatabaseClient::maxConcurrentAssetDownloads)
        << "assets are fetched a few at a time";
    server.releaseStalled();
    // The wait is longer than elsewhere because nine large pictures have to be transferred and
    // decoded.
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return calls > 0; }, 60000));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(server.requestCount(), 1 + assets);
    ASSERT_EQ(result.records.size(), assets);
    int decoded = 0;
    qint64 bytes = 0;
    // A picture left out by the budget reads as null and is skipped; the others are added up by
    // the memory they really take.
    for (const CloudRecord& record : result.records) {
        const QImage image = record.asset("iconData");
        if (image.isNull())
            continue;
        ++decoded;
        bytes += image.sizeInBytes();
        EXPECT_LE(std::max(image.width(), image.height()), CloudDatabaseClient::assetSide);
    }
    EXPECT_LE(bytes, CloudDatabaseClient::maxDecodedBytes);
    // Without this lower bound, a client that decoded nothing at all would pass the size checks.
    EXPECT_GT(decoded, 0);
    EXPECT_LT(decoded, assets) << "the query's budget of decoded pictures leaves the last out";
}

// A page of a million empty records, with a cursor to another such page for
// ever: one page keeps at most a page's share, a whole query at most its
// own, asking for no more pages than those take.
TEST_F(CloudDatabaseClientTest, AMillionRecordsAPageAreCutAtTheCaps)
{
    // The page is put together as text. A million "{}" with commas between them take 2,999,999
    // bytes, and with the 28 bytes in front and the two closing ones the page comes to 3,000,029.
    QByteArray page = "{\"cursor\":\"next\",\"records\":[";
    constexpr int million = 1000 * 1000;
    page.reserve(page.size() + 3 * million + 2);
    for (int i = 0; i < million; ++i)
        page += i == 0 ? "{}" : ",{}";
    page += "]}";
    // The page must stay below the cap on an answer's bytes; otherwise it would be refused for its
    // size and the caps on records would never be reached.
    ASSERT_LT(page.size(), CloudDatabaseClient::maxAnswerBytes);
    server.on("/db/query", [page](const LoopbackServer::Request& request) {
        LoopbackServer::Response response = LoopbackServer::Response::text(page);
        response.contentType = "application/json";
        // Every page names a new cursor, so the list never ends by itself.
        response.body.replace("\"next\"", "\"" + request.json().toObject().value("cursor").toString().toUtf8() + "x\"");
        return response;
    });
    // `limit` is the page size asked for and `maxRecords` the bound on a whole query, with 0 for
    // not set; `records` and `requests` are what must come out.
    struct Row {
        const char* name;
        bool all;
        int limit;
        int maxRecords;
        qsizetype records;
        int requests;
    };
    // In the third row each page adds its full share, so the number of requests is the query's cap
    // divided by the page's. In the last row the first page already gives the one record wanted,
    // so no second page is asked for.
    const Row rows[] = {
        {"one page, no limit", false, 0, 0, CloudDatabaseClient::maxRecordsPerPage, 1},
        {"one page, limit 3", false, 3, 0, 3, 1},
        {"every page, no limit", true, 0, 0, CloudDatabaseClient::maxRecordsPerQuery,
         CloudDatabaseClient::maxRecordsPerQuery / CloudDatabaseClient::maxRecordsPerPage},
        {"every page, one record wanted", true, 1, 1, 1, 1},
    };
    for (const Row& row : rows) {
        // Names the row in failures raised inside runQuery() too, where the row is not known.
        SCOPED_TRACE(row.name);
        server.clearRequests();
        CloudQuery q;
        q.recordType = "AdManager";
        q.limit = row.limit;
        q.maxRecords = row.maxRecords;
        const CloudQueryResult result = runQuery(q, row.all);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.records.size(), row.records);
        EXPECT_EQ(server.requestCount(), row.requests);
    }
}

} // namespace
