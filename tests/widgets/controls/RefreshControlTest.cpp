// Pull to refresh on a real collection view in an offscreen window: which
// wheel and trackpad scrolls start a refresh (a table of gestures), the
// spinner row above the content until the owner ends the refresh, F5 with and
// without the focus, and detaching. Pauses run on the virtual clock.
#include "widgets/controls/RefreshControl.h"

#include "widgets/controls/CollectionView.h"
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/feedback/helpers/ActivityIndicatorView.h"

#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class Squares : public CollectionViewDataSource {
public:
    int numberOfItemsInSection(CollectionView*, int) override { return 60; }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* view, IndexPath ip) override
    {
        return view->dequeueReusableCell(QStringLiteral("square"), ip);
    }
};

// A 300 × 300 collection view of 60 squares (far taller than the view) in a
// shown window, with a refresh control that counts its refreshes.
class RefreshControlTest : public testing_support::ServicesTest {
protected:
    RefreshControlTest()
    {
        auto layout = std::make_unique<CollectionViewFlowLayout>();
        layout->itemSize = QSizeF(60, 60);
        view = new CollectionView(std::move(layout), &window);
        view->setFrameShape(QFrame::NoFrame);
        view->registerCell(QStringLiteral("square"), [] { return new CollectionViewCell; });
        view->setDataSource(&source);
        view->setGeometry(0, 40, 300, 300);
        other = new QLineEdit(&window);
        other->setGeometry(0, 0, 300, 30);
        window.resize(300, 340);
        window.show();
        control = new RefreshControl(view);
        QObject::connect(control, &RefreshControl::valueChanged, [this] { ++refreshes; });
    }

    // Sends a wheel event to the viewport, as the platform does; true when taken.
    bool scroll(QPoint angle, QPoint pixels = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        const QPointF at(150, 150);
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, phase,
                          false, pixels.isNull() ? Qt::MouseEventNotSynthesized : Qt::MouseEventSynthesizedBySystem);
        QApplication::sendEvent(view->viewport(), &event);
        return event.isAccepted();
    }

    QWidget window;
    Squares source;
    CollectionView* view = nullptr;
    QLineEdit* other = nullptr;
    RefreshControl* control = nullptr;
    int refreshes = 0;
};

enum class Step { notchUp, notchDown, notchSideways, pad, padBegin, padEnd, momentum, wait };

struct Gesture {
    const char* name;
    int startOffset; // where the content starts, in points from its top
    QList<std::pair<Step, double>> steps;
    int expectedRefreshes;
};

TEST_F(RefreshControlTest, StartsOnlyForAPullOfSixtyPointsPastTheTop)
{
    const QList<Gesture> gestures{
        {"one notch at the top is an overshoot", 0, {{Step::notchUp, 0}}, 0},
        {"two notches at the top pull 60 points", 0, {{Step::notchUp, 0}, {Step::notchUp, 0}}, 1},
        {"a third notch while refreshing starts nothing more", 0,
         {{Step::notchUp, 0}, {Step::notchUp, 0}, {Step::notchUp, 0}}, 1},
        {"a short pause keeps the pull", 0, {{Step::notchUp, 0}, {Step::wait, 0.4}, {Step::notchUp, 0}}, 1},
        {"a pause of over half a second drops it", 0,
         {{Step::notchUp, 0}, {Step::wait, 0.6}, {Step::notchUp, 0}}, 0},
        {"turning back drops it", 0, {{Step::notchUp, 0}, {Step::notchDown, 0}, {Step::notchUp, 0}}, 0},
        {"scrolling that brings the content to the top does not count", 2,
         {{Step::notchUp, 0}, {Step::notchUp, 0}}, 0},
        {"from below the top, two more notches once there", 2,
         {{Step::notchUp, 0}, {Step::notchUp, 0}, {Step::notchUp, 0}}, 1},
        {"sideways scrolling never pulls", 0, {{Step::notchSideways, 0}, {Step::notchSideways, 0}}, 0},
        {"a trackpad drag of 60 points", 0,
         {{Step::padBegin, 0}, {Step::pad, 25}, {Step::pad, 25}, {Step::pad, 10}}, 1},
        {"a trackpad drag of 59 points, lifted, then 10 more", 0,
         {{Step::padBegin, 0}, {Step::pad, 25}, {Step::pad, 25}, {Step::pad, 9}, {Step::padEnd, 0},
          {Step::padBegin, 0}, {Step::pad, 10}}, 0},
        {"the momentum of a flick never pulls", 0, {{Step::momentum, 80}, {Step::momentum, 80}}, 0},
    };
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        control->endRefreshing();
        refreshes = 0;
        clock().advance(1);
        view->verticalScrollBar()->setValue(gesture.startOffset);
        for (const auto& [step, amount] : gesture.steps) {
            switch (step) {
            case Step::notchUp: scroll(QPoint(0, 120)); break;
            case Step::notchDown: scroll(QPoint(0, -120)); break;
            case Step::notchSideways: scroll(QPoint(120, 0)); break;
            case Step::pad: scroll(QPoint(0, int(amount) * 8), QPoint(0, int(amount)), Qt::ScrollUpdate); break;
            case Step::padBegin: scroll({}, {}, Qt::ScrollBegin); break;
            case Step::padEnd: scroll({}, {}, Qt::ScrollEnd); break;
            case Step::momentum:
                scroll(QPoint(0, int(amount) * 8), QPoint(0, int(amount)), Qt::ScrollMomentum);
                break;
            case Step::wait: clock().advance(amount); break;
            }
        }
        EXPECT_EQ(refreshes, gesture.expectedRefreshes);
        EXPECT_EQ(control->isRefreshing(), gesture.expectedRefreshes > 0);
    }
}

TEST_F(RefreshControlTest, PullingTakesTheWheelAndScrollingDownIsLeftToTheView)
{
    EXPECT_TRUE(scroll(QPoint(0, 120)));
    EXPECT_DOUBLE_EQ(control->pullDistance(), 30);
    // Scrolling down is the view's: it drops the pull and moves the content.
    scroll(QPoint(0, -120));
    EXPECT_DOUBLE_EQ(control->pullDistance(), 0);
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
}

TEST_F(RefreshControlTest, ASpinnerRowSitsAboveTheContentUntilTheRefreshEnds)
{
    const QRect before = view->viewport()->geometry();
    EXPECT_TRUE(control->isHidden());

    scroll(QPoint(0, 120));
    scroll(QPoint(0, 120));
    ASSERT_EQ(refreshes, 1);
    EXPECT_TRUE(control->isVisibleTo(&window));
    EXPECT_TRUE(control->spinner()->isAnimating());
    // The content moves down by the row; the row fills the gap above it.
    const QRect during = view->viewport()->geometry();
    EXPECT_EQ(during.top(), before.top() + RefreshControl::rowHeight);
    EXPECT_EQ(during.bottom(), before.bottom());
    EXPECT_EQ(control->geometry(), QRect(during.left(), before.top(), during.width(), RefreshControl::rowHeight));
    // The spinner is centred in the row.
    EXPECT_EQ(control->spinner()->geometry().center().x(), control->rect().center().x());

    // The row follows the view when it is resized.
    view->resize(250, 300);
    EXPECT_EQ(control->width(), view->viewport()->width());

    control->endRefreshing();
    EXPECT_FALSE(control->isRefreshing());
    EXPECT_TRUE(control->isHidden());
    EXPECT_FALSE(control->spinner()->isAnimating());
    EXPECT_EQ(view->viewport()->geometry().top(), before.top());
    control->endRefreshing();
    EXPECT_EQ(view->viewport()->geometry().top(), before.top());

    // Started by its owner: the same row, no valueChanged.
    control->beginRefreshing();
    EXPECT_TRUE(control->isVisibleTo(&window));
    EXPECT_EQ(view->viewport()->geometry().top(), before.top() + RefreshControl::rowHeight);
    scroll(QPoint(0, 120));
    scroll(QPoint(0, 120));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(RefreshControlTest, F5StartsARefreshOnlyWhileTheViewHasTheFocus)
{
    // A window shortcut on F5 shows that the key is live in the window.
    int shortcutRuns = 0;
    auto* action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::Key_F5));
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++shortcutRuns; });
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    other->setFocus();
    QTest::keyClick(other, Qt::Key_F5);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(shortcutRuns, 1);

    view->setFocus();
    QTest::keyClick(view, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(refreshes, 0);
    QTest::keyClick(view, Qt::Key_F5);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(control->isRefreshing());
    EXPECT_EQ(shortcutRuns, 1);
    // Pressed again while refreshing: nothing.
    QTest::keyClick(view, Qt::Key_F5);
    EXPECT_EQ(refreshes, 1);
    control->endRefreshing();
    QTest::keyClick(view->viewport(), Qt::Key_F5);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(RefreshControlTest, DetachingGivesTheViewItsRoomBackAndStopsListening)
{
    const int top = view->viewport()->geometry().top();
    control->beginRefreshing();
    control->setScrollArea(nullptr);
    EXPECT_EQ(view->viewport()->geometry().top(), top);
    EXPECT_EQ(control->parentWidget(), nullptr);
    control->endRefreshing();
    scroll(QPoint(0, 120));
    scroll(QPoint(0, 120));
    EXPECT_EQ(refreshes, 0);
    delete control;
}

} // namespace
