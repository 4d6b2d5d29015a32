// The home action sheet: where its panel goes for each position and drag, the
// release thresholds (a quarter and four fifths of the available height), the
// entry animation that runs once, clicks outside and on the panel, the close
// button, the rows doing what the home screen does, and the row cell.
#include "editor/EditorSingletons.h"

#include "browse/home/HomeActionSheet.h"
#include "browse/home/HomeActionSheetGeometry.h"
#include "browse/home/HomeActionSheetTableView.h"
#include "browse/home/HomeActionSheetVC.h"
#include "browse/home/HomeActionSheetView.h"
#include "browse/home/HomeView.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "widgets/controls/TapActionCell.h"
#include "widgets/controls/ToolIconButton.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

using home_sheet::Position;

namespace {

// Works on two levels: the functions of home_sheet are given plain numbers in tables, and the
// sheet itself is opened over a HomeView and driven by mouse events and the test clock. A drag on
// the header changes the constant of the current position, the constant moves the panel's frame,
// and the release picks the position where the panel settles. Time moves only when a test advances
// the clock, so a test lets the entry animation end before it measures the panel at rest, and
// advances again before it expects a dismissal.
TEST(HomeActionSheetGeometry, ReleasedDragsSnapByTheQuarterAndFourFifthsThresholds)
{
    struct Row {
        double available;
        double panel;
        Position expected;
    };
    // Both limits are exclusive below: of 800 available, 200 is a quarter and still hides while
    // 200.5 is displayed, and 640 is four fifths and still displayed while 640.5 fills the height.
    // The rows with 1000 show that the limits scale with the available height.
    const Row rows[] = {
        {800, 0, Position::hidden},       {800, 200, Position::hidden},     {800, 200.5, Position::displayed},
        {800, 640, Position::displayed},  {800, 640.5, Position::fullHeight}, {800, 800, Position::fullHeight},
        {1000, 250, Position::hidden},    {1000, 251, Position::displayed},  {1000, 801, Position::fullHeight},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.available << " / " << row.panel);
        EXPECT_EQ(home_sheet::releasedPosition(row.available, row.panel), row.expected);
    }
}

// A positive translation points down. At 300 of 800 any direction applies, while at 800 of 800
// there is no room above, so -50 and 0 are refused and 1 is accepted.
TEST(HomeActionSheetGeometry, APanelAsTallAsTheAvailableHeightTakesOnlyDownwardDrags)
{
    struct Row {
        double available, panel, translation;
        bool applies;
    };
    const Row rows[] = {
        {800, 300, -50, true}, {800, 300, 0, true},   {800, 300, 40, true},
        {800, 800, -50, false}, {800, 800, 0, false}, {800, 800, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.panel << " " << row.translation);
        EXPECT_EQ(home_sheet::dragChangeApplies(row.available, row.panel, row.translation), row.applies);
    }
}

// The width gives x = (1000 - 600) / 2 = 200 throughout. When displayed, the constant is added to
// the height: 250 + 200 = 450, so the top is 900 - 450 = 450. At full height it is added to the
// top instead: 20 + 300 = 320. The displayed height stays between 0 and 900 - 20 = 880, so 250 -
// 400 gives 0 and 250 + 900 gives 880.
TEST(HomeActionSheetGeometry, EachPositionPlacesThePanelFromTheBottomEdge)
{
    home_sheet::Layout layout;
    layout.view = QSizeF(1000, 900);
    layout.safeTop = 20;
    layout.restingHeight = 250;
    layout.maximumWidth = 600;
    struct Row {
        const char* name;
        Position position;
        double constant;
        QRectF frame;
    };
    const Row rows[] = {
        {"hidden: below the bottom edge", Position::hidden, 0, {200, 900, 600, 250}},
        {"displayed at rest", Position::displayed, 0, {200, 650, 600, 250}},
        {"displayed, dragged down 100", Position::displayed, -100, {200, 750, 600, 150}},
        {"displayed, dragged down past its height", Position::displayed, -400, {200, 900, 600, 0}},
        {"displayed, dragged up 200", Position::displayed, 200, {200, 450, 600, 450}},
        {"displayed, dragged up past the safe area", Position::displayed, 900, {200, 20, 600, 880}},
        {"full height at rest", Position::fullHeight, 0, {200, 20, 600, 880}},
        {"full height, dragged down 300", Position::fullHeight, 300, {200, 320, 600, 580}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(home_sheet::panelFrame(row.position, row.constant, layout), row.frame);
    }
    // A maximum of 0 means no limit, so the panel takes all 1000 points and starts at the left
    // edge.
    layout.maximumWidth = 0;
    EXPECT_EQ(home_sheet::panelFrame(Position::displayed, 0, layout), QRectF(0, 650, 1000, 250));
}

class HomeActionSheetTest : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The sheet on screen, as the program shows it.
        recorder.reset();
        // The old recorder is reset beforehand because a plain assignment would construct the new
        // one while the old one still exists.
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        // Set before the window and the home view are built and lifted after they are destroyed,
        // so both live under one idiom.
        idiom.emplace(platform::ui::DeviceIdiom::pad);
        window = std::make_unique<QWidget>();
        window->resize(1000, 900);
        // The window is the parent and so owns the home view, which is why the fixture keeps only
        // a plain pointer. The callback just counts, and the test of the rows reads that count.
        home = new HomeView([this] { ++imports; }, nullptr, nullptr, window.get());
        home->resize(window->size());
        window->show();
        bar = std::make_unique<HomeNavigationBar>();
        bar->homeTableVC = home;
    }
    void TearDown() override
    {
        // The bar refers to the home view, which dies with the window, so the bar goes first. The
        // clock then runs what the window left behind.
        bar.reset();
        window.reset();
        clock().runAll();
        // The factory is static and would outlive the test; an empty one takes it away, so the
        // next test sees only what its own home screen installs.
        HomeNavigationBar::setActionSheetFactory({});
        idiom.reset();
        EditorTest::TearDown();
    }

    // Opens the sheet through the navigation bar, as the program does, and
    // lets the entry animation run out.
    HomeActionSheetVC* openSheet()
    {
        bar->showMoreOptions();
        // Runs what is already due without moving time on, so the panel is still below the bottom
        // edge on return. Tests that need it at rest advance the clock by 0.35 s, just past the
        // 0.3 s of the animation.
        clock().runPending();
        // The cast gives null when nothing, or some other screen, is on top. The EXPECT does not
        // stop the test, so a caller may still get null.
        auto* sheet = qobject_cast<HomeActionSheetVC*>(platform::ui::Presenter::topmostPresented(window.get()));
        EXPECT_TRUE(sheet);
        return sheet;
    }

    // A mouse event at a point of the screen (the header moves with the
    // panel during a drag; the pointer does not).
    static void sendMouse(QWidget* target, QEvent::Type type, QPointF global, Qt::MouseButtons buttons)
    {
        // Qt reports a move with no button as its cause; the button held down goes into `buttons`
        // instead.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // Mapped again for each event, because the header may have moved since the last one and a
        // local point kept from the press would be off by that distance.
        QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    static QPointF headerMiddle(HomeActionSheetVC* sheet)
    {
        QWidget* header = sheet->homeActionSheetHeaderView;
        return header->mapToGlobal(QPointF(header->width() / 2.0, header->height() / 2.0));
    }

    // A drag on the header, `dy` points down, in four moves; answers where
    // the pointer ends.
    static QPointF dragHeader(HomeActionSheetVC* sheet, double dy)
    {
        // The starting point is read once, before the press: with dy = 100 the moves go to 25, 50,
        // 75 and 100 below it. No release is sent, so a test can measure the panel in the middle
        // of the drag and then pass the returned point to release().
        QWidget* header = sheet->homeActionSheetHeaderView;
        const QPointF start = headerMiddle(sheet);
        sendMouse(header, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            sendMouse(header, QEvent::MouseMove, start + QPointF(0, dy * step / 4), Qt::LeftButton);
        return start + QPointF(0, dy);
    }
    static void release(HomeActionSheetVC* sheet, QPointF at)
    {
        sendMouse(sheet->homeActionSheetHeaderView, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    // A guarded pointer passes null once its sheet is destroyed; that counts as not shown, and
    // Presenter is not asked.
    bool shown(HomeActionSheetVC* sheet) const { return sheet && platform::ui::Presenter::isPresented(sheet); }

    // Optional, so that SetUp and TearDown decide when the override begins and ends, and not the
    // fixture's construction and destruction.
    std::optional<platform::ui::ScopedIdiomOverride> idiom;
    std::unique_ptr<QWidget> window;
    HomeView* home = nullptr;
    std::unique_ptr<HomeNavigationBar> bar;
    int imports = 0;
};

TEST_F(HomeActionSheetTest, TheHomeScreenInstallsTheSheetThatSlidesInOnce)
{
    EXPECT_TRUE(HomeNavigationBar::hasActionSheetFactory());
    EXPECT_EQ(HomeActionSheet::instantiateViewController(QStringLiteral("SomethingElse")), nullptr);
    QPointer<HomeActionSheetVC> sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(recorder->presentations.last().style, platform::ui::PresentationStyle::overFullScreen);
    EXPECT_TRUE(sheet->didAnimate);
    const double viewHeight = sheet->height();
    const double resting = sheet->sheetLayout.restingHeight;
    // The panel starts below the bottom edge and rises over 0.3 s.
    EXPECT_GE(sheet->panelFrame().top(), viewHeight - 1);
    // Half of the 0.3 s must find the top strictly between its start and its place at rest; the
    // 0.2 s that follow bring the total to 0.35 s, past the end.
    clock().advance(0.15);
    EXPECT_LT(sheet->panelFrame().top(), viewHeight - 1);
    EXPECT_GT(sheet->panelFrame().top(), viewHeight - resting + 1);
    clock().advance(0.2);
    // Widgets have whole-pixel geometry, so the target is rounded the same way before the
    // comparison.
    EXPECT_EQ(sheet->panelFrame(), QRectF(sheet->panelTargetFrame().toRect()));
    EXPECT_EQ(sheet->panelFrame().height(), resting);
    EXPECT_EQ(sheet->activePosition(), Position::displayed);
    EXPECT_TRUE(sheet->alertIsHidden.isActive);
    // Later layout passes do not animate again.
    window->resize(1100, 900);
    // Hiding and showing brings another layout pass. Time is not advanced afterwards, so a second
    // animation would leave the panel at its start and fail the comparison.
    sheet->setVisible(false);
    sheet->setVisible(true);
    EXPECT_EQ(sheet->panelFrame(), QRectF(sheet->panelTargetFrame().toRect()));
}

TEST_F(HomeActionSheetTest, AClickOutsideThePanelHidesAndDismissesButOneOnThePanelDoesNot)
{
    QPointer<HomeActionSheetVC> sheet = openSheet();
    clock().advance(0.35);
    // Kept to show that the two clicks on the panel neither dismiss the sheet nor move it.
    const QRectF rest = sheet->panelFrame();
    // On the header and on the panel's own background.
    QTest::mouseClick(sheet->homeActionSheetHeaderView, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseClick(sheet->homeActionSheetView, Qt::LeftButton, {},
                      QPoint(20, sheet->homeActionSheetView->height() - 5));
    clock().advance(0.35);
    EXPECT_TRUE(shown(sheet));
    EXPECT_EQ(sheet->panelFrame(), rest);

    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(sheet->activePosition(), Position::hidden);
    EXPECT_EQ(sheet->homeActionSheetHeaderViewHeight.constant, 0);
    // The position changes at the click itself, the dismissal waits: the sheet is still presented
    // after 0.2 s and gone after 0.35 s.
    clock().advance(0.2);
    EXPECT_TRUE(shown(sheet));
    clock().advance(0.15);
    clock().runPending();
    EXPECT_FALSE(shown(sheet));
    EXPECT_EQ(recorder->dismissals.last().className, QStringLiteral("HomeActionSheetVC"));
    EXPECT_TRUE(recorder->dismissals.last().animated);
}

TEST_F(HomeActionSheetTest, ReleasedDragsHideReturnOrFillTheAvailableHeight)
{
    struct Row {
        const char* name;
        double dy;
        Position position;  // after the release
        bool stillShown;
    };
    // 900 points of view; the panel rests 248 points high.
    const Row rows[] = {
        {"down 100: 148 high, under a quarter", 100, Position::hidden, false},
        {"up 300: 548 high, back to rest", -300, Position::displayed, true},
        {"up 600: 848 high, full height", -600, Position::fullHeight, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QPointer<HomeActionSheetVC> sheet = openSheet();
        clock().advance(0.35);
        const double resting = sheet->panelFrame().height();
        const QPointF end = dragHeader(sheet, row.dy);
        // The constant counts upwards while dy counts downwards: a drag of -300 gives a constant
        // of 300 and a height of 248 + 300 = 548.
        EXPECT_EQ(sheet->alertIsDisplayed.constant, -row.dy);
        EXPECT_EQ(sheet->panelFrame().height(), resting - row.dy);
        release(sheet, end);
        EXPECT_EQ(sheet->activePosition(), row.position);
        // Full height resets only its own offset; the others reset both.
        if (row.position != Position::fullHeight) {
            EXPECT_EQ(sheet->alertIsDisplayed.constant, 0);
        }
        EXPECT_EQ(sheet->alertIsFullHeight.constant, 0);
        clock().advance(0.35);
        clock().runPending();
        EXPECT_EQ(shown(sheet), row.stillShown);
        if (row.position == Position::displayed) {
            EXPECT_EQ(sheet->panelFrame().height(), resting);
        }
        if (row.position == Position::fullHeight) {
            EXPECT_EQ(sheet->panelFrame(), QRectF(sheet->panelTargetFrame().toRect()));
        }
        // After the row that hides, the sheet has already been dismissed and the guarded pointer
        // may be null. The other rows leave it open, and it has to go before the next openSheet().
        if (sheet)
            platform::ui::Presenter::dismiss(sheet, false);
        clock().runAll();
    }
}

TEST_F(HomeActionSheetTest, AtFullHeightDownwardDragsMoveTheTopAndUpwardOnesAreRefused)
{
    QPointer<HomeActionSheetVC> sheet = openSheet();
    clock().advance(0.35);
    sheet->moveToFullHeight();
    // Brings the frame up to date at once; otherwise `full` could still hold the frame at rest.
    sheet->layoutIfNeeded();
    const QRectF full = sheet->panelFrame();
    EXPECT_EQ(full.height(), sheet->sheetLayout.availableHeight());

    // The refused drag leaves the offset at 0. The release then finds the panel at its whole
    // height, above four fifths, and keeps it there.
    const QPointF end = dragHeader(sheet, -80);
    EXPECT_EQ(sheet->alertIsFullHeight.constant, 0);
    EXPECT_EQ(sheet->panelFrame(), full);
    release(sheet, end);
    clock().advance(0.35);
    EXPECT_EQ(sheet->panelFrame(), full);

    dragHeader(sheet, 120);
    // At full height the offset has the sign of the drag, opposite to the displayed position: 120
    // down gives 120, and the top moves down by the same amount.
    EXPECT_EQ(sheet->alertIsFullHeight.constant, 120);
    EXPECT_EQ(sheet->panelFrame().top(), full.top() + 120);
}

TEST_F(HomeActionSheetTest, TheCloseButtonCollapsesTheHeaderAndDismisses)
{
    QPointer<HomeActionSheetVC> sheet = openSheet();
    clock().advance(0.35);
    ASSERT_TRUE(sheet->dismissHomeActionSheetButton);
    sheet->dismissHomeActionSheetButton->click();
    // Measured halfway, while the sheet is still there and its header is shrinking; by 0.35 s the
    // sheet has gone.
    clock().advance(0.15);
    EXPECT_LT(sheet->homeActionSheetHeaderView->height(), 56);
    clock().advance(0.2);
    clock().runPending();
    EXPECT_FALSE(shown(sheet));
}

TEST_F(HomeActionSheetTest, TheRowsDoWhatTheHomeScreenDoes)
{
    struct Row {
        const char* text;
        std::function<bool()> happened;
    };
    // Each check is a function because it is asked twice: it must answer false right after the
    // click and true once the sheet has gone. Comparing with exactly 1 also catches an import that
    // runs twice.
    const Row rows[] = {
        {"Import Photo…", [this] { return imports == 1; }},
        {"Settings", [this] { return home->showSettings(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        QPointer<HomeActionSheetVC> sheet = openSheet();
        clock().advance(0.35);
        TapActionCell* cell = nullptr;
        // Finds the cell by its label, so the order of the rows does not matter. The text goes
        // through fromUtf8 because it contains an ellipsis, which is not an ASCII character.
        for (TapActionCell* candidate : sheet->findChildren<TapActionCell*>())
            if (candidate->textLabel()->text() == QString::fromUtf8(row.text))
                cell = candidate;
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        // Nothing happens before the sheet is gone.
        EXPECT_FALSE(row.happened());
        clock().advance(0.35);
        clock().runPending();
        // A second pass takes up work that the first one may have queued, as when an action
        // follows the end of the dismissal.
        clock().runPending();
        EXPECT_TRUE(row.happened());
        EXPECT_FALSE(shown(sheet));
    }
}

TEST_F(HomeActionSheetTest, TheHomeScreensMoreOptionsButtonOpensTheSheetOverIt)
{
    QToolButton* more = home->moreButton();
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->isVisible());
    EXPECT_EQ(more->accessibleName(), "More Options");
    // At the top, between the settings and close buttons.
    const QPoint at = more->mapTo(home, QPoint(0, 0));
    // `at` is in the home view's coordinates. The other buttons are mapped the same way, because
    // pos() is relative to each button's own parent and could not be compared.
    EXPECT_LT(at.y(), home->height() / 8);
    EXPECT_GT(at.x(), home->settingsButton()->mapTo(home, QPoint(0, 0)).x());
    EXPECT_LT(at.x(), home->closeButton()->mapTo(home, QPoint(0, 0)).x());

    QTest::mouseClick(more, Qt::LeftButton);
    clock().runPending();
    QPointer<HomeActionSheetVC> sheet =
        qobject_cast<HomeActionSheetVC*>(platform::ui::Presenter::topmostPresented(window.get()));
    ASSERT_TRUE(sheet);
    // The sheet was opened by the home screen's own button and not by the fixture's bar, so this
    // shows that the home view is the one presenting it.
    EXPECT_EQ(recorder->presentations.last().presenter, home);
    ASSERT_TRUE(sheet->dismissHomeActionSheetButton);
    EXPECT_EQ(sheet->dismissHomeActionSheetButton->accessibleName(), "Close");
}

TEST(TapActionCell, AnyStyleAskedForGivesTheDefaultStyleWithAWhiteWrappingLabel)
{
    // Asks for the subtitle style on purpose: a cell that kept it would have a detail label, so
    // the null one confirms that the default style replaced it.
    TapActionCell cell(TapActionCell::CellStyle::subtitle, QStringLiteral("cell"));
    EXPECT_EQ(cell.style(), TapActionCell::CellStyle::defaultStyle);
    EXPECT_EQ(cell.detailTextLabel(), nullptr);
    EXPECT_TRUE(cell.textLabel()->wordWrap());
    EXPECT_TRUE(cell.textLabel()->styleSheet().contains(QStringLiteral("color: white")));
}

TEST(HomeActionSheetView, ARadiusAboveZeroClipsToTheRoundedShape)
{
    HomeActionSheetView panel;
    panel.resize(200, 100);
    panel.setCornerRadius(0);
    EXPECT_FALSE(panel.clipsToBounds());
    // An empty mask means that the widget is not clipped at all, not that nothing of it is drawn.
    EXPECT_TRUE(panel.mask().isEmpty());
    panel.setCornerRadius(20);
    EXPECT_EQ(panel.cornerRadius(), 20);
    EXPECT_TRUE(panel.clipsToBounds());
    // With a radius of 20 the corner's arc is centred on (20, 20). The point (1, 1) lies about 27
    // away and so outside the shape, while the middle of the panel stays inside.
    EXPECT_FALSE(panel.mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(panel.mask().contains(QPoint(100, 50)));
}

} // namespace
