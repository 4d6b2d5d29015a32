// The queue file: its exact shape, round trips, the reader's strictness, and
// what happens to a file that cannot be read; saves coalesced off the main
// thread with the newest snapshot landing.
#include "ai/video/QueuePersistence.h"

#include "platform/files/Folders.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

// Takes milliseconds since 1970 and returns the moment in UTC, so the expected values do not
// depend on the time zone of the machine that runs the tests.
QDateTime utc(qint64 msSince1970) { return QDateTime::fromMSecsSinceEpoch(msSince1970, QTimeZone::utc()); }

// Fills in everything but failureReason, which keeps its default; a test that needs a reason sets
// it afterwards. The id text may be in either case, because QUuid holds the value and not the
// spelling.
VideoQueueItem item(const char* uuid, QByteArray full, QByteArray thumb, ProcessingStatus status,
                    QDateTime imported, std::optional<QDateTime> processed)
{
    VideoQueueItem i;
    i.id = QUuid::fromString(QLatin1String(uuid));
    i.fullImageData = std::move(full);
    i.thumbnailData = std::move(thumb);
    i.status = status;
    i.importDate = std::move(imported);
    i.processedDate = std::move(processed);
    return i;
}

// Compares two queues field by field. The size check comes first because b is indexed by a's
// length, and a failed ASSERT leaves only this helper, so the calling test carries on after it.
void expectSame(const QList<VideoQueueItem>& a, const QList<VideoQueueItem>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].id, b[i].id);
        EXPECT_EQ(a[i].fullImageData, b[i].fullImageData);
        EXPECT_EQ(a[i].thumbnailData, b[i].thumbnailData);
        EXPECT_EQ(a[i].status, b[i].status);
        EXPECT_EQ(a[i].importDate, b[i].importDate);
        EXPECT_EQ(a[i].processedDate, b[i].processedDate);
        EXPECT_EQ(a[i].failureReason, b[i].failureReason);
    }
}

// Two items chosen to differ in what they carry. The first has both images, a processed date and
// bytes that are not text; its length of 7 is given explicitly because the array holds a zero byte
// that would otherwise end it. The second has empty images and no processed date.
const QList<VideoQueueItem> sample = {
    // 2001-01-01 00:00:01.5 UTC and 2024-06-01 12:00:00.25 UTC.
    item("6f1d2c3a-0b9e-4f3c-8a51-1b2c3d4e5f60", QByteArray("\xff\xfe\x00\x01/+?", 7), "thumb",
         ProcessingStatus::completed, utc(978307201500LL), utc(1717243200250LL)),
    item("00000000-0000-4000-8000-00000000ABCD", QByteArray(), QByteArray(), ProcessingStatus::pending,
         utc(1717243100000LL), std::nullopt),
};

TEST(QueueFileTest, writesTheExactShape)
{
    EXPECT_EQ(QueuePersistence::encode({}), "[]");
    const QByteArray json = QueuePersistence::encode(sample);
    // No value in the sample contains a space or a line break, so finding one here would mean the
    // writer had indented or spaced out the JSON.
    EXPECT_FALSE(json.contains(' '));
    EXPECT_FALSE(json.contains('\n'));
    const QJsonArray array = QJsonDocument::fromJson(json).array();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject first = array[0].toObject();
    // QJsonObject returns its keys sorted, so this list checks which members exist and not the
    // order in which they were written. It also shows that failureReason is left out when there is
    // none.
    EXPECT_EQ(first.keys(), (QStringList{"fullImageData", "id", "importDate", "processedDate", "status", "thumbnailData"}));
    // The id went in as lower case and is written in upper case, without braces.
    EXPECT_EQ(first["id"].toString(), "6F1D2C3A-0B9E-4F3C-8A51-1B2C3D4E5F60");
    // Standard Base64 with padding: FF FE 00 becomes "//4A", 01 2F 2B becomes "AS8r", and the last
    // byte 3F becomes "Pw==".
    EXPECT_EQ(first["fullImageData"].toString(), "//4AAS8rPw==");
    EXPECT_EQ(first["thumbnailData"].toString(), "dGh1bWI=");
    EXPECT_EQ(first["status"].toString(), "completed");
    // Dates are written as seconds since 2001-01-01 00:00 UTC, which is 978307200 s after 1970:
    // 978307201.5 - 978307200 = 1.5.
    EXPECT_DOUBLE_EQ(first["importDate"].toDouble(), 1.5);
    // By the same sum, 1717243200.25 - 978307200 = 738936000.25, so the fraction of a second
    // survives.
    EXPECT_DOUBLE_EQ(first["processedDate"].toDouble(), 738936000.25);
    const QJsonObject second = array[1].toObject();
    // A missing processed date leaves the member out; it is not written as null.
    EXPECT_FALSE(second.contains("processedDate"));
    EXPECT_EQ(second["fullImageData"].toString(), "");
    EXPECT_EQ(second["status"].toString(), "pending");

    const std::optional<QList<VideoQueueItem>> back = QueuePersistence::decode(json);
    ASSERT_TRUE(back);
    expectSame(*back, sample);
}

TEST(QueueFileTest, aFailedItemKeepsItsReasonInWords)
{
    VideoQueueItem failed = item("6f1d2c3a-0b9e-4f3c-8a51-1b2c3d4e5f60", "a", "b", ProcessingStatus::failed,
                                 utc(978307201500LL), utc(1717243200250LL));
    // Quotes, a backslash, a line break and a dash outside ASCII are all characters that a writer
    // could damage, so the reason has to pass through JSON escaping and UTF-8 unchanged.
    failed.failureReason = QStringLiteral("The video service failed: \"quota\" \\ reached \u2014 try later.\n");
    const QByteArray json = QueuePersistence::encode({failed, sample[1]});
    const QJsonArray array = QJsonDocument::fromJson(json).array();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0].toObject()["failureReason"].toString(), failed.failureReason);
    EXPECT_FALSE(array[1].toObject().contains("failureReason")) << "no reason, no member";
    const std::optional<QList<VideoQueueItem>> back = QueuePersistence::decode(json);
    ASSERT_TRUE(back);
    // The second item was written without the member, and it must read back with the same reason
    // as an item on which none was ever set.
    expectSame(*back, {failed, sample[1]});
}

// Feeds the reader small variations on one valid item. Unknown members and null optional ones are
// tolerated, while a wrong type, spelling or encoding is refused.
TEST(QueueFileTest, readerAcceptsOnlyTheShape)
{
    // The closing brace is left off on purpose, so that a row can append further members before it
    // closes the object.
    const QByteArray good = R"({"id":"6F1D2C3A-0B9E-4F3C-8A51-1B2C3D4E5F60","fullImageData":"QUJD","thumbnailData":"","status":"failed","importDate":12.5)";
    struct Row {
        const char* name;
        QByteArray json;
        bool reads;
    };
    // Rows that edit the text copy it first, because replace() changes the array it is called on.
    // The row with a line break puts the JSON escape \n inside the string, so the JSON itself is
    // valid and it is the Base64 that must be refused. A single bad item makes the whole list
    // unreadable, even when the item before it is good.
    const Row rows[] = {
        {"the shape", "[" + good + "}]", true},
        {"an unknown member", "[" + good + R"(,"colour":"red"})" + "]", true},
        {"null processed date", "[" + good + R"(,"processedDate":null})" + "]", true},
        {"escaped slashes",
         R"([{"id":"6F1D2C3A-0B9E-4F3C-8A51-1B2C3D4E5F60","fullImageData":"a\/8=","thumbnailData":"","status":"pending","importDate":0}])",
         true},
        {"lower-case id",
         R"([{"id":"6f1d2c3a-0b9e-4f3c-8a51-1b2c3d4e5f60","fullImageData":"","thumbnailData":"","status":"pending","importDate":0}])",
         true},
        {"status done", "[" + QByteArray(good).replace("failed", "done") + "}]", false},
        {"status Pending", "[" + QByteArray(good).replace("failed", "Pending") + "}]", false},
        {"id with braces",
         "["
             + QByteArray(good).replace("\"6F1D2C3A-0B9E-4F3C-8A51-1B2C3D4E5F60\"",
                                        "\"{6F1D2C3A-0B9E-4F3C-8A51-1B2C3D4E5F60}\"")
             + "}]",
         false},
        {"id not hex", "[" + QByteArray(good).replace("6F1D2C3A", "6F1D2C3G") + "}]", false},
        {"unpadded Base64", "[" + QByteArray(good).replace("QUJD", "QUI") + "}]", false},
        {"URL-safe Base64", "[" + QByteArray(good).replace("QUJD", "a_8=") + "}]", false},
        {"Base64 with a line break", "[" + QByteArray(good).replace("QUJD", "QU\\nJD") + "}]", false},
        {"date as text", "[" + QByteArray(good).replace("12.5", "\"12.5\"") + "}]", false},
        {"processed date as text", "[" + good + R"(,"processedDate":"soon"})" + "]", false},
        {"a failure reason", "[" + good + R"(,"failureReason":"The video service failed."})" + "]", true},
        {"null failure reason", "[" + good + R"(,"failureReason":null})" + "]", true},
        {"failure reason as a number", "[" + good + R"(,"failureReason":3})" + "]", false},
        {"missing thumbnail", "[" + QByteArray(good).replace(R"("thumbnailData":"",)", "") + "}]", false},
        {"one bad item among good ones", "[" + good + "}," + QByteArray(good).replace("failed", "done") + "}]", false},
        {"an object", "{}", false},
        {"not JSON", "queue", false},
        {"empty", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        const std::optional<QList<VideoQueueItem>> items = QueuePersistence::decode(row.json, &error);
        EXPECT_EQ(items.has_value(), row.reads) << qPrintable(error);
        if (!row.reads) {
            // A refusal must come with a reason; for accepted input the error text is not checked.
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// Points the tests at the queue file in the Documents folder of the test services, and gives them
// raw access to it so that they can check or plant bytes without going through QueuePersistence.
class QueuePersistenceTest : public testing_support::ServicesTest {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(documents())); }
    QString documents() { return services().folders().documents(); }
    QString file() { return QDir(documents()).filePath("queue.json"); }
    // Returns empty bytes when the file cannot be opened, so a missing file and an empty one look
    // the same here; tests that care about the difference ask QFile::exists.
    QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the whole queue file. The QFile closes as it goes out of scope, so the bytes are on
    // disk before the test goes on to load them.
    void write(const QByteArray& bytes)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Lists the files that load() has set aside because it could not read them.
    QStringList aside() { return QDir(documents()).entryList({"queue.unreadable-*.json"}, QDir::Files); }
};

TEST_F(QueuePersistenceTest, savesAreCoalescedAndTheNewestLands)
{
    QueuePersistence persistence;
    EXPECT_TRUE(persistence.load().isEmpty()) << "no file yet";
    EXPECT_TRUE(aside().isEmpty());

    // Three saves are made before the clock runs, so only the last snapshot, the full sample,
    // should reach the disk.
    persistence.save({});
    persistence.save({sample[0]});
    persistence.save(sample);
    EXPECT_FALSE(QFile::exists(file())) << "nothing is written on the caller's thread";
    // Runs the waiting write; until this call the file does not exist.
    clock().runAll();
    EXPECT_EQ(persistence.writeCount(), 1);
    EXPECT_EQ(read(file()), QueuePersistence::encode(sample));
    expectSame(persistence.load(), sample);

    persistence.save({});
    clock().runAll();
    EXPECT_EQ(read(file()), "[]");
    // The count runs over the life of the object: one write for the three saves above and one for
    // this save.
    EXPECT_EQ(persistence.writeCount(), 2);
    EXPECT_TRUE(persistence.load().isEmpty());
    // Hidden files are listed too, so a temporary file left behind by a write would show up here.
    EXPECT_EQ(QDir(documents()).entryList(QDir::Files | QDir::Hidden), QStringList{"queue.json"});
}

TEST_F(QueuePersistenceTest, anUnreadableFileIsKeptAsideNotOverwritten)
{
    // Still valid JSON, but "done" is not a status the reader knows, so the load fails although
    // the second item is intact.
    const QByteArray bad = QueuePersistence::encode(sample).replace("completed", "done");
    write(bad);
    QueuePersistence persistence;
    EXPECT_TRUE(persistence.load().isEmpty());
    ASSERT_EQ(aside().size(), 1);
    EXPECT_EQ(read(QDir(documents()).filePath(aside()[0])), bad);
    // The bad file was moved and not copied, which leaves the name free for the next save.
    EXPECT_FALSE(QFile::exists(file()));

    persistence.save({sample[1]});
    clock().runAll();
    expectSame(persistence.load(), {sample[1]});
    // The new save must leave the bytes that were set aside untouched.
    EXPECT_EQ(read(QDir(documents()).filePath(aside()[0])), bad);

    // A second unreadable file gets a name of its own.
    write("not json");
    EXPECT_TRUE(persistence.load().isEmpty());
    EXPECT_EQ(aside().size(), 2);
}

TEST_F(QueuePersistenceTest, aProcessingItemLoadsAsStored)
{
    QList<VideoQueueItem> items = sample;
    // Written through encode() straight to the file, so only load() could change the status. It
    // must hand back "processing" as stored and not turn it into pending or failed.
    items[1].status = ProcessingStatus::processing;
    write(QueuePersistence::encode(items));
    expectSame(QueuePersistence().load(), items);
}

} // namespace
