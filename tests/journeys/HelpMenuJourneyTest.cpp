// The Help menu's screens and File › Import from Photos… (the photo grid and
// the camera screen it opens) as a new user meets them: each opens over the
// editor from the menu bar and closes again by its own visible controls; the
// info screen's heading is readable, light on its dark page.
#include "journeys/Journey.h"

#include "app/AppWindow.h"
#include "media/camera/PDLYCameraViewController.h"
#include "media/photogrid/PDLCustomImagePicker.h"
#include "settings/InfoViewController.h"
#include "settings/TutorialViewController.h"
#include "settings/onboarding/OnboardingViewController.h"

#include <QLabel>
#include <QMenuBar>

#include <algorithm>

namespace journey {
namespace {

class HelpMenuJourney : public JourneyTest {
protected:
    // The one shown screen of type `Screen` in the window, or none.
    template <class Screen>
    Screen* shownScreen() const
    {
        for (Screen* screen : window().findChildren<Screen*>())
            if (screen->isVisible())
                return screen;
        return nullptr;
    }

    // The lightest and the darkest grey inside `area` of what the window shows.
    std::pair<int, int> lightestAndDarkest(const QRect& area) const
    {
        const QImage shot = screen();
        int lightest = 0;
        int darkest = 255;
        const QRect inside = area.intersected(shot.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const int grey = qGray(shot.pixel(x, y));
                lightest = std::max(lightest, grey);
                darkest = std::min(darkest, grey);
            }
        return {lightest, darkest};
    }
};

TEST_F(HelpMenuJourney, TheTutorialOpensFromTheHelpMenuAndCloses)
{
    openEditor();
    chooseMenu(QStringLiteral("Help"), QStringLiteral("Tutorial"));
    TutorialViewController* tutorial = shownScreen<TutorialViewController>();
    ASSERT_NE(tutorial, nullptr) << "Help › Tutorial shows no tutorial";
    EXPECT_NE(find(QStringLiteral("CONTINUE"), tutorial), nullptr);

    click(QStringLiteral("Close"));
    settle();
    EXPECT_EQ(shownScreen<TutorialViewController>(), nullptr) << "the close button leaves the tutorial up";

    // Continue closes it as well.
    chooseMenu(QStringLiteral("Help"), QStringLiteral("Tutorial"));
    ASSERT_NE(shownScreen<TutorialViewController>(), nullptr);
    click(QStringLiteral("CONTINUE"));
    settle();
    EXPECT_EQ(shownScreen<TutorialViewController>(), nullptr);
}

TEST_F(HelpMenuJourney, TheIntroductionPagesOpenFromTheHelpMenuAndEndOnGetStarted)
{
    openEditor();
    chooseMenu(QStringLiteral("Help"), QStringLiteral("Introduction"));
    OnboardingViewController* introduction = shownScreen<OnboardingViewController>();
    ASSERT_NE(introduction, nullptr) << "Help › Introduction shows no introduction";
    // The first page's title shows under the overlay of the page's buttons.
    QWidget* title = named(QStringLiteral("WELCOME!"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible() && introduction->isAncestorOf(title));
    EXPECT_NE(find(QStringLiteral("CONTINUE"), introduction), nullptr);

    click(QStringLiteral("SKIP"));
    settle(1.0);
    ASSERT_NE(find(QStringLiteral("GET STARTED!"), introduction), nullptr);
    click(QStringLiteral("GET STARTED!"));
    settle();
    EXPECT_EQ(shownScreen<OnboardingViewController>(), nullptr) << "GET STARTED! leaves the introduction up";
}

TEST_F(HelpMenuJourney, AboutShowsTheInfoScreenWithALightHeadingOnItsDarkPage)
{
    openEditor();
    chooseMenu(QStringLiteral("Help"), QStringLiteral("About Vistaloom"));
    InfoViewController* info = shownScreen<InfoViewController>();
    ASSERT_NE(info, nullptr) << "Help › About Vistaloom shows no info screen";

    QWidget* heading = find(QStringLiteral("Vistaloom"), info);
    ASSERT_NE(heading, nullptr);
    const auto [lightest, darkest] = lightestAndDarkest(rectInWindow(heading));
    EXPECT_LT(darkest, 40) << "the heading's page is dark";
    EXPECT_GT(lightest, 200) << "the heading's letters are light on it";
    // On a short screen the picture gives up height; nothing overlaps it.
    const QWidget* picture = info->findChild<QWidget*>(QStringLiteral("infoScreen"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(rectInWindow(heading).intersects(rectInWindow(picture))) << "the heading lies over the picture";
    QWidget* lowest = find(QStringLiteral("RATE VISTALOOM"), info);
    ASSERT_NE(lowest, nullptr);
    EXPECT_LE(rectInWindow(lowest).bottom(), rectInWindow(info).bottom()) << "the last button is cut off";

    // The info screen leads on to the demo videos and back.
    click(QStringLiteral("GETTING STARTED"));
    settle();
    click(QStringLiteral("Close"));
    settle();
    ASSERT_NE(shownScreen<InfoViewController>(), nullptr) << "closing the demo videos keeps the info screen";

    key(Qt::Key_Escape);
    settle();
    EXPECT_EQ(shownScreen<InfoViewController>(), nullptr) << "Escape leaves the info screen up";
}

TEST_F(HelpMenuJourney, ImportFromPhotosOpensThePhotoGridAndItsCamera)
{
    openEditor();
    chooseMenu(QStringLiteral("File"), QStringLiteral("Import from Photos\u2026"));
    PDLCustomImagePicker* grid = shownScreen<PDLCustomImagePicker>();
    ASSERT_NE(grid, nullptr) << "File › Import from Photos… shows no photo grid";
    // The grid covers the window below its menu bar, which stays in sight.
    const QRect bar = rectInWindow(window().menuBar());
    EXPECT_TRUE(window().menuBar()->isVisible());
    EXPECT_EQ(rectInWindow(grid), QRect(0, bar.bottom() + 1, window().width(), window().height() - bar.bottom() - 1))
        << "the photo grid covers the window below the menu bar";

    // The camera screen opens from the grid and leaves it open behind.
    click(QStringLiteral("Camera"));
    settle();
    PDLYCameraViewController* camera = shownScreen<PDLYCameraViewController>();
    ASSERT_NE(camera, nullptr) << "the grid's Camera button shows no camera screen";
    click(QStringLiteral("Cancel"));
    settle();
    EXPECT_EQ(shownScreen<PDLYCameraViewController>(), nullptr) << "Cancel leaves the camera screen up";
    ASSERT_NE(shownScreen<PDLCustomImagePicker>(), nullptr);

    click(QStringLiteral("Cancel"));
    settle();
    EXPECT_EQ(shownScreen<PDLCustomImagePicker>(), nullptr) << "Cancel leaves the photo grid up";
}

} // namespace
} // namespace journey
