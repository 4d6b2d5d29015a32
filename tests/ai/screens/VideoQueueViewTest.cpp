// The video queue screen over the app-wide queue: pictures picked (up to ten,
// in load order) and dropped, their scaling, the list and its rows, the
// Start / Cancel / Clear Queue / Remove All buttons with a job held at a
// loopback server, the row menu's Delete, the glow's pulse and closing the
// screen and its host.
#include "VideoQueueTestSupport.h"

#include "ai/screens/ImagePicker.h"
#include "ai/screens/VideoQueueViewHost.h"
#include "ai/screens/VideoQueueViewWidgets.h"
#include "platform/settings/Settings.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "support/LoopbackServer.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <QTimeZone>

namespace {

using testing_support::LoopbackServer;
using video_queue_test::solid;

QJsonObject callableOutput(const QString& url)
{
    return QJsonObject{{"result", QJsonObject{{"response", QJsonObject{{"output", url}}}}}};
}

int colourDistance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

QColor centreOf(const QByteArray& png)
{
    const QImage image = QImage::fromData(png);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class VideoQueueViewTest : public video_queue_test::QueueScreenTest {
protected:
    void SetUp() override
    {
        QueueScreenTest::SetUp();
        services().settings().set("callable_base_url", server.url("/fn/"));
        LoopbackServer::Response video;
        video.body = video_queue_test::clipBytes();
        video.contentType = "video/mp4";
        server.on("/v/ok.mp4", video);
    }

    int callableRequests() const
    {
        int n = 0;
        for (const auto& request : server.requests())
            n += request.path == QLatin1String("/fn/create_video_pixverse_replicate");
        return n;
    }

    void setQueue(const QList<ProcessingStatus>& statuses)
    {
        QList<VideoQueueItem> items;
        for (int i = 0; i < statuses.size(); ++i) {
            VideoQueueItem item = VideoQueueItem::make(
                encoded(solid(QColor::fromHsv(40 * i, 200, 220), 300, 200), "PNG"),
                encoded(solid(QColor::fromHsv(40 * i, 200, 220), 60, 40), "PNG"));
            item.importDate = QDateTime::fromSecsSinceEpoch(1'800'000'000 + i, QTimeZone::utc());
            item.status = statuses[i];
            items.append(item);
        }
        VideoQueue::shared().setQueue(items);
    }

    QStringList rowIds(VideoQueueView* screen) const
    {
        QStringList ids;
        for (VideoQueueRow* row : screen->rows())
            ids.append(row->itemId().toString());
        return ids;
    }

    static QStringList idsOf(const QList<VideoQueueItem>& items)
    {
        QStringList ids;
        for (const VideoQueueItem& item : items)
            ids.append(item.id.toString());
        return ids;
    }

    void drop(QWidget* target, QMimeData* data)
    {
        const QPoint centre = target->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted()) << "any drag is welcome";
        QDropEvent dropEvent(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
        EXPECT_TRUE(dropEvent.isAccepted());
    }

    LoopbackServer server;
};

TEST_F(VideoQueueViewTest, PickingTenPhotosAddsTenPendingItemsInLoadOrderListedNewestFirst)
{
    for (int i = 0; i < 12; ++i)
        addPhoto(solid(QColor::fromHsv(i * 30, 230, 230), 120, 90));
    VideoQueueView* screen = openScreen();
    ASSERT_EQ(screen->rows().size(), 0);

    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    clock().runPending();
    EXPECT_TRUE(screen->showingPicker());
    QPointer<ImagePicker> picker = screen->picker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(platform::ui::Presenter::isPresented(picker));
    platform::ui::PhotoLibraryGrid* grid = picker->library();
    ASSERT_EQ(grid->assets().size(), 12);

    // Eleven clicks: the picker takes ten.
    const QList<int> clicked = {3, 0, 7, 1, 11, 5, 2, 9, 4, 6, 8};
    for (int index : clicked)
        QTest::mouseClick(grid->tileButton(index), Qt::LeftButton);
    ASSERT_EQ(grid->selection().size(), 10);
    QList<QColor> chosen;
    for (int index : grid->selection())
        chosen.append(platform::ui::PhotoLibraryGrid::resultFor(grid->assets()[index]).loadImage().pixelColor(60, 45));
    QTest::mouseClick(grid->addButton(), Qt::LeftButton);

    ASSERT_TRUE(settle([&] { return screen->queue().size() == 10; }));
    clock().runPending();
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker)) << "the sheet closed itself";
    EXPECT_FALSE(screen->showingPicker());

    // Gathered in the order the loads finished (here: one after another, as chosen).
    const QList<VideoQueueItem>& queue = screen->queue();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(queue[i].status, ProcessingStatus::pending);
        EXPECT_LT(colourDistance(centreOf(queue[i].fullImageData), chosen[i]), 30);
    }
    // Newest first on screen.
    ASSERT_EQ(screen->rows().size(), 10);
    for (int i = 1; i < 10; ++i) {
        const auto at = [&](int row) {
            return std::find_if(queue.begin(), queue.end(),
                                [&](const VideoQueueItem& item) { return item.id == screen->rows()[row]->itemId(); });
        };
        ASSERT_NE(at(i), queue.end());
        EXPECT_GE(at(i - 1)->importDate, at(i)->importDate);
        if (at(i - 1)->importDate == at(i)->importDate) {
            EXPECT_LT(at(i - 1) - queue.begin(), at(i) - queue.begin()) << "equal dates keep queue order";
        }
    }
    const QList<VideoQueueItem> file = stored();
    EXPECT_EQ(idsOf(file), idsOf(queue)) << "every pick reached the file";
    EXPECT_TRUE(screen->startButton()->isEnabled());
    EXPECT_EQ(callableRequests(), 0) << "nothing starts by itself";
}

// The screen at the sizes it takes in the window on small and large
// screens: the list shows three whole rows or more, whatever the height (in
// one column where that leaves it the room, beside the controls elsewhere).
TEST_F(VideoQueueViewTest, TheListShowsAtLeastThreeWholeRowsAtEveryWindowSize)
{
    VideoQueueView* screen = openScreen();
    QList<QImage> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.append(solid(QColor::fromHsv(i * 50, 200, 200), 40, 30));
    screen->addPickedImages(pictures);
    ASSERT_EQ(screen->rows().size(), 6);
    using video_queue_view::Arrangement;
    const std::pair<QSize, Arrangement> sizes[] = {
        {QSize(800, 541), Arrangement::listBesideControls},
        {QSize(1161, 681), Arrangement::listBesideControls},
        {QSize(1300, 900), Arrangement::listBesideControls},
        {QSize(1632, 1000), Arrangement::column},
    };
    for (const auto& [size, arrangement] : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window->resize(size);
        layOut();
        layOut();
        ASSERT_EQ(screen->size(), size);
        EXPECT_EQ(screen->arrangement(), arrangement);
        QWidget* viewport = screen->list()->viewport();
        const QRect shown = viewport->rect();
        int whole = 0;
        for (VideoQueueRow* row : screen->rows())
            whole += shown.contains(QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()));
        EXPECT_GE(whole, 3) << "the list is " << shown.height() << " high";
        // Every control still shows whole inside the screen.
        for (QWidget* control : std::initializer_list<QWidget*>{screen->addButton(), screen->dropArea(),
                                                                 screen->startButton(), screen->cancelButton(),
                                                                 screen->clearButton(), screen->removeAllButton()})
            EXPECT_TRUE(screen->rect().contains(QRect(control->mapTo(screen, QPoint(0, 0)), control->size())))
                << control->objectName().toStdString();
    }
}

TEST_F(VideoQueueViewTest, ACancelledPickOrOneWithoutPicturesAddsNothing)
{
    addPhoto(solid(Qt::red));
    VideoQueueView* screen = openScreen();
    screen->setShowingPicker(true);
    ASSERT_TRUE(screen->picker());
    QTest::mouseClick(screen->picker()->library()->cancelButton(), Qt::LeftButton);
    clock().runPending();
    clock().runPending();
    EXPECT_FALSE(screen->showingPicker());
    EXPECT_TRUE(screen->queue().isEmpty());

    // A chosen item that is no picture is skipped; the rest still arrive.
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const QString movie = dir.filePath("clip.mp4");
    QFile clip(movie);
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.write(video_queue_test::clipBytes());
    clip.close();
    screen->setShowingPicker(true);
    ImagePicker* picker = screen->picker();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(ImagePicker::canLoadImage(platform::ui::PhotoPickerResult::forFile(movie)));
    picker->library()->finishPicking({platform::ui::PhotoPickerResult::forFile(text),
                                      platform::ui::PhotoPickerResult::forFile(movie),
                                      platform::ui::PhotoLibraryGrid::resultFor(picker->library()->assets()[0])});
    ASSERT_TRUE(settle([&] { return screen->queue().size() == 1; }));
    EXPECT_LT(colourDistance(centreOf(screen->queue()[0].fullImageData), Qt::red), 30);

    // A screen closed with its sheet open takes the sheet along.
    screen->setShowingPicker(true);
    QPointer<ImagePicker> left = screen->picker();
    ASSERT_TRUE(left);
    QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
    clock().runPending();
    EXPECT_FALSE(left && platform::ui::Presenter::isPresented(left));
    // And one whose window goes with the sheet open does not trip over it.
    VideoQueueView* again = openScreen();
    again->setShowingPicker(true);
    ASSERT_TRUE(again->picker());
    window.reset();
}

TEST_F(VideoQueueViewTest, TheFilesTabAddsPictureFilesAndASecondPressOpensNoSecondPicker)
{
    QTemporaryDir dir;
    ASSERT_TRUE(solid(Qt::red, 300, 200).save(dir.filePath("red.png")));
    ASSERT_TRUE(solid(Qt::blue, 200, 300).save(dir.filePath("blue.jpg")));
    VideoQueueView* screen = openScreen();
    platform::ui::PresentationRecorder recorder(true);
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    clock().runPending();
    EXPECT_EQ(recorder.presentations.size(), 1);
    QPointer<ImagePicker> picker = screen->picker();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->tabs()->count(), 2);
    EXPECT_EQ(picker->tabs()->tabText(0), "Photos");
    EXPECT_EQ(picker->tabs()->tabText(1), "Files");

    picker->tabs()->setCurrentIndex(1);
    QFileDialog* dialog = picker->filesDialog();
    dialog->setDirectory(dir.path());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("\"red.png\" \"blue.jpg\""));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return screen->queue().size() == 2; }));
    clock().runPending();
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker)) << "the sheet closed itself";
    EXPECT_FALSE(screen->showingPicker());
    QList<QColor> colours;
    for (const VideoQueueItem& item : screen->queue()) {
        EXPECT_EQ(item.status, ProcessingStatus::pending);
        colours.append(centreOf(item.fullImageData));
    }
    EXPECT_LT(colourDistance(colours[0], Qt::red), 30);
    EXPECT_LT(colourDistance(colours[1], Qt::blue), 30);
}

TEST_F(VideoQueueViewTest, ImportedPicturesAreStoredAtMost1024AndThumbnailed200)
{
    VideoQueueView* screen = openScreen();
    QImage unscalable = solid(Qt::red, 300, 200);
    unscalable.setDevicePixelRatio(std::nan(""));
    screen->addPickedImages({solid(Qt::blue, 3000, 2000), unscalable, solid(Qt::green, 1024, 500), QImage()});
    ASSERT_EQ(screen->queue().size(), 2) << "no picture, or one that cannot be scaled: no item";
    struct Row {
        QSize full;
        QSize thumbnail;
    };
    const Row rows[] = {{{1024, 683}, {200, 134}}, {{1024, 500}, {200, 98}}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QImage::fromData(screen->queue()[i].fullImageData).size(), rows[i].full);
        EXPECT_EQ(QImage::fromData(screen->queue()[i].thumbnailData).size(), rows[i].thumbnail);
    }
    // The rows draw the stored thumbnails.
    ASSERT_EQ(screen->rows().size(), 2);
    QList<QSize> shown;
    for (VideoQueueRow* row : screen->rows())
        shown.append(row->thumbnail().size());
    EXPECT_TRUE(shown.contains(QSize(200, 134)));
    EXPECT_TRUE(shown.contains(QSize(200, 98)));
}

TEST_F(VideoQueueViewTest, DropsAddEachPictureAndNothingForWhatIsNoPicture)
{
    VideoQueueView* screen = openScreen();
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    };
    const QUrl big = write("big.jpg", encoded(solid(Qt::red, 2048, 1024), "JPEG"));
    const QUrl notes = write("notes.txt", "hello");
    const QUrl broken = write("broken.png", encoded(solid(Qt::green), "PNG").left(40));
    const QUrl small = write("small.png", encoded(solid(Qt::blue, 100, 50), "PNG"));

    auto* files = new QMimeData;
    files->setUrls({big, notes, broken, small, QUrl::fromLocalFile(dir.path())});
    drop(screen->dropArea(), files);
    EXPECT_TRUE(screen->queue().isEmpty()) << "the items join on a later turn of the main queue";
    clock().runPending();
    ASSERT_EQ(screen->queue().size(), 2);
    EXPECT_EQ(QImage::fromData(screen->queue()[0].fullImageData).size(), QSize(1024, 512));
    EXPECT_LT(colourDistance(centreOf(screen->queue()[0].fullImageData), Qt::red), 40);
    EXPECT_EQ(QImage::fromData(screen->queue()[1].fullImageData).size(), QSize(100, 50));
    EXPECT_EQ(stored().size(), 2);
    delete files;

    // Picture bytes without a file, and text that is no picture.
    auto* bytes = new QMimeData;
    bytes->setData("image/png", encoded(solid(Qt::yellow, 40, 40), "PNG"));
    drop(screen->dropArea(), bytes);
    auto* text = new QMimeData;
    text->setText("just words");
    drop(screen->dropArea(), text);
    clock().runPending();
    ASSERT_EQ(screen->queue().size(), 3);
    EXPECT_LT(colourDistance(centreOf(screen->queue()[2].fullImageData), Qt::yellow), 30);
    EXPECT_EQ(screen->rows().size(), 3);
    delete bytes;
    delete text;
}

TEST_F(VideoQueueViewTest, StartIsDisabledForAnEmptyQueueAndWhileProcessingAndCancelGivesItBackAtOnce)
{
    LoopbackServer::Response held = LoopbackServer::Response::json(callableOutput(server.url("/v/ok.mp4")));
    held.delayMs = 60000;
    server.on("/fn/create_video_pixverse_replicate", held);
    VideoQueueView* screen = openScreen();
    QPushButton* start = screen->startButton();
    EXPECT_EQ(start->text(), "Start Processing");
    EXPECT_FALSE(start->isEnabled()) << "empty queue";
    EXPECT_TRUE(screen->cancelButton()->isEnabled());
    EXPECT_TRUE(screen->clearButton()->isEnabled());
    EXPECT_TRUE(screen->removeAllButton()->isEnabled());

    screen->addPickedImages({solid(Qt::red), solid(Qt::green)});
    EXPECT_TRUE(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(start->text(), "Processing...");
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(screen->queue()[0].status, ProcessingStatus::processing);
    for (VideoQueueRow* row : screen->rows())
        EXPECT_EQ(row->statusLabel()->text(), row->itemId() == screen->queue()[0].id ? "processing" : "pending")
            << "the oldest runs first";

    clock().advance(2.0);
    ASSERT_TRUE(settle([&] { return callableRequests() == 1; }));
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(start->text(), "Start Processing") << "at once, though the job still runs";
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(screen->queue()[0].status, ProcessingStatus::processing);

    // The running job ends and records its status; nothing more starts.
    server.releaseStalled();
    ASSERT_TRUE(settle([&] { return screen->queue()[0].status != ProcessingStatus::processing; }));
    EXPECT_EQ(screen->queue()[0].status, ProcessingStatus::completed);
    clock().advance(5.0);
    EXPECT_EQ(screen->queue()[1].status, ProcessingStatus::pending);
    EXPECT_EQ(callableRequests(), 1);
}

TEST_F(VideoQueueViewTest, StartWithNothingPendingTurnsStraightBack)
{
    setQueue({ProcessingStatus::completed, ProcessingStatus::failed});
    VideoQueueView* screen = openScreen();
    ASSERT_TRUE(screen->startButton()->isEnabled());
    QTest::mouseClick(screen->startButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->isProcessing());
    EXPECT_EQ(screen->startButton()->text(), "Start Processing");
    clock().advance(3.0);
    EXPECT_EQ(callableRequests(), 0);
}

TEST_F(VideoQueueViewTest, ClearQueueKeepsPendingAndProcessingItems)
{
    setQueue({ProcessingStatus::pending, ProcessingStatus::processing, ProcessingStatus::completed,
              ProcessingStatus::failed, ProcessingStatus::completed});
    const QList<VideoQueueItem> before = VideoQueue::shared().queue();
    VideoQueueView* screen = openScreen();
    ASSERT_EQ(screen->rows().size(), 5);
    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    EXPECT_EQ(idsOf(screen->queue()), (QStringList{before[0].id.toString(), before[1].id.toString()}));
    EXPECT_EQ(screen->rows().size(), 2);
    EXPECT_EQ(idsOf(stored()), idsOf(screen->queue()));
    // A second clear finds nothing to remove.
    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    EXPECT_EQ(screen->queue().size(), 2);
}

TEST_F(VideoQueueViewTest, RemoveAllDuringAJobEmptiesTheListAndTheJobAddsNothingBack)
{
    LoopbackServer::Response held = LoopbackServer::Response::json(callableOutput(server.url("/v/ok.mp4")));
    held.delayMs = 60000;
    server.on("/fn/create_video_pixverse_replicate", held);
    VideoQueueView* screen = openScreen();
    screen->addPickedImages({solid(Qt::red), solid(Qt::green), solid(Qt::blue)});
    QTest::mouseClick(screen->startButton(), Qt::LeftButton);
    clock().advance(2.0);
    ASSERT_TRUE(settle([&] { return callableRequests() == 1; }));

    QTest::mouseClick(screen->removeAllButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->queue().isEmpty());
    EXPECT_TRUE(screen->rows().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(screen->startButton()->text(), "Processing...");
    EXPECT_FALSE(screen->startButton()->isEnabled());

    // The job runs on: its video is still saved, but nothing comes back into
    // the list, and with nothing left the worker switches itself off.
    server.releaseStalled();
    ASSERT_TRUE(settle([&] { return videosInDocuments().size() == 1 && !screen->isProcessing(); }));
    clock().advance(5.0);
    EXPECT_TRUE(screen->queue().isEmpty());
    EXPECT_TRUE(screen->rows().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(screen->startButton()->text(), "Start Processing");
    EXPECT_FALSE(screen->startButton()->isEnabled()) << "the queue is empty";
    EXPECT_EQ(callableRequests(), 1);
}

TEST_F(VideoQueueViewTest, TheRowMenuDeletesThatItemWhateverItsStatus)
{
    setQueue({ProcessingStatus::pending, ProcessingStatus::processing, ProcessingStatus::failed});
    const QList<VideoQueueItem> before = VideoQueue::shared().queue();
    VideoQueueView* screen = openScreen();
    ASSERT_EQ(screen->rows().size(), 3);
    // Newest first: the processing item is the middle row.
    VideoQueueRow* row = screen->rows()[1];
    ASSERT_EQ(row->itemId(), before[1].id);

    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, row->rect().center(), row->mapToGlobal(row->rect().center()));
    QApplication::sendEvent(row, &rightClick);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << "a right click shows the row's menu";
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* remove = menu->actions().first();
    EXPECT_EQ(remove->text(), "Delete");
    EXPECT_FALSE(remove->icon().isNull());
    menu->close();
    remove->trigger();

    EXPECT_EQ(idsOf(screen->queue()), (QStringList{before[0].id.toString(), before[2].id.toString()}));
    EXPECT_EQ(rowIds(screen), (QStringList{before[2].id.toString(), before[0].id.toString()}));
    EXPECT_EQ(idsOf(stored()), idsOf(screen->queue()));

    // An id no longer in the queue changes nothing.
    screen->removeItem(before[1].id);
    screen->removeItem(QUuid::createUuid());
    EXPECT_EQ(screen->queue().size(), 2);
}

TEST_F(VideoQueueViewTest, RowsShowTheIdAndTheStatusInItsColourAndTheThumbnailsPulse)
{
    setQueue({ProcessingStatus::pending, ProcessingStatus::processing, ProcessingStatus::completed,
              ProcessingStatus::failed});
    const QList<VideoQueueItem> items = VideoQueue::shared().queue();
    VideoQueueView* screen = openScreen();
    ASSERT_EQ(screen->rows().size(), 4);
    struct Expected {
        const char* word;
        QColor colour;
    };
    const Expected expected[] = {{"failed", QColor(255, 69, 58)},
                                 {"completed", QColor(48, 209, 88)},
                                 {"processing", QColor(255, 214, 10)},
                                 {"pending", QColor(142, 142, 147)}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].word);
        VideoQueueRow* row = screen->rows()[i];
        EXPECT_EQ(row->itemId(), items[3 - i].id);
        EXPECT_EQ(row->idLabel()->text(), items[3 - i].id.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(row->statusLabel()->text(), expected[i].word);
        // The word is drawn in its colour.
        const QImage word = row->statusLabel()->grab().toImage();
        int coloured = 0;
        for (int y = 0; y < word.height(); ++y)
            for (int x = 0; x < word.width(); ++x)
                coloured += colourDistance(word.pixelColor(x, y), expected[i].colour) < 60;
        EXPECT_GT(coloured, 5);
    }

    // The rows came on screen, so the glow swings: small now, large 1.5 s on.
    EXPECT_TRUE(screen->glowPulse());
    VideoQueueRow* row = screen->rows()[0];
    layOut();
    const QRect thumb = row->thumbnailRect();
    const QPoint besideThumb(thumb.center().x(), thumb.top() - 8);
    const double small = screen->glowLevel();
    // Grabbed through the screen, over its black background.
    const QRect rowArea(row->mapTo(screen, QPoint(0, 0)), row->size());
    const QColor dim = screen->grab(rowArea).toImage().pixelColor(besideThumb);
    clock().advance(1.5);
    EXPECT_GT(screen->glowLevel(), small + 0.9);
    const QColor bright = screen->grab(rowArea).toImage().pixelColor(besideThumb);
    EXPECT_GT(bright.blue(), dim.blue() + 10) << "the cyan glow grows";
    EXPECT_GT(bright.blue(), bright.red());
    clock().advance(1.5);
    EXPECT_LT(screen->glowLevel(), 0.05) << "and shrinks again";
}

TEST_F(VideoQueueViewTest, AFailedRowSaysWhyAndItsRetryMakesTheVideo)
{
    setQueue({ProcessingStatus::completed, ProcessingStatus::failed});
    QList<VideoQueueItem> items = VideoQueue::shared().queue();
    items[1].failureReason = VideoQueue::serviceFailure(QStringLiteral("the model is busy"));
    VideoQueue::shared().setQueue(items);
    server.on("/fn/create_video_pixverse_replicate",
              LoopbackServer::Response::json(callableOutput(server.url("/v/ok.mp4"))));
    VideoQueueView* screen = openScreen();
    layOut();
    ASSERT_EQ(screen->rows().size(), 2);
    VideoQueueRow* failed = screen->rows()[0];
    ASSERT_EQ(failed->itemId(), items[1].id);
    ASSERT_TRUE(failed->reasonLabel());
    EXPECT_TRUE(failed->reasonLabel()->isVisible());
    EXPECT_EQ(failed->reasonLabel()->text(), "The video service failed: the model is busy.");
    ASSERT_TRUE(failed->retryButton());
    EXPECT_TRUE(failed->retryButton()->isVisible());
    EXPECT_FALSE(screen->rows()[1]->retryButton()) << "only a failed item is retried";
    EXPECT_FALSE(screen->rows()[1]->reasonLabel());

    QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
    clock().runPending();
    EXPECT_TRUE(screen->isProcessing());
    EXPECT_EQ(screen->queue()[1].status, ProcessingStatus::processing);
    ASSERT_EQ(screen->rows().size(), 2);
    EXPECT_EQ(screen->rows()[0]->statusLabel()->text(), "processing");
    EXPECT_FALSE(screen->rows()[0]->retryButton());
    clock().advance(VideoQueue::startDelaySeconds);
    ASSERT_TRUE(testing_support::waitUntil([&] {
        clock().runPending();
        return screen->queue()[1].status != ProcessingStatus::processing;
    }));
    EXPECT_EQ(screen->queue()[1].status, ProcessingStatus::completed);
    EXPECT_EQ(callableRequests(), 1);
    EXPECT_EQ(screen->queue()[0].status, ProcessingStatus::completed) << "the finished item is not made again";
}

TEST_F(VideoQueueViewTest, TheCloseButtonDismissesTheCoverOrTheHostAndTheQueueOutlivesThem)
{
    VideoQueueView* screen = openScreen();
    screen->addPickedImages({solid(Qt::red)});
    QPointer<VideoQueueView> cover(screen);
    EXPECT_EQ(screen->titleLabel()->text(), "VIDEO QUEUE");
    QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
    clock().runPending();
    EXPECT_FALSE(cover && platform::ui::Presenter::isPresented(cover));

    auto* host = new VideoQueueViewHost;
    EXPECT_TRUE(host->prefersStatusBarHidden());
    EXPECT_TRUE(host->prefersHomeIndicatorAutoHidden());
    EXPECT_FALSE(host->view()) << "made when the host comes on screen";
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::fullScreen;
    platform::ui::Presenter::present(host, window.get(), options);
    clock().runPending();
    ASSERT_TRUE(host->view());
    EXPECT_EQ(host->view()->geometry(), host->rect());
    EXPECT_EQ(host->view()->rows().size(), 1) << "the same queue";
    QPointer<VideoQueueViewHost> hosted(host);
    QTest::mouseClick(host->view()->closeButton(), Qt::LeftButton);
    clock().runPending();
    EXPECT_FALSE(hosted && platform::ui::Presenter::isPresented(hosted));
    EXPECT_EQ(VideoQueue::shared().queue().size(), 1);
}

TEST_F(VideoQueueViewTest, AReopenedQueueLoadsTheFileAndNeverStartsByItself)
{
    setQueue({ProcessingStatus::pending, ProcessingStatus::completed});
    clock().runPending();
    // A new run of the app: the queue is read from its file.
    VideoQueue::resetShared();
    VideoQueueView* screen = openScreen();
    ASSERT_EQ(screen->rows().size(), 2);
    EXPECT_EQ(screen->startButton()->text(), "Start Processing");
    EXPECT_TRUE(screen->startButton()->isEnabled());
    clock().advance(5.0);
    EXPECT_EQ(callableRequests(), 0);
    EXPECT_EQ(screen->queue()[0].status, ProcessingStatus::pending);
}

} // namespace
