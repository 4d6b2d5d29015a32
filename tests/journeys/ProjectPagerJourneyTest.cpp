// The project pager's generative actions as a user reaches them: File › New,
// the PROJECTS tab, a click on a picture project, then Recreate (the image
// screen with the project's prompt, which makes a new project), Upscale (the
// upscale screen with the project's picture, which finishes its job) and
// Create Video (the video screen with the picture, which makes a video
// project), against the fake backend on 127.0.0.1.
#include "journeys/BackendJourney.h"

#include "ai/edit/KestruneUpscale.h"
#include "ai/screens/KestruneVideo.h"
#include "app/KestruneManager.h"

#include <QLabel>

namespace journey {
namespace {

class ProjectPagerJourney : public BackendJourney {
protected:
    // A picture project from an earlier session, made as a generated
    // picture's project is.
    void addPictureProject(const QString& prompt)
    {
        QImage picture(kPictureSize, QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(30, 120, 90));
        painter.fillRect(QRect(200, 150, 600, 450), QColor(240, 220, 200));
        painter.end();
        ASSERT_TRUE(KestruneManager::shared().createProject(picture, prompt, QStringLiteral("flux")).has_value());
    }

    // From the editor: File › New, the PROJECTS tab, the first project.
    void openPager()
    {
        chooseMenu(QStringLiteral("File"), QStringLiteral("New"));
        settle(1.0);
        clickTab(QStringLiteral("PROJECTS"));
        settle(1.0);
        ProjectsGrid* grid = projectsGrid();
        ASSERT_NE(grid, nullptr) << "the PROJECTS tab shows no grid";
        ASSERT_FALSE(grid->placement().tiles.isEmpty()) << "the PROJECTS tab shows no project";
        clickWidget(grid, grid->placement().tiles.first().center().toPoint());
        ASSERT_TRUE(settleUntil([&] { return findReachable(QStringLiteral("Recreate")) != nullptr; }, 10))
            << "the pager shows no Recreate";
    }

    static constexpr QSize kPictureSize{1024, 768};
    static inline const QString kPrompt = QStringLiteral("a greenhouse full of ferns in the rain");
};

TEST_F(ProjectPagerJourney, RecreateOpensTheImageScreenWithTheProjectsPromptAndMakesAProject)
{
    openEditor();
    addPictureProject(kPrompt);
    openPager();
    clickButton(QStringLiteral("Recreate"));
    settle(1.0);
    ASSERT_NE(findReachable(QStringLiteral("CREATE IMAGE")), nullptr) << "the image screen did not open";
    EXPECT_EQ(promptText().toStdString(), kPrompt.toStdString());
    const int before = projectPackages();
    clickButton(QStringLiteral("CREATE IMAGE"));
    ASSERT_TRUE(settleUntil([&] { return projectPackages() > before; })) << "no project was made";
}

TEST_F(ProjectPagerJourney, UpscaleOpensTheUpscaleScreenWithTheProjectsPictureAndFinishesItsJob)
{
    openEditor();
    addPictureProject(kPrompt);
    openPager();
    clickButton(QStringLiteral("Upscale"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneUpscale");
    auto* upscale = qobject_cast<KestruneUpscale*>(platform::ui::Presenter::topmostPresented(&window()));
    ASSERT_NE(upscale, nullptr);
    EXPECT_TRUE(upscale->imageLoaded);
    EXPECT_EQ(upscale->image.size(), kPictureSize) << "not the project's picture";
    scrollTo(QStringLiteral("UPSCALE"));
    clickButton(QStringLiteral("UPSCALE"));
    ASSERT_TRUE(settleUntil([&] { return topmostScreen() == QStringLiteral("UpscaleImageHost"); }))
        << "the upscale did not finish (on top: " << topmostScreen().toStdString() << ")";
    EXPECT_EQ(backend.requestCount(QStringLiteral("clarity_upscaler")), 1);
}

TEST_F(ProjectPagerJourney, CreateVideoOpensTheVideoScreenWithTheProjectsPictureAndMakesAVideoProject)
{
    openEditor();
    addPictureProject(kPrompt);
    openPager();
    clickButton(QStringLiteral("Create Video"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneVideo");
    auto* video = qobject_cast<KestruneVideo*>(platform::ui::Presenter::topmostPresented(&window()));
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->imageLoaded) << "the project's picture did not reach the video screen";
    const int before = projectPackages();
    scrollTo(QStringLiteral("CREATE VIDEO"));
    clickButton(QStringLiteral("CREATE VIDEO"));
    ASSERT_TRUE(settleUntil([&] { return projectPackages() > before; }, 60))
        << "no video project was made (on top: " << topmostScreen().toStdString() << ")";
}

TEST_F(ProjectPagerJourney, TheVideoScreenClosesByItsCloseButtonAndByEscapeBackToThePager)
{
    openEditor();
    addPictureProject(kPrompt);
    openPager();
    const QString pager = topmostScreen();
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "close button");
        clickButton(QStringLiteral("Create Video"));
        settle(1.0);
        ASSERT_EQ(topmostScreen().toStdString(), "KestruneVideo");
        QWidget* screen = platform::ui::Presenter::topmostPresented(&window());
        QWidget* close = findReachable(QStringLiteral("Close"), screen);
        ASSERT_NE(close, nullptr) << "the video screen shows no close button";
        if (byEscape)
            key(Qt::Key_Escape);
        else
            clickWidget(close);
        settle(1.0);
        EXPECT_EQ(topmostScreen().toStdString(), pager.toStdString()) << "the video screen did not close";
    }
}

} // namespace
} // namespace journey
