// The last screens a user reaches from the window the program opens, against
// the fake backend on 127.0.0.1: Create › Video Effects… makes a video from
// a library picture with a preset of the row, and its View Video opens the
// generated-video viewer on it; the HOME tab's More Options opens the home's
// action sheet, whose rows lead to the PROJECTS tab and the settings.
#include "journeys/BackendJourney.h"

#include "ai/screens/CreateVideoView.h"
#include "ai/screens/KestruneVideoView.h"
#include "ai/video/ModelManager.h"
#include "app/Application.h"
#include "platform/ui/LoopingPlayerView.h"
#include "settings/NewSettingsView.h"

namespace journey {
namespace {

class RemainingScreensJourney : public BackendJourney {
protected:
    void SetUp() override
    {
        // The players of the video screens decode with the software backend here.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        BackendJourney::SetUp();
    }

    int videoJobsSent() const
    {
        return backend.requestCount(QStringLiteral("create_video_pixverse_replicate")) +
               backend.requestCount(QStringLiteral("create_video_pixverse_replicate2")) +
               backend.requestCount(QStringLiteral("create_video_pikaffects"));
    }

    // The reachable home action sheet's row titled `title`, clicked.
    void clickSheetRow(const QString& title)
    {
        ASSERT_EQ(topmostScreen().toStdString(), "HomeActionSheetVC");
        // The panel slides in first.
        settle(1.0);
        click(title);
        settle(1.5);
    }

    // File › New and More Options on the HOME tab.
    void openActionSheet()
    {
        chooseMenu(QStringLiteral("File"), QStringLiteral("New"));
        settle(1.0);
        clickTab(QStringLiteral("HOME"));
        settle(1.0);
        click(QStringLiteral("More Options"));
        settle(1.0);
        ASSERT_EQ(topmostScreen().toStdString(), "HomeActionSheetVC");
    }
};

TEST_F(RemainingScreensJourney, VideoEffectsPresetMakesAVideoThatTheViewerPlays)
{
    addLibraryPicture();
    openEditor();
    chooseMenu(QStringLiteral("Create"), QStringLiteral("Video Effects\u2026"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "CreateVideoViewHost");
    const QSize sheet = platform::ui::Presenter::topmostPresented(&window())->size();
    EXPECT_LE(sheet.width(), window().width());
    EXPECT_LE(sheet.height(), window().height());

    // The first frame from the photo library.
    scrollTo(QStringLiteral("Import an image"));
    click(QStringLiteral("Import an image"));
    settle(1.0);
    pickLibraryPicture();
    ASSERT_EQ(topmostScreen().toStdString(), "CreateVideoViewHost") << "the picker did not close";

    // A preset of the row, then create.
    const QString preset = QStringLiteral("Slow Zoom In");
    scrollTo(preset);
    clickButton(preset);
    auto* screen = platform::ui::Presenter::topmostPresented(&window())->findChild<CreateVideoView*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->logic().effect_name.toStdString(), preset.toStdString());
    scrollTo(QStringLiteral("CREATE VIDEO"));
    clickButton(QStringLiteral("CREATE VIDEO"));
    ASSERT_TRUE(settleUntil([&] { return findReachable(QStringLiteral("View Video")) != nullptr; }, 60))
        << "no video came back (jobs sent: " << videoJobsSent() << ")";
    EXPECT_EQ(videoJobsSent(), 1);
    const QUrl video = ModelManager::shared().videoURL();
    ASSERT_FALSE(video.isEmpty());

    // The viewer shows the finished video; its close button brings the screen back.
    clickButton(QStringLiteral("View Video"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneVideoView");
    auto* viewer = qobject_cast<KestruneVideoView*>(platform::ui::Presenter::topmostPresented(&window()));
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->player1, nullptr) << "the viewer plays nothing";
    EXPECT_EQ(viewer->player1->source(), video);
    EXPECT_TRUE(viewer->player1->isVisible());
    click(QStringLiteral("Close"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "CreateVideoViewHost");

    // The screen's own close button gives the editor back.
    click(QStringLiteral("Close"));
    settle(1.0);
    EXPECT_TRUE(topmostScreen().isEmpty()) << topmostScreen().toStdString();
    chooseMenu(QStringLiteral("Create"), QStringLiteral("Video Effects\u2026"));
    settle(1.0);
    EXPECT_EQ(topmostScreen().toStdString(), "CreateVideoViewHost");
    key(Qt::Key_Escape);
    settle(1.0);
    EXPECT_TRUE(topmostScreen().isEmpty()) << topmostScreen().toStdString();
}

TEST_F(RemainingScreensJourney, HomeActionSheetRowsOpenProjectsAndSettings)
{
    openEditor();
    openActionSheet();
    clickSheetRow(QStringLiteral("Projects"));
    EXPECT_NE(projectsGrid(), nullptr) << "the Projects row did not show the PROJECTS tab (on top: "
                                       << topmostScreen().toStdString() << ")";

    clickTab(QStringLiteral("HOME"));
    settle(1.0);
    click(QStringLiteral("More Options"));
    settle(1.0);
    clickSheetRow(QStringLiteral("Settings"));
    EXPECT_EQ(topmostScreen().toStdString(), "NewSettingsView");
}

TEST_F(RemainingScreensJourney, HomeActionSheetClosesWithItsCloseButton)
{
    openEditor();
    openActionSheet();
    settle(1.0);
    click(QStringLiteral("Close"));
    settle(1.5);
    EXPECT_NE(topmostScreen().toStdString(), "HomeActionSheetVC");
    // The HOME tab is usable again.
    EXPECT_NE(findReachable(QStringLiteral("More Options")), nullptr);
}

} // namespace
} // namespace journey
