// The icon chooser: changing the icon does nothing on this desktop, the
// grid sits in the icon area under one centring constraint, and closing
// dismisses without animation.
#include "platform/ui/Presenter.h"
#include "settings/GridComponent.h"
#include "settings/IconViewController.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Alternate icons that a platform with support would offer.
struct RecordingIcons : AlternateIcons {
    // Starts as true, so a test that wants the unsupported case has to clear it before it calls
    // the screen.
    bool supported = true;
    QStringList asked;
    // Handed to the completion as it stands: a text ends up on the console as the failure, and an
    // empty optional leads to "Done!".
    std::optional<QString> answer;
    bool supportsAlternateIcons() const override { return supported; }
    // The completion runs before this method returns, so a test can check the console right after
    // the call without running a clock or an event loop.
    void setAlternateIconName(const QString& name, std::function<void(std::optional<QString>)> completion) override
    {
        asked.append(name);
        completion(answer);
    }
};

// A Qt message handler is a plain function pointer and cannot carry a fixture with it, so the
// running test leaves the address of its list here. Null between tests.
QStringList* consoleLines = nullptr;

// Keeps the bare text and passes nothing on to the previous handler, so messages caught during a
// test are not printed.
void captureConsole(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (consoleLines)
        consoleLines->append(message);
}

class IconChooserTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // The list is in place before the handler is installed, so no message can arrive while
        // there is nowhere to store it.
        consoleLines = &console;
        previous = qInstallMessageHandler(captureConsole);
    }
    void TearDown() override
    {
        // The old handler goes back first; the pointer is cleared while the list it names still
        // exists.
        qInstallMessageHandler(previous);
        consoleLines = nullptr;
    }
    QStringList console;
    QtMessageHandler previous = nullptr;
    // The program's own lines are captured too.
    testing_support::ProgramLogLines programLogLines;
};

TEST_F(IconChooserTest, TheDesktopHasNoAlternateIconsSoAChangeDoesNothing)
{
    EXPECT_FALSE(desktopAlternateIcons().supportsAlternateIcons());
    RecordingIcons icons;
    icons.supported = false;
    // The screen is declared after the icons and so is destroyed before them.
    IconViewController screen(nullptr, icons);
    screen.changeIconWithIconName(QStringLiteral("AppIcon-Dark"));
    EXPECT_TRUE(icons.asked.isEmpty());
    // Neither a failure text nor "Done!" may appear: without support the call ends before it
    // reports a result.
    EXPECT_TRUE(console.isEmpty());

    IconViewController desktop;
    desktop.changeIconWithIconName(QStringLiteral("AppIcon-Dark"));  // no effect, no crash
    // No icon view was set on this screen, so there is no grid.
    EXPECT_EQ(desktop.gridView(), nullptr);
}

TEST_F(IconChooserTest, WithSupportTheNameGoesToThePlatform)
{
    RecordingIcons icons;
    icons.answer = QStringLiteral("No such icon.");
    IconViewController screen(nullptr, icons);
    screen.changeIconWithIconName(QStringLiteral("Unknown"));
    EXPECT_EQ(icons.asked, QStringList{"Unknown"});
    EXPECT_EQ(console, QStringList{"No such icon."});

    icons.answer.reset();
    screen.changeIconWithIconName(QStringLiteral("AppIcon-Dark"));
    // The console is not cleared between the two calls, so the first failure still leads the list.
    EXPECT_EQ(console, (QStringList{"No such icon.", "Done!"}));
}

TEST_F(IconChooserTest, TheGridTakesTheIconAreaUnderOneCentringConstraint)
{
    IconViewController screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* close = new QPushButton(QStringLiteral("Close"), &screen);
    auto* area = new QWidget(&screen);
    layout->addWidget(close);
    // The stretch factor of 1 gives the area the height that the button leaves over.
    layout->addWidget(area, 1);
    screen.setCloseButton(close);
    screen.setIconView(area);
    screen.resize(600, 500);
    screen.show();

    GridComponent* grid = screen.gridView();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->parentWidget(), area);
    EXPECT_EQ(grid->rowSize, 3);
    EXPECT_EQ(grid->rowHeight, 100);
    EXPECT_EQ(grid->padding, 30);
    EXPECT_EQ(grid->stackLayout()->spacing(), 30);
    EXPECT_TRUE(grid->cells.isEmpty());
    EXPECT_FALSE(grid->currentRow);

    // The widths are 600, 640, 680 and 720. Pass 0 repeats the size already in place, so a layout
    // without a change is covered too. A layout pass that added a constraint instead of keeping
    // the existing one would raise the count above 1.
    for (int pass = 0; pass < 4; ++pass) {
        screen.resize(600 + 40 * pass, 500);
        screen.viewDidLayoutSubviews();
        EXPECT_EQ(screen.constraints().size(), 1);
        EXPECT_EQ(grid->size(), area->size());
        // The grid's middle is in its own coordinates and has to be mapped to the screen before
        // the two centres can be compared. Both halves are integer divisions, hence the tolerance
        // of one pixel.
        const int gridCentre = grid->mapTo(&screen, QPoint(grid->width() / 2, 0)).x();
        EXPECT_NEAR(gridCentre, screen.width() / 2, 1);
    }
}

TEST_F(IconChooserTest, CloseDismissesWithoutAnimation)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    platform::ui::PresentationRecorder recorder(true);
    auto* screen = new IconViewController;
    auto* close = new QPushButton(QStringLiteral("Close"), screen);
    screen->setCloseButton(close);
    platform::ui::Presenter::present(screen, &window, {});
    // Runs the presentation to its end, so that the click below meets a screen that is fully up.
    clock().runAll();
    ASSERT_TRUE(platform::ui::Presenter::isPresented(screen));
    QTest::mouseClick(close, Qt::LeftButton);
    clock().runAll();
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_EQ(recorder.dismissals[0].className, QStringLiteral("IconViewController"));
    EXPECT_FALSE(recorder.dismissals[0].animated);
}

} // namespace
