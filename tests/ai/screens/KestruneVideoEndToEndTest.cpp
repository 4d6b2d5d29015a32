// The image-to-video screen as the program wires it, against the local fake
// backend: the root tab bar opens it on a picture, a 5 s create runs the
// shared job model's pixverse job and a 10 s create (from the projects host)
// runs a runway job; each ends with its video looping on the screen, in
// Documents and in the photo library, and with a project made by the
// coordinator the application installs.
#include "app/coordinator/CoordinatorFixture.h"

#include "FakeBackend.h"
#include "ai/screens/KestruneVideo.h"
#include "app/QuennelViewController.h"
#include "ai/video/VideoProjectCreator.h"
#include "app/VideoProjects.h"
#include "browse/home/ProjectsViewHost.h"
#include "platform/files/Folders.h"
#include "platform/settings/Settings.h"
#include "platform/ui/LoopingPlayerView.h"
#include "storage/PDLEntry.h"
#include "storage/PDLMetadata.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

namespace {

class KestruneVideoEndToEndTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        // The media backend the program chooses at start-up.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        CoordinatorFixture::SetUp();
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        installVideoProjectCreator();
        app->mvc = editor.get();
    }

    void TearDown() override
    {
        VideoProjectCreator::install(nullptr);
        CoordinatorFixture::TearDown();
    }

    bool settle(const std::function<bool()>& done)
    {
        return testing_support::waitUntil([&] {
            clock().runPending();
            return done();
        });
    }

    KestruneVideo* presentedVideoScreen(int nth) const
    {
        int seen = 0;
        for (const auto& record : recorder->presentations) {
            if (auto* screen = qobject_cast<KestruneVideo*>(record.screen.data())) {
                if (seen++ == nth) {
                    EXPECT_EQ(record.style, platform::ui::PresentationStyle::overFullScreen);
                    EXPECT_EQ(record.preferredContentSize, QSize(1500, 1200));
                    EXPECT_FALSE(record.animated);
                    return screen;
                }
            }
        }
        return nullptr;
    }

    // Runs a create on `screen` until its video shows, moving the clock over
    // each poll interval as the job waits.
    void runToVideo(KestruneVideo* screen)
    {
        QTest::mouseClick(screen->createButton, Qt::LeftButton);
        clock().advance(0.3);
        ASSERT_TRUE(screen->cancelButton);
        // Replies arrive in real time, polls wait on the clock: let each
        // reply in, then move the clock on by half a second.
        for (int step = 0; step < 80 && screen->logic().state() != KestruneVideoLogic::State::showingVideo; ++step) {
            testing_support::waitUntil(
                [&] {
                    clock().runPending();
                    return screen->logic().state() == KestruneVideoLogic::State::showingVideo;
                },
                250);
            if (screen->logic().state() != KestruneVideoLogic::State::showingVideo)
                clock().advance(0.5);
        }
        ASSERT_EQ(screen->logic().state(), KestruneVideoLogic::State::showingVideo);
        settle([&] { return !screen->logic().isBusy(); });
        clock().runPending();
    }

    int photoLibraryVideos()
    {
        int count = 0;
        for (const platform::PhotoAsset& asset : platform::PhotoLibrary::shared().assets())
            count += asset.mediaType == QLatin1String("video") ? 1 : 0;
        return count;
    }

    fake_backend::FakeBackend backend;
};

TEST_F(KestruneVideoEndToEndTest, TheTabBarAndTheProjectsHostOpenTheScreenWhoseVideosReachTheLibraryAndProjects)
{
    QPointer<QuennelViewController> tabBar = QuennelViewController::presentOver(editor.get());
    ASSERT_TRUE(tabBar);
    clock().runPending();

    QImage start(900, 600, QImage::Format_RGB32);
    start.fill(QColor(200, 40, 40));
    tabBar->createVideo(start);
    EXPECT_FALSE(presentedVideoScreen(0)) << "the screen opens on the main queue";
    clock().runPending();
    KestruneVideo* screen = presentedVideoScreen(0);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->delegate, static_cast<KestruneDelegate*>(tabBar.data()));
    clock().runPending();
    ASSERT_TRUE(screen->imageLoaded);
    EXPECT_EQ(screen->image.size(), QSize(1280, 768));

    // 5 s: the job model's pixverse job.
    screen->setPromptText("slow push in");
    runToVideo(screen);
    ASSERT_TRUE(screen->videoURL.has_value());
    const QString pixverseFile = screen->videoURL->toLocalFile();
    EXPECT_EQ(QFileInfo(pixverseFile).absolutePath(),
              QFileInfo(services().folders().documents()).absoluteFilePath());
    EXPECT_EQ(screen->player1->source(), *screen->videoURL);
    EXPECT_TRUE(screen->videoView->isVisible());
    EXPECT_EQ(backend.requestCount("create_video_pixverse_replicate"), 1);
    EXPECT_EQ(backend.requestCount("create_video_runway"), 0);
    ASSERT_TRUE(settle([&] { return photoLibraryVideos() == 1; }));

    // The projects host hands the session's picture to the tab bar, which
    // opens a second screen; its 10 s create is a runway job.
    QImage portrait(400, 700, QImage::Format_RGB32);
    portrait.fill(QColor(40, 60, 200));
    KestruneUser::shared().tempImage = portrait;
    ASSERT_TRUE(tabBar->projectsTab2);
    tabBar->projectsTab2->onCreateVideo();
    clock().runPending();
    clock().runPending();
    KestruneVideo* second = presentedVideoScreen(1);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->imageLoaded);
    EXPECT_EQ(second->image.size(), QSize(768, 1280));
    QTest::mouseClick(second->duration2Button, Qt::LeftButton);
    second->setPromptText("the camera circles");
    runToVideo(second);
    ASSERT_TRUE(second->videoURL.has_value());
    EXPECT_NE(second->videoURL->toLocalFile(), pixverseFile);
    EXPECT_TRUE(second->videoView->isVisible());
    EXPECT_EQ(backend.requestCount("create_video_runway"), 1);
    EXPECT_GE(backend.requestCount("get_video_runway"), 2);
    ASSERT_TRUE(settle([&] { return photoLibraryVideos() == 2; }));

    // Both videos became projects, each carrying its prompt and video file.
    QStringList made;
    for (const auto& entry : DocumentManager::shared().getSortedObjects())
        made.append(entry->metadata->prompt + " | " + entry->metadata->videoFilename);
    made.sort();
    EXPECT_EQ(made, (QStringList{"slow push in | " + QFileInfo(pixverseFile).fileName(),
                                 "the camera circles | " + second->videoURL->fileName()}));
}

} // namespace
