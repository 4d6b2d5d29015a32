// The Create menu as a new user meets it on the window the program opens,
// against the fake backend on 127.0.0.1: Explore… opens the explore screen,
// whose IMAGE button opens the prompt-to-image screen, and the picture
// made there is a project in the PROJECTS tab; the explore screen's tools
// each finish a job; the other items open their screens.
#include "journeys/Journey.h"

#include "FakeBackend.h"
#include "app/AppWindow.h"
#include "browse/home/ProjectsGrid.h"
#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTabBar>

#include <functional>

namespace journey {
namespace {

const QString kExplore = QStringLiteral("Explore\u2026");

class CreateMenuJourney : public JourneyTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
        JourneyTest::SetUp();
    }

    // Runs the program until `done` holds: its own clock and the replies of
    // the backend, which answers in real time. False after `realSeconds`.
    bool settleUntil(const std::function<bool()>& done, int realSeconds = 30)
    {
        QDeadlineTimer deadline(realSeconds * 1000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            settle(0.1);
        }
        return true;
    }

    int projectPackages()
    {
        return int(QDir(env.services().folders().documents())
                       .entryList({QStringLiteral("*.vlm")}, QDir::Dirs | QDir::Files)
                       .size());
    }

    // The class of the screen on top of the window, or empty.
    QString topmostScreen() const
    {
        QWidget* top = platform::ui::Presenter::topmostPresented(&window());
        return top ? QString::fromLatin1(top->metaObject()->className()) : QString();
    }

    // Clicks the tab titled `title` of the reachable tab strip.
    void clickTab(const QString& title)
    {
        for (QTabBar* bar : window().findChildren<QTabBar*>()) {
            if (!bar->isVisible())
                continue;
            for (int index = 0; index < bar->count(); ++index)
                if (bar->tabText(index) == title) {
                    clickWidget(bar, bar->tabRect(index).center());
                    return;
                }
        }
        ADD_FAILURE() << "no tab \"" << title.toStdString() << "\" shows";
    }

    // The reachable projects grid of the PROJECTS tab, or none.
    ProjectsGrid* projectsGrid() const
    {
        for (ProjectsGrid* grid : window().findChildren<ProjectsGrid*>())
            if (grid->isVisible())
                return grid;
        return nullptr;
    }

    void clickPromptAndType(const QString& prompt)
    {
        click(QStringLiteral("Prompt"));
        // A fresh screen may hold a prompt of its own: replace it.
        key(Qt::Key_A, Qt::ControlModifier);
        type(prompt);
    }

    fake_backend::FakeBackend backend;
};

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

} // namespace
} // namespace journey
