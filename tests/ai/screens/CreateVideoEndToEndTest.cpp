// The video effects screen as the program wires it, against the local fake
// backend and the shipped preset table: the root tab bar makes the VIDEO
// host, another screen hands a picture over through the job model, the
// presets grid picks a pika effect (which the row then shows selected), and
// CREATE VIDEO runs the job to a looping video that is in Documents and the
// photo library; "Import" brings the frame back.
#include "app/coordinator/CoordinatorFixture.h"

#include "FakeBackend.h"
#include "ai/screens/CreateVideoView.h"
#include "ai/screens/CreateVideoViewHost.h"
#include "ai/screens/VideoPresetButton.h"
#include "ai/screens/VideoPresetsView.h"
#include "ai/video/VideoProjectCreator.h"
#include "app/QuennelViewController.h"
#include "app/VideoProjects.h"
#include "catalogue/KestruneData.h"
#include "media/ImportImageButton.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/files/Folders.h"
#include "platform/settings/Settings.h"
#include "platform/ui/LoopingPlayerView.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class CreateVideoEndToEndTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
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

    int photoLibraryVideos()
    {
        int count = 0;
        for (const platform::PhotoAsset& asset : platform::PhotoLibrary::shared().assets())
            count += asset.mediaType == QLatin1String("video") ? 1 : 0;
        return count;
    }

    fake_backend::FakeBackend backend;
};

TEST_F(CreateVideoEndToEndTest, AHandedOverPictureAndAGridPresetBecomeALoopingVideo)
{
    QPointer<QuennelViewController> tabBar = QuennelViewController::presentOver(editor.get());
    ASSERT_TRUE(tabBar);
    clock().runPending();
    QPointer<CreateVideoViewHost> host = tabBar->videoTab2.data();
    ASSERT_TRUE(host);
    CreateVideoView* view = host->createVideoView();
    ASSERT_TRUE(view);
    host->resize(1300, 900);
    host->show();
    clock().runPending();

    // The shipped table: every preset but presetID 1 in the row, none of them veo3.
    const QList<VideoPresetType>& shipped = KestruneData::shared().videoPresetTypes;
    ASSERT_GE(shipped.size(), 3);
    EXPECT_EQ(view->presetButtons.size(), shipped.size() - 1);
    EXPECT_FALSE(view->presetButton(1));
    for (const VideoPresetType& preset : shipped) {
        EXPECT_TRUE(preset.model == "pixverse" || preset.model == "pika") << preset.name.toStdString();
        EXPECT_FALSE(VideoPresetButton(preset.name, preset.iconPath, false, {}).picture().isNull())
            << "the generator made " << preset.iconPath.toStdString();
    }

    // Another screen hands over a picture.
    QImage picture(900, 600, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    ModelManager::shared().setTempImage(picture);
    ASSERT_FALSE(view->frameButtons.first()->importedImage().isNull());
    // Already on preset 0, so nothing is applied again.
    EXPECT_EQ(view->logic().presetID, 0);
    EXPECT_TRUE(view->promptField->toPlainText().isEmpty());

    // The grid: the "Inflate" card.
    QTest::mouseClick(view->gridButton, Qt::LeftButton);
    QPointer<VideoPresetsView> grid = view->presetsView;
    ASSERT_TRUE(grid);
    int inflate = -1;
    for (int i = 0; i < grid->cardPresets().size(); ++i)
        if (grid->cardPresets().at(i).name == "Inflate")
            inflate = i;
    ASSERT_GE(inflate, 0);
    QWidget* card = grid->cards().at(inflate);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 20));
    clock().advance(VideoPresetsView::dismissDelay);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(grid);
    EXPECT_EQ(view->logic().effect_name, "Inflate");
    EXPECT_EQ(view->logic().ai_model, "pika");
    ASSERT_TRUE(view->presetButton(view->logic().presetID));
    EXPECT_TRUE(view->presetButton(view->logic().presetID)->selected());
    const QString prompt = view->promptField->toPlainText();

    // Create: the pika job on the fake backend, polled on the clock.
    ASSERT_TRUE(view->createButton->isEnabled());
    QTest::mouseClick(view->createButton, Qt::LeftButton);
    EXPECT_EQ(view->state(), CreateVideoViewLogic::State::running);
    for (int step = 0; step < 80 && view->state() != CreateVideoViewLogic::State::finished; ++step) {
        testing_support::waitUntil(
            [&] {
                clock().runPending();
                return view->state() == CreateVideoViewLogic::State::finished;
            },
            250);
        if (view->state() != CreateVideoViewLogic::State::finished)
            clock().advance(0.5);
    }
    ASSERT_EQ(view->state(), CreateVideoViewLogic::State::finished);
    EXPECT_EQ(backend.requestCount("create_video_pikaffects"), 1);
    EXPECT_EQ(backend.requestCount("create_video_pixverse_replicate"), 0);
    const QUrl video = ModelManager::shared().videoURL();
    EXPECT_EQ(QFileInfo(video.toLocalFile()).absolutePath(),
              QFileInfo(services().folders().documents()).absoluteFilePath());
    clock().advance(CreateVideoView::playbackDelay);
    ASSERT_TRUE(view->player);
    EXPECT_EQ(view->player->source(), video);
    EXPECT_TRUE(view->resultSection->isVisible());
    EXPECT_FALSE(view->framesSection->isVisible());
    ASSERT_TRUE(testing_support::waitUntil([&] {
        clock().runPending();
        return photoLibraryVideos() == 1;
    }));

    // Import: the frame, preset and prompt are as they were.
    QTest::mouseClick(view->importButton, Qt::LeftButton);
    EXPECT_TRUE(view->framesSection->isVisible());
    EXPECT_EQ(view->frameButtons.first()->importedImage().pixelColor(10, 10), QColor(200, 40, 40));
    EXPECT_EQ(view->promptField->toPlainText(), prompt);
    EXPECT_EQ(view->logic().effect_name, "Inflate");
    EXPECT_TRUE(view->createButton->isEnabled());
}

} // namespace
