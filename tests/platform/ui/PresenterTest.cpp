// Presenting screens over a window: recording, geometry, completions,
// dismissal, Escape, outside clicks and the stack lookups.
#include "platform/ui/Presenter.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// A screen that reports the moment it is hidden. Q_OBJECT gives it a meta-object name of its own;
// without it the class name would read as QWidget.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void()> onHide;

protected:
    void hideEvent(QHideEvent*) override
    {
        if (onHide)
            onHide();
    }
};

// A screen with a button inside, for tests that present from within a screen or send keys to one
// of its children.
class TabScreen : public QWidget {
    Q_OBJECT
public:
    explicit TabScreen(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        inner = new QPushButton("inner", this);
        layout->addWidget(inner);
    }
    QPushButton* inner = nullptr;
};

// Delivers the deletions queued by deleteLater at once. The tests drive everything by hand, so
// without this call a dismissed screen could still exist at the next check.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives each test a shown 1000 by 700 window with one button that counts its clicks. Test
// services, including the clock that releases completions, come from the base class.
class PresenterTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        window.resize(1000, 700);
        // White window and pure blue button: the dimming test reads these colours back from a
        // picture of the window.
        window.setStyleSheet("background: white;");
        window.setAutoFillBackground(true);
        editorButton = new QPushButton("editor", &window);
        editorButton->setGeometry(20, 20, 120, 40);
        editorButton->setStyleSheet("background: rgb(0, 0, 255); border: none;");
        QObject::connect(editorButton, &QPushButton::clicked, [this] { ++editorClicks; });
        window.show();
    }
    void TearDown() override
    {
        // Removes whatever a test left on the window while the window still exists, as members are
        // destroyed only after TearDown.
        Presenter::dismiss(&window, false);
        flushDeletes();
    }

    // Options for a form sheet. An empty QSize leaves the choice of size to the style's default.
    PresentationOptions sheet(QSize size, bool animated = true)
    {
        PresentationOptions o;
        o.style = PresentationStyle::formSheet;
        o.preferredContentSize = size;
        o.animated = animated;
        return o;
    }

    // Sends the click to the native window instead of to a widget, so Qt itself picks the widget
    // under the point. A cover lying over the editor therefore gets the click, as it would from a
    // real mouse.
    void clickWindowAt(QPoint pos)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, pos);
    }

    QWidget window;
    QPushButton* editorButton = nullptr;
    int editorClicks = 0;
};

} // namespace

TEST_F(PresenterTest, RecordsEachPresentationAndRunsCompletionsInOrder)
{
    // With true the recorder notes each call and the screens are really shown; with false they
    // stay off the window.
    PresentationRecorder recorder(true);
    QStringList events;
    auto* tabs = new TabScreen;
    Presenter::present(tabs, editorButton, sheet({1300, 900}, false), [&] { events << "tabs shown"; });
    auto* settings = new SettingsScreen;
    // The presenter is a button inside the first screen, which stacks the second screen on top of
    // it.
    Presenter::present(settings, tabs->inner, sheet({700, 890}), [&] { events << "settings shown"; });
    EXPECT_TRUE(events.isEmpty()) << "completions wait for the main queue";

    // Completions wait in the clock's queue even for a presentation without animation, and run in
    // the order of the calls.
    clock().runPending();
    EXPECT_EQ(events, (QStringList{"tabs shown", "settings shown"}));

    ASSERT_EQ(recorder.presentations.size(), 2);
    const PresentationRecord& first = recorder.presentations[0];
    EXPECT_EQ(first.style, PresentationStyle::formSheet);
    // The record holds the size that was asked for, not the one clamped to the 1000 by 700 window.
    EXPECT_EQ(first.preferredContentSize, QSize(1300, 900));
    EXPECT_EQ(first.className, "TabScreen");
    EXPECT_FALSE(first.animated);
    EXPECT_EQ(first.presenter, editorButton);
    EXPECT_EQ(recorder.presentations[1].className, "SettingsScreen");
    EXPECT_TRUE(recorder.presentations[1].animated);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_TRUE(settings->isVisible());

    // QPointer turns null when its widget is deleted, which lets the test see the deletion without
    // touching a dangling pointer.
    QPointer<QWidget> guard(settings);
    // Hiding and leaving the stack happen within the call, even when animated. Only the completion
    // waits for the clock, and the deletion for flushDeletes.
    Presenter::dismiss(settings, true, [&] { events << "settings gone"; });
    EXPECT_FALSE(settings->isVisible());
    EXPECT_FALSE(Presenter::isPresented(settings));
    clock().runPending();
    EXPECT_EQ(events.last(), "settings gone");
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_EQ(recorder.dismissals[0].className, "SettingsScreen");
    EXPECT_TRUE(recorder.dismissals[0].animated);
    flushDeletes();
    EXPECT_TRUE(guard.isNull()) << "dismissal deletes the screen";
    // Dismissing the upper screen leaves the one below it presented.
    EXPECT_TRUE(Presenter::isPresented(tabs));
}

TEST(PresentationGeometry, PlacesEachStyleInsideTheContainer)
{
    const QRect container(0, 0, 1000, 700);
    struct Row {
        const char* name;
        PresentationStyle style;
        QSize preferred;
        QRect anchor;
        QRect expected;
    };
    // A 700 by 500 sheet is centred at (1000-700)/2 = 150 and (700-500)/2 = 100. A popover is
    // centred on its anchor: the middle of 100..140 is 120, less half of 200 gives x = 20, and its
    // top is 50+20 = 70. With an anchor at y 650 only 30 pixels remain below, so it goes above, at
    // 650-150 = 500. One 500 high under an anchor ending at 320 is cut to 700-320 = 380.
    const Row rows[] = {
        {"form sheet centred", PresentationStyle::formSheet, {700, 500}, {}, {150, 100, 700, 500}},
        {"form sheet clamped to the window", PresentationStyle::formSheet, {1300, 900}, {}, {0, 0, 1000, 700}},
        {"form sheet clamped in one direction", PresentationStyle::formSheet, {700, 890}, {}, {150, 0, 700, 700}},
        {"form sheet default size", PresentationStyle::formSheet, {}, {}, {230, 40, 540, 620}},
        {"page sheet", PresentationStyle::pageSheet, {}, {}, {148, 20, 704, 660}},
        {"page sheet keeps preferred width only", PresentationStyle::pageSheet, {500, 100}, {}, {250, 20, 500, 660}},
        {"popover below its anchor", PresentationStyle::popover, {200, 150}, {100, 50, 40, 20}, {20, 70, 200, 150}},
        {"popover above when more room there", PresentationStyle::popover, {200, 150}, {400, 650, 40, 20}, {320, 500, 200, 150}},
        {"popover kept inside on the right", PresentationStyle::popover, {200, 150}, {960, 50, 40, 20}, {800, 70, 200, 150}},
        {"popover shortened to the room below", PresentationStyle::popover, {200, 500}, {100, 300, 40, 20}, {20, 320, 200, 380}},
        {"popover without anchor centred", PresentationStyle::popover, {}, {}, {340, 190, 320, 320}},
        {"full screen", PresentationStyle::fullScreen, {300, 300}, {}, container},
        {"over full screen", PresentationStyle::overFullScreen, {}, {}, container},
    };
    for (const Row& row : rows)
        EXPECT_EQ(presentationGeometry(row.style, row.preferred, container, row.anchor), row.expected) << row.name;
}

TEST_F(PresenterTest, FormSheetFollowsTheWindowAndItsPreferredSize)
{
    auto* screen = new SettingsScreen;
    Presenter::present(screen, &window, sheet({1300, 900}));
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 1000, 700));

    // The sheet was clamped to 1000 by 700 at first, but the preferred size is remembered. In the
    // larger window it gets its full 1300 by 900, placed at (1600-1300)/2 = 150 and (1000-900)/2 =
    // 50.
    window.resize(1600, 1000);
    EXPECT_EQ(screen->geometry(), QRect(150, 50, 1300, 900));

    // A new preferred size is applied at once: 1500 fits, leaving 50 on each side, while 1200 is
    // cut to the window's height of 1000.
    Presenter::setPreferredContentSize(screen, {1500, 1200});
    EXPECT_EQ(Presenter::preferredContentSize(screen), QSize(1500, 1200));
    EXPECT_EQ(screen->geometry(), QRect(50, 0, 1500, 1000));
    EXPECT_EQ(Presenter::style(screen), PresentationStyle::formSheet);
}

TEST_F(PresenterTest, SheetDimsAndBlocksTheWindow)
{
    auto* screen = new SettingsScreen;
    Presenter::present(screen, &window, sheet({400, 300}));
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();

    const QImage shot = window.grab().toImage();
    // The 400 by 300 sheet sits at (300, 200), so the corner shows only the window and the dim.
    // White has a red value of 255, and the bounds accept a middle grey without fixing the exact
    // strength.
    const QColor dimmed = shot.pixelColor(5, 5);
    EXPECT_LT(dimmed.red(), 200) << "the window beside the sheet is dimmed";
    EXPECT_GT(dimmed.red(), 100);
    // An opaque white or grey layer would have equal red and blue here, so a clear lead of blue
    // shows that the button is still visible through the dim.
    const QColor underneath = shot.pixelColor(editorButton->geometry().center());
    EXPECT_GT(underneath.blue(), underneath.red() + 50)
        << "the window's widgets show through the dim, whatever its style sheet says";

    // The button's centre lies outside the sheet, so this click lands on the dimmed area.
    clickWindowAt(editorButton->geometry().center());
    EXPECT_EQ(editorClicks, 0) << "the editor below the sheet gets no clicks";
    EXPECT_TRUE(Presenter::isPresented(screen)) << "a click beside a sheet does not dismiss it";

    // The same click gets through once the sheet is gone, which shows that the earlier count of 0
    // came from the cover and not from a missed target.
    Presenter::dismiss(screen, false);
    clickWindowAt(editorButton->geometry().center());
    EXPECT_EQ(editorClicks, 1);
}

// A dark screen's children take its palette when presented: a label's text
// stays light and a page a scroll area fills stays dark, over a window
// without any style sheet (as the program's is).
TEST_F(PresenterTest, PresentedScreenChildrenKeepTheScreensPalette)
{
    const QColor page(14, 14, 16);
    const QColor text(242, 242, 247);
    QWidget plain;
    plain.resize(900, 700);
    plain.show();

    auto* screen = new QWidget;
    QPalette dark = screen->palette();
    dark.setColor(QPalette::Window, page);
    dark.setColor(QPalette::WindowText, text);
    // Only the screen's own palette is set. The label, the scroll area and its page have to
    // inherit from it, and must go on doing so once the screen has been moved into the window.
    screen->setPalette(dark);
    auto* layout = new QVBoxLayout(screen);
    auto* heading = new QLabel("HEADING", screen);
    layout->addWidget(heading);
    auto* scroll = new QScrollArea(screen);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setMinimumHeight(200);
    scroll->setWidget(content);  // turns the content's auto-fill on
    layout->addWidget(scroll, 1);

    Presenter::present(screen, &plain, sheet({600, 500}));
    QApplication::processEvents();

    EXPECT_EQ(heading->palette().color(QPalette::WindowText), text) << "the heading's text follows its screen";
    EXPECT_EQ(content->palette().color(QPalette::Window), page) << "the page follows its screen";
    // The palette checks show what the widgets would use; the pixel check shows what was really
    // painted.
    const QImage shot = plain.grab().toImage();
    const QPoint inPage = content->mapTo(&plain, content->rect().center());
    EXPECT_EQ(shot.pixelColor(inPage), page) << "the scrolled page is painted in the screen's colour";

    // TearDown dismisses only on the fixture's window, so this screen has to be dismissed here
    // while its own window still exists.
    Presenter::dismiss(screen, false);
}

TEST_F(PresenterTest, TabKeepsFocusInsideTheSheet)
{
    auto* screen = new QWidget;
    auto* first = new QPushButton("first", screen);
    auto* second = new QPushButton("second", screen);
    second->move(0, 40);
    // focusWidget() reports a widget only while its window is active. The editor gets the focus
    // before presenting so that there is a place for it to return to.
    window.activateWindow();
    editorButton->setFocus();
    Presenter::present(screen, &window, sheet({300, 200}));
    first->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first);

    // With two buttons, four tabs go past the last one twice. That wrap is where the focus could
    // slip out to the editor below.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(screen->isAncestorOf(QApplication::focusWidget())) << "tab " << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(screen->isAncestorOf(QApplication::focusWidget()));

    Presenter::dismiss(screen, false);
    EXPECT_EQ(QApplication::focusWidget(), editorButton) << "focus returns to where it was";
}

// Covers Escape in three parts: a table of styles, held screens with an action of their own, and
// permission changed while a screen is up.
TEST_F(PresenterTest, EscapeDismissesOnlyWhereAllowed)
{
    struct Row {
        const char* name;
        PresentationStyle style;
        bool userDismissible;
        bool dismissed;
    };
    // The result follows userDismissible alone: form sheet and full screen both appear with either
    // value, and they stay when it is false.
    const Row rows[] = {
        {"form sheet", PresentationStyle::formSheet, true, true},
        {"page sheet", PresentationStyle::pageSheet, true, true},
        {"popover", PresentationStyle::popover, true, true},
        {"form sheet held by its screen", PresentationStyle::formSheet, false, false},
        {"full screen", PresentationStyle::fullScreen, true, true},
        {"over full screen", PresentationStyle::overFullScreen, true, true},
        {"full screen held by its screen", PresentationStyle::fullScreen, false, false},
    };
    for (const Row& row : rows) {
        auto* screen = new TabScreen;
        PresentationOptions options;
        options.style = row.style;
        options.userDismissible = row.userDismissible;
        Presenter::present(screen, &window, options);
        // The key goes to a button inside the screen, since the focus usually sits in a child and
        // not on the screen itself.
        QTest::keyClick(screen->inner, Qt::Key_Escape);
        EXPECT_EQ(!Presenter::isPresented(screen), row.dismissed) << row.name;
        // Rows whose screen is held leave it presented, so the stack is emptied before the next
        // row.
        Presenter::dismiss(&window, false);
        flushDeletes();
    }

    // A held screen with a way out of its own: Escape takes it, and the
    // presenter leaves the dismissal to it.
    for (const PresentationStyle style : {PresentationStyle::fullScreen, PresentationStyle::formSheet}) {
        SCOPED_TRACE(presentationStyleName(style));
        auto* held = new TabScreen;
        int cancels = 0;
        PresentationOptions options;
        options.style = style;
        options.userDismissible = false;
        // The action refers to a local counter, so the screen is dismissed and deleted before the
        // end of this round.
        options.escapeAction = [&cancels] { ++cancels; };
        Presenter::present(held, &window, options);
        QTest::keyClick(held->inner, Qt::Key_Escape);
        EXPECT_EQ(cancels, 1);
        EXPECT_TRUE(Presenter::isPresented(held));
        Presenter::dismiss(held, false);
        flushDeletes();
    }

    auto* screen = new TabScreen;
    Presenter::present(screen, &window, sheet({300, 300}));
    // The permission can change while the screen is shown: the same key first does nothing and
    // then dismisses.
    Presenter::setUserDismissible(screen, false);
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_TRUE(Presenter::isPresented(screen));
    Presenter::setUserDismissible(screen, true);
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_FALSE(Presenter::isPresented(screen));
}

TEST_F(PresenterTest, PopoverSitsAtItsAnchorAndAClickBesideDismissesIt)
{
    PresentationOptions options;
    options.style = PresentationStyle::popover;
    options.preferredContentSize = {200, 120};
    options.sourceWidget = editorButton;
    auto* screen = new SettingsScreen;
    Presenter::present(screen, &window, options);
    // The button spans x 20 to 140, so its middle is 80. A popover 200 wide would start at -20 and
    // is moved to 0. Its top is the button's lower edge, 20+40 = 60.
    EXPECT_EQ(screen->geometry(), QRect(0, 60, 200, 120));

    clickWindowAt({100, 100});  // inside the popover
    EXPECT_TRUE(Presenter::isPresented(screen));
    // Unlike the form sheet, a popover is dismissed by a click beside it.
    clickWindowAt({700, 500});
    EXPECT_FALSE(Presenter::isPresented(screen));
    EXPECT_EQ(editorClicks, 0);
}

TEST_F(PresenterTest, StackLookupsAndDismissingTheLowerScreenTakesTheUpperOne)
{
    auto* tabs = new TabScreen;
    auto* settings = new SettingsScreen;
    Presenter::present(tabs, editorButton, sheet({800, 600}));
    Presenter::present(settings, tabs->inner, sheet({400, 300}));

    // The topmost screen is the same whether the question comes from the window's button or from
    // inside the lower screen.
    EXPECT_EQ(Presenter::topmostPresented(editorButton), settings);
    EXPECT_EQ(Presenter::topmostPresented(tabs->inner), settings);
    // presentedScreen gives the next level up from where the asking widget sits: the window leads
    // to tabs, a widget in tabs leads to settings, and settings leads to nothing.
    EXPECT_EQ(Presenter::presentedScreen(&window), tabs);
    EXPECT_EQ(Presenter::presentedScreen(editorButton), tabs);
    EXPECT_EQ(Presenter::presentedScreen(tabs->inner), settings);
    EXPECT_EQ(Presenter::presentedScreen(settings), nullptr);
    // The answer is the very widget passed as presenter, not the window or screen around it.
    EXPECT_EQ(Presenter::presentingScreen(tabs), editorButton);
    EXPECT_EQ(Presenter::presentingScreen(settings), tabs->inner);
    EXPECT_EQ(Presenter::presentingScreen(editorButton), nullptr);

    // Each window has its own stack, so a second window reports nothing.
    QWidget otherWindow;
    EXPECT_EQ(Presenter::topmostPresented(&otherWindow), nullptr);

    // Dismissing from the presenter's side removes what it presents, and everything above.
    int completions = 0;
    Presenter::dismiss(editorButton, false, [&] { ++completions; });
    EXPECT_FALSE(Presenter::isPresented(tabs));
    EXPECT_FALSE(Presenter::isPresented(settings));
    EXPECT_EQ(Presenter::topmostPresented(&window), nullptr);
    // By now nothing is presented, yet the completion must still run, as callers may rely on it to
    // continue. Both completions are counted after the clock has run.
    Presenter::dismiss(editorButton, false, [&] { ++completions; });
    clock().runPending();
    EXPECT_EQ(completions, 2) << "a dismissal with nothing to dismiss still completes";
}

TEST_F(PresenterTest, ScreensMayOutliveDismissalOrGoAwayOnTheirOwn)
{
    auto* kept = new SettingsScreen;
    PresentationOptions options = sheet({300, 200});
    // With deleteOnDismiss off, the screen is handed back hidden and without a parent, so the test
    // owns it and has to delete it.
    options.deleteOnDismiss = false;
    Presenter::present(kept, &window, options);
    Presenter::dismiss(kept, false);
    flushDeletes();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->parentWidget(), nullptr);
    EXPECT_FALSE(kept->isVisible());
    delete kept;

    QPointer<QWidget> gone = new SettingsScreen;
    Presenter::present(gone, &window, sheet({300, 200}));
    // The screen is deleted without being dismissed first. The presenter must notice and take it
    // off the stack together with its cover.
    delete gone.data();
    flushDeletes();
    EXPECT_EQ(Presenter::topmostPresented(&window), nullptr);
    // The point (5, 5) is clear of both the button and the place where the sheet was, so pure
    // white means that the dim is gone.
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::white)) << "no dim layer is left behind";
}

TEST_F(PresenterTest, ScreenKnowsWhenItIsBeingDismissed)
{
    auto* screen = new SettingsScreen;
    int dismissHides = 0;
    // Runs inside the hide event, so it records what the screen itself can find out at that
    // moment. A screen can use this to tell a dismissal from other reasons for being hidden.
    screen->onHide = [&] { dismissHides += Presenter::isBeingDismissed(screen) ? 1 : 0; };
    Presenter::present(screen, &window, sheet({300, 200}));
    EXPECT_FALSE(Presenter::isBeingDismissed(screen));
    Presenter::dismiss(screen, true);
    // Read without running the clock first, so the hide must come within the dismiss call even
    // though it is animated.
    EXPECT_EQ(dismissHides, 1);
}

TEST_F(PresenterTest, RecorderCanKeepScreensOffTheWindow)
{
    // In this mode a presentation counts in every lookup and its completion runs, but neither the
    // screen nor a cover appears on the window.
    PresentationRecorder recorder(false);
    auto* screen = new SettingsScreen;
    bool shown = false;
    Presenter::present(screen, &window, sheet({300, 200}), [&] { shown = true; });
    clock().runPending();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Presenter::isPresented(screen));
    EXPECT_EQ(Presenter::topmostPresented(&window), screen);
    EXPECT_FALSE(screen->isVisible());
    clickWindowAt(editorButton->geometry().center());
    EXPECT_EQ(editorClicks, 1) << "a hidden presentation blocks nothing";
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(PresentationRecorder::active(), &recorder);
}

// Presenting without a screen, without a presenter, or a screen that is already up must do
// nothing. Of the four calls only the third is valid, which leaves one record.
TEST_F(PresenterTest, RefusesNullArgumentsAndDoublePresentation)
{
    PresentationRecorder recorder(true);
    Presenter::present(nullptr, &window, sheet({}));
    // The window is the parent from the start, so the screen has an owner even after the refused
    // call.
    auto* screen = new SettingsScreen(&window);
    Presenter::present(screen, nullptr, sheet({}));
    EXPECT_FALSE(Presenter::isPresented(screen));
    Presenter::present(screen, &window, sheet({}));
    Presenter::present(screen, &window, sheet({}));
    EXPECT_EQ(recorder.presentations.size(), 1);
}

#include "PresenterTest.moc"

// A main window's menu bar stays above every presented screen and its dim,
// whatever the style: the screen fills only the area below the bar, and a
// click on a menu title opens that menu instead of landing on the cover.
TEST(PresenterMenuBarTest, ScreensSitBelowTheMenuBarWhichKeepsTakingClicks)
{
    // This is a plain TEST without the fixture, so it sets up the services itself. They are
    // declared before the window and so outlive it.
    testing_support::ScopedServices services;
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("File"));
    menu->addAction(QStringLiteral("Open"));
    window.resize(1000, 700);
    window.show();
    // The window must be on screen before the menu bar's geometry is read and a menu is opened
    // from it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the first row
    // below the bar.
    const int barBottom = window.menuBar()->geometry().bottom() + 1;
    ASSERT_GT(barBottom, 0);
    const QPoint title = window.menuBar()->actionGeometry(menu->menuAction()).center();

    const PresentationStyle styles[] = {PresentationStyle::formSheet, PresentationStyle::pageSheet,
                                        PresentationStyle::fullScreen, PresentationStyle::overFullScreen};
    for (const PresentationStyle style : styles) {
        SCOPED_TRACE(presentationStyleName(style));
        auto* screen = new SettingsScreen;
        PresentationOptions options;
        options.style = style;
        // Larger than the window in both directions, so a form sheet is clamped to the whole area
        // it is given and would reach under the bar if that area included it.
        options.preferredContentSize = QSize(1200, 900);
        // The presenter is the central widget, but the expected area is worked out from the window
        // and the height of its bar.
        Presenter::present(screen, window.centralWidget(), options);
        // A widget's geometry is relative to its parent, so the position is converted to window
        // coordinates before it is compared.
        const QRect shown(screen->mapTo(&window, QPoint(0, 0)), screen->size());
        const QRect belowBar(0, barBottom, window.width(), window.height() - barBottom);
        EXPECT_EQ(shown, presentationGeometry(style, options.preferredContentSize, belowBar));
        EXPECT_GE(shown.top(), barBottom);
        // childAt returns the uppermost child at that point, so a cover lying over the bar would
        // be found here instead. The click below goes straight to the bar and could not show this
        // by itself.
        EXPECT_EQ(window.childAt(title), window.menuBar());

        QTest::mouseClick(window.menuBar(), Qt::LeftButton, {}, title);
        EXPECT_TRUE(menu->isVisible());
        // An open menu grabs the mouse, so it is closed before going on. Opening and closing it
        // must not dismiss the screen.
        menu->close();
        EXPECT_TRUE(Presenter::isPresented(screen));

        // The bar hidden, the screen takes the whole window.
        window.menuBar()->hide();
        EXPECT_EQ(QRect(screen->mapTo(&window, QPoint(0, 0)), screen->size()),
                  presentationGeometry(style, options.preferredContentSize, window.rect()));
        window.menuBar()->show();
        // Showing the bar again must move the screen back to exactly where it was, without
        // presenting it anew.
        EXPECT_EQ(QRect(screen->mapTo(&window, QPoint(0, 0)), screen->size()), shown);
        // The next style starts from an empty stack, and after the last one nothing is left
        // presented when the local window is destroyed.
        Presenter::dismiss(screen, false);
        flushDeletes();
    }
}
