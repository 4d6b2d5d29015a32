// The video queue screen's decisions without widgets: scaling imported
// pictures into queue items, the list order, the Start button, the status
// colours, the glow's swing and what a drop hands over.
#include "ai/screens/VideoQueueViewLogic.h"
#include "ai/screens/VideoQueueViewWidgets.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace video_queue_view;

QImage picture(int w, int h, QColor colour = QColor(30, 120, 200))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(VideoQueueViewLogic, PreparedImageKeepsTheShapeAndBoundsTheLongerSide)
{
    struct Row {
        const char* name;
        QSize source;
        double limit;
        QSize expected;
        bool unchanged;
    };
    const Row rows[] = {
        {"wide photo, full picture", {3000, 2000}, fullImageLimit, {1024, 683}, false},
        {"wide photo, thumbnail", {3000, 2000}, thumbnailLimit, {200, 134}, false},
        {"tall photo, thumbnail", {500, 1024}, thumbnailLimit, {98, 200}, false},
        {"exactly the limit is kept whole", {1024, 500}, fullImageLimit, {1024, 500}, true},
        {"at the limit, thumbnail", {1024, 500}, thumbnailLimit, {200, 98}, false},
        {"small picture is kept whole", {120, 80}, thumbnailLimit, {120, 80}, true},
        {"one point over the limit", {201, 10}, thumbnailLimit, {200, 10}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage source = picture(row.source.width(), row.source.height());
        const QImage out = preparedImage(source, row.limit);
        ASSERT_FALSE(out.isNull());
        EXPECT_EQ(out.size(), row.expected);
        EXPECT_EQ(out.devicePixelRatio(), 1.0);
        if (row.unchanged) {
            EXPECT_EQ(out.cacheKey(), source.cacheKey()) << "the picture itself, not a redraw";
        }
        const double sourceShape = double(row.source.width()) / row.source.height();
        const double shape = double(out.width()) / out.height();
        EXPECT_NEAR(shape, sourceShape, sourceShape * 0.02);
    }
    EXPECT_TRUE(preparedImage(QImage(), fullImageLimit).isNull());
}

TEST(VideoQueueViewLogic, AQueueItemCarriesBothPicturesAsPngAndStartsPending)
{
    testing_support::ScopedServices env;
    const std::optional<VideoQueueItem> item = makeQueueItem(picture(3000, 2000, QColor(220, 40, 40)));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->id.isNull());
    EXPECT_EQ(item->status, ProcessingStatus::pending);
    EXPECT_TRUE(item->importDate.isValid());
    EXPECT_FALSE(item->processedDate);
    ASSERT_TRUE(item->fullImageData.startsWith("\x89PNG"));
    ASSERT_TRUE(item->thumbnailData.startsWith("\x89PNG"));
    const QImage full = QImage::fromData(item->fullImageData, "PNG");
    const QImage thumbnail = QImage::fromData(item->thumbnailData, "PNG");
    EXPECT_EQ(full.size(), QSize(1024, 683));
    EXPECT_EQ(thumbnail.size(), QSize(200, 134));
    EXPECT_EQ(full.pixelColor(500, 300), QColor(220, 40, 40));

    const std::optional<VideoQueueItem> whole = makeQueueItem(picture(1024, 500, QColor(10, 200, 90)));
    ASSERT_TRUE(whole);
    const QImage kept = QImage::fromData(whole->fullImageData, "PNG");
    EXPECT_EQ(kept.size(), QSize(1024, 500));
    EXPECT_EQ(kept.pixelColor(1023, 499), QColor(10, 200, 90));
    EXPECT_EQ(QImage::fromData(whole->thumbnailData, "PNG").size(), QSize(200, 98));

    EXPECT_FALSE(makeQueueItem(QImage())) << "no picture, no item";
    // A picture whose size in points is unusable cannot be redrawn smaller.
    QImage unscalable = picture(3000, 2000);
    unscalable.setDevicePixelRatio(std::nan(""));
    EXPECT_TRUE(preparedImage(unscalable, fullImageLimit).isNull());
    EXPECT_FALSE(makeQueueItem(unscalable)) << "a picture that cannot be scaled gives no item";
    // Two items of the same picture are two items.
    EXPECT_NE(makeQueueItem(picture(10, 10))->id, makeQueueItem(picture(10, 10))->id);
}

TEST(VideoQueueViewLogic, RowsAreListedNewestFirstAndEqualDatesKeepQueueOrder)
{
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    auto item = [](QDateTime date) {
        VideoQueueItem made = VideoQueueItem::make({}, {});
        made.importDate = date;
        return made;
    };
    struct Row {
        const char* name;
        QList<QDateTime> dates;
        QList<int> expected;
    };
    const Row rows[] = {
        {"empty", {}, {}},
        {"import order", {t0, t0.addSecs(1), t0.addSecs(2)}, {2, 1, 0}},
        {"out of order", {t0.addSecs(5), t0, t0.addSecs(9)}, {2, 0, 1}},
        {"equal dates keep queue order", {t0, t0.addSecs(3), t0.addSecs(3), t0}, {1, 2, 0, 3}},
        {"milliseconds count", {t0, t0.addMSecs(1)}, {1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<VideoQueueItem> queue;
        for (const QDateTime& date : row.dates)
            queue.append(item(date));
        EXPECT_EQ(displayOrder(queue), row.expected);
    }
}

TEST(VideoQueueViewLogic, StartIsEnabledOnlyForAQueueThatIsNotBeingWorkedThrough)
{
    struct Row {
        bool processing;
        qsizetype length;
        bool enabled;
        const char* title;
    };
    const Row rows[] = {
        {false, 0, false, "Start Processing"},
        {false, 1, true, "Start Processing"},
        {false, 40, true, "Start Processing"},
        {true, 0, false, "Processing..."},
        {true, 3, false, "Processing..."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.processing << " " << row.length);
        EXPECT_EQ(startEnabled(row.processing, row.length), row.enabled);
        EXPECT_EQ(startTitle(row.processing), QString::fromLatin1(row.title));
    }
}

TEST(VideoQueueViewLogic, TheListStandsBesideTheControlsWhereOneColumnLeavesItFewerThanThreeRows)
{
    struct Row {
        int screenHeight;
        int heightWithoutList;
        Arrangement expected;
    };
    const Row rows[] = {
        {1000, 560, Arrangement::column},                      // room for three and more
        {560 + 3 * 119, 560, Arrangement::column},             // exactly three
        {560 + 3 * 119 - 1, 560, Arrangement::listBesideControls},
        {681, 560, Arrangement::listBesideControls},           // one row
        {400, 560, Arrangement::listBesideControls},           // not even the controls
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screenHeight);
        EXPECT_EQ(arrangement(row.screenHeight, row.heightWithoutList, 119), row.expected);
    }
}

TEST(VideoQueueViewLogic, EachStatusHasItsColour)
{
    const QColor pending = statusColor(ProcessingStatus::pending);
    EXPECT_LT(std::abs(pending.red() - pending.blue()), 20) << "grey";
    EXPECT_LT(std::abs(pending.red() - pending.green()), 20) << "grey";
    const QColor processing = statusColor(ProcessingStatus::processing);
    EXPECT_GT(processing.red(), 200);
    EXPECT_GT(processing.green(), 180);
    EXPECT_LT(processing.blue(), 80) << "yellow";
    const QColor completed = statusColor(ProcessingStatus::completed);
    EXPECT_GT(completed.green(), 2 * completed.red()) << "green";
    EXPECT_GT(completed.green(), 2 * completed.blue()) << "green";
    const QColor failed = statusColor(ProcessingStatus::failed);
    EXPECT_GT(failed.red(), 2 * failed.green()) << "red";
    EXPECT_GT(failed.red(), 2 * failed.blue()) << "red";
}

TEST(VideoQueueViewLogic, TheGlowSwingsOneAndAHalfSecondsEachWayEasedAtBothEnds)
{
    struct Row {
        double seconds;
        double level;
    };
    const Row rows[] = {{-1, 0}, {0, 0}, {0.75, 0.5}, {1.5, 1}, {2.25, 0.5}, {3.0, 0}, {4.5, 1}, {301.5, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_NEAR(glowLevel(row.seconds), row.level, 1e-9);
    }
    // Eased: slow near the ends, fastest in the middle, and always rising on the way up.
    EXPECT_LT(glowLevel(0.15) - glowLevel(0.0), glowLevel(0.80) - glowLevel(0.65));
    double previous = 0;
    for (double t = 0.05; t <= 1.5; t += 0.05) {
        EXPECT_GE(glowLevel(t), previous);
        previous = glowLevel(t);
    }
}

TEST(VideoQueueViewLogic, ADropHandsOverLocalFilesOrTheBytesItCarries)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("a.png");
    const QString notes = dir.filePath("notes.txt");
    {
        QFile file(png);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png bytes");
        QFile text(notes);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("hello");
    }

    {
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(png), QUrl("https://example.invalid/b.png"), QUrl::fromLocalFile(notes)});
        const QList<VideoQueueDroppedItem> items = videoQueueDroppedItems(files);
        ASSERT_EQ(items.size(), 2) << "addresses that are no local files are not fetched";
        EXPECT_EQ(items[0].path, png);
        EXPECT_EQ(items[1].path, notes);
        EXPECT_EQ(readVideoQueueDroppedItem(items[0]), QByteArray("png bytes"));
    }
    {
        QMimeData bytes;
        bytes.setData("text/plain", "words");
        bytes.setData("image/jpeg", "jpeg");
        bytes.setData("image/png", "png");
        const QList<VideoQueueDroppedItem> items = videoQueueDroppedItems(bytes);
        ASSERT_EQ(items.size(), 1);
        EXPECT_TRUE(items[0].path.isEmpty());
        EXPECT_EQ(readVideoQueueDroppedItem(items[0]), QByteArray("png"));
    }
    {
        QMimeData text;
        text.setText("no picture");
        const QList<VideoQueueDroppedItem> items = videoQueueDroppedItems(text);
        ASSERT_EQ(items.size(), 1) << "taken as raw data; it will not decode";
        EXPECT_EQ(items[0].data, QByteArray("no picture"));
    }
    EXPECT_TRUE(videoQueueDroppedItems(QMimeData()).isEmpty());

    // Only readable regular files are read.
    EXPECT_FALSE(readVideoQueueDroppedItem({dir.path(), {}})) << "a folder";
    EXPECT_FALSE(readVideoQueueDroppedItem({dir.filePath("missing.png"), {}}));
}

} // namespace
