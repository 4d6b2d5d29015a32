// The video queue screen as a user drives it, against the local fake
// backend: the host on screen, three photos picked from the library through
// "+ Add Images", "Start Processing", and each item worked through by the
// app-wide queue until its video is in Documents and the photo library, its
// row says "completed" and the file agrees; "Clear Queue" then empties it.
#include "VideoQueueTestSupport.h"

#include "FakeBackend.h"
#include "ai/screens/ImagePicker.h"
#include "ai/screens/VideoQueueViewHost.h"
#include "ai/screens/VideoQueueViewWidgets.h"
#include "platform/settings/Settings.h"
#include "platform/ui/PhotoLibraryGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class VideoQueueEndToEndTest : public video_queue_test::QueueScreenTest {
protected:
    void SetUp() override
    {
        QueueScreenTest::SetUp();
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
    }

    int libraryVideos()
    {
        int count = 0;
        for (const platform::PhotoAsset& asset : platform::PhotoLibrary::shared().assets())
            count += asset.mediaType == QLatin1String("video");
        return count;
    }

    fake_backend::FakeBackend backend;
};

TEST_F(VideoQueueEndToEndTest, PickedPhotosBecomeVideosOneAfterAnother)
{
    for (QColor colour : {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200)})
        addPhoto(video_queue_test::solid(colour, 640, 480));

    auto* host = new VideoQueueViewHost;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::fullScreen;
    platform::ui::Presenter::present(host, window.get(), options);
    clock().runPending();
    VideoQueueView* screen = host->view();
    ASSERT_TRUE(screen);

    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    ImagePicker* picker = screen->picker();
    ASSERT_TRUE(picker);
    for (int tile = 0; tile < 3; ++tile)
        QTest::mouseClick(picker->library()->tileButton(tile), Qt::LeftButton);
    QTest::mouseClick(picker->library()->addButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return screen->rows().size() == 3; }));
    for (VideoQueueRow* row : screen->rows())
        EXPECT_EQ(row->statusLabel()->text(), "pending");

    QTest::mouseClick(screen->startButton(), Qt::LeftButton);
    EXPECT_EQ(screen->startButton()->text(), "Processing...");
    auto allDone = [&] {
        for (const VideoQueueItem& item : screen->queue())
            if (item.status != ProcessingStatus::completed && item.status != ProcessingStatus::failed)
                return false;
        return true;
    };
    // Replies arrive in real time, the 2 s starts wait on the clock.
    for (int step = 0; step < 120 && !allDone(); ++step) {
        settle(allDone, 250);
        if (!allDone())
            clock().advance(0.5);
    }
    ASSERT_TRUE(allDone());
    clock().runPending();

    for (const VideoQueueItem& item : screen->queue()) {
        EXPECT_EQ(item.status, ProcessingStatus::completed);
        EXPECT_TRUE(item.processedDate);
    }
    for (VideoQueueRow* row : screen->rows())
        EXPECT_EQ(row->statusLabel()->text(), "completed");
    EXPECT_EQ(backend.requestCount("create_video_pixverse_replicate"), 3);
    EXPECT_EQ(videosInDocuments().size(), 3);
    EXPECT_EQ(libraryVideos(), 3);
    EXPECT_FALSE(screen->isProcessing());
    EXPECT_EQ(screen->startButton()->text(), "Start Processing");
    for (const VideoQueueItem& item : stored())
        EXPECT_EQ(item.status, ProcessingStatus::completed);

    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->rows().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(screen->startButton()->isEnabled());
}

} // namespace
