// The Create menu as a new user meets it on the window the program opens,
// against the fake backend on 127.0.0.1: Explore… opens the explore screen,
// whose IMAGE button opens the prompt-to-image screen, and the picture
// made there is a project in the PROJECTS tab; the explore screen's tools
// each finish a job; the other items open their screens.
#include "journeys/BackendJourney.h"

namespace journey {
namespace {

const QString kExplore = QStringLiteral("Explore\u2026");

class CreateMenuJourney : public BackendJourney {};

TEST_F(CreateMenuJourney, ExploreImageMakesAPictureThatIsAProjectInProjects)
{
    openEditor();
    chooseMenu(QStringLiteral("Create"), kExplore);
    settle(1.0);
    ASSERT_EQ(topmostScreen(), QStringLiteral("ExploreViewHost"));
    const QSize sheet = platform::ui::Presenter::topmostPresented(&window())->size();
    EXPECT_LE(sheet.width(), window().width());
    EXPECT_LE(sheet.height(), window().height());

    click(QStringLiteral("IMAGE"));
    settle(1.0);
    ASSERT_EQ(topmostScreen(), QStringLiteral("KestruneController"));
    const QString prompt = QStringLiteral("a lighthouse on a cliff at dusk");
    clickPromptAndType(prompt);
    const int before = projectPackages();
    click(QStringLiteral("CREATE IMAGE"));
    ASSERT_TRUE(settleUntil([&] { return projectPackages() > before; })) << "no project was made";
    settle(1.0);

    // Back out to the editor and open the projects.
    while (!topmostScreen().isEmpty() && findReachable(QStringLiteral("Close")))
        click(QStringLiteral("Close"));
    ASSERT_TRUE(topmostScreen().isEmpty()) << topmostScreen().toStdString();
    chooseMenu(QStringLiteral("File"), QStringLiteral("New"));
    settle(1.0);
    clickTab(QStringLiteral("PROJECTS"));
    settle(1.0);
    ProjectsGrid* grid = projectsGrid();
    ASSERT_NE(grid, nullptr) << "the PROJECTS tab shows no grid";
    EXPECT_EQ(grid->placement().tiles.size(), before + 1);
}

TEST_F(CreateMenuJourney, TheShortcutOpensExploreAndCloseGivesTheMenuBack)
{
    openEditor();
    key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    settle(1.0);
    ASSERT_EQ(topmostScreen(), QStringLiteral("ExploreViewHost"));
    click(QStringLiteral("Close"));
    settle(1.0);
    EXPECT_TRUE(topmostScreen().isEmpty());
    // The menu is the editor's again: Explore… opens once more.
    chooseMenu(QStringLiteral("Create"), kExplore);
    settle(1.0);
    EXPECT_EQ(topmostScreen(), QStringLiteral("ExploreViewHost"));
}

// One tool of the explore screen: the feature button, the screen it opens,
// its create button, the prompt it needs (if any), the callable its job
// sends, and the result screen the job ends in over the tool (none: the
// job writes a description into the prompt).
struct ExploreToolRun {
    QString feature;
    QString screen;
    QString create;
    QString prompt;
    QString callable;
    QString result;
};

TEST_F(CreateMenuJourney, EachExploreToolOpensAndFinishesAJob)
{
    addLibraryPicture();
    openEditor();
    const QList<ExploreToolRun> runs = {
        {QStringLiteral("REMIX"), QStringLiteral("KestruneRemix"), QStringLiteral("REMIX"),
         QStringLiteral("make the sky pink"), QStringLiteral("create_image_flux_kontext"),
         QStringLiteral("OrvineImageHost")},
        {QStringLiteral("UPSCALE"), QStringLiteral("KestruneUpscale"), QStringLiteral("UPSCALE"), {},
         QStringLiteral("clarity_upscaler"), QStringLiteral("UpscaleImageHost")},
        {QStringLiteral("DESCRIBE"), QStringLiteral("KestruneAnalyze"), QStringLiteral("DESCRIBE"), {},
         QStringLiteral("get_image_analyze"), {}},
        {QStringLiteral("EXPAND"), QStringLiteral("KestruneExpander"), QStringLiteral("EXPAND"),
         QStringLiteral("a wide valley at dawn"), QStringLiteral("edit_image_flux"),
         QStringLiteral("KestruneImageView")},
    };
    for (const ExploreToolRun& run : runs) {
        SCOPED_TRACE(run.feature.toStdString());
        chooseMenu(QStringLiteral("Create"), kExplore);
        settle(1.0);
        ASSERT_EQ(topmostScreen(), QStringLiteral("ExploreViewHost"));
        click(run.feature);
        settle(1.0);
        ASSERT_EQ(topmostScreen(), run.screen);
        scrollTo(QStringLiteral("Import Picture"));
        click(QStringLiteral("Import Picture"));
        settle(1.0);
        pickLibraryPicture();
        ASSERT_EQ(topmostScreen(), run.screen) << "the picker did not close";
        if (!run.prompt.isEmpty())
            clickPromptAndType(run.prompt);
        scrollTo(run.create);
        clickButton(run.create);
        ASSERT_TRUE(settleUntil([&] {
            return backend.requestCount(run.callable) > 0 &&
                   (run.result.isEmpty() ? promptText().startsWith(QStringLiteral("A "))
                                         : topmostScreen() == run.result);
        })) << "the job did not finish (on top: " << topmostScreen().toStdString()
            << ", requests: " << backend.requestCount(run.callable) << ")";
        settle(1.0);
        // Everything closes again, back to the editor.
        for (int step = 0; step < 6 && !topmostScreen().isEmpty(); ++step) {
            if (findReachable(QStringLiteral("Close")))
                click(QStringLiteral("Close"));
            else
                key(Qt::Key_Escape);
            settle(0.5);
        }
        ASSERT_TRUE(topmostScreen().isEmpty()) << topmostScreen().toStdString();
    }
}

} // namespace
} // namespace journey
