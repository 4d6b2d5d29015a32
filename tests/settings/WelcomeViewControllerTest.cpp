// The welcome screen leaves the same way by either button: presented as a
// sheet it is dismissed through the presenter and `onDone` runs after that;
// as the window's root `onDone` runs at once and replaces it.
#include "settings/WelcomeViewController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/VideoSurface.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

using platform::ui::Presenter;

namespace {

class WelcomeTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        window.resize(1000, 960);
        window.show();
    }
    void TearDown() override
    {
        Presenter::dismiss(&window, false);
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget window;
    platform::ui::PresentationRecorder recorder{true};
};

TEST_F(WelcomeTest, FromASheetEitherButtonDismissesThenRunsOnDone)
{
    for (const char* button : {"closeButton", "continueButton"}) {
        for (bool withDone : {true, false}) {
            SCOPED_TRACE(std::string(button) + (withDone ? " with onDone" : " without onDone"));
            recorder.dismissals.clear();
            QPointer<WelcomeViewController> welcome = new WelcomeViewController;
            int done = 0;
            int dismissalsSeenByDone = -1;
            if (withDone) {
                welcome->onDone = [&] {
                    ++done;
                    dismissalsSeenByDone = int(recorder.dismissals.size());
                };
            }
            platform::ui::PresentationOptions options;
            options.preferredContentSize = QSize(700, 890);
            Presenter::present(welcome, &window, options);
            clock().runAll();
            ASSERT_TRUE(Presenter::isPresented(welcome));
            ASSERT_TRUE(welcome->isVisible());

            QTest::mouseClick(welcome->findChild<QPushButton*>(button), Qt::LeftButton);
            clock().runAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            ASSERT_EQ(recorder.dismissals.size(), 1);
            EXPECT_EQ(recorder.dismissals[0].className, "WelcomeViewController");
            EXPECT_TRUE(recorder.dismissals[0].animated);
            EXPECT_EQ(Presenter::topmostPresented(&window), nullptr);
            EXPECT_TRUE(welcome.isNull());
            EXPECT_EQ(done, withDone ? 1 : 0);
            if (withDone) {
                EXPECT_EQ(dismissalsSeenByDone, 1);  // the dismissal came first
            }
        }
    }
}

TEST_F(WelcomeTest, AsRootEitherButtonRunsOnDoneAtOnce)
{
    for (const char* button : {"closeButton", "continueButton"}) {
        SCOPED_TRACE(button);
        auto* welcome = new WelcomeViewController(&window);
        welcome->setGeometry(window.rect());
        welcome->show();
        int done = 0;
        // The owner replaces the root, as the scene delegate does.
        welcome->onDone = [&] {
            ++done;
            welcome->deleteLater();
        };
        QPointer<WelcomeViewController> watched = welcome;
        QTest::mouseClick(welcome->findChild<QPushButton*>(button), Qt::LeftButton);
        EXPECT_EQ(done, 1);
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(recorder.dismissals.isEmpty());
        EXPECT_TRUE(watched.isNull());
        EXPECT_TRUE(window.isVisible());
    }
}

TEST(WelcomeLoopBackOff, TheWaitBeforeARestartDoublesUpToHalfAMinute)
{
    const struct {
        int ends;
        double delay;
    } rows[] = {{0, 0.0}, {1, 0.0}, {2, 0.5}, {3, 1.0}, {4, 2.0}, {7, 16.0}, {8, 30.0}, {40, 30.0}};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(platform::ui::LoopingPlayerView::restartDelay(row.ends), row.delay) << row.ends;
}

// The welcome clip on a machine where it shows no frame: each start ends at
// once. The screen restarts it with a growing wait instead of many times a
// second, at once again after a frame, not at all while the screen is off
// screen, and never after the screen is done.
TEST_F(WelcomeTest, AClipThatShowsNoFrameRestartsWithBackOffAndStopsWhenTheScreenGoes)
{
    auto* welcome = new WelcomeViewController(&window);
    welcome->setGeometry(window.rect());
    welcome->show();
    QCoreApplication::processEvents(); // the layout shows the player view
    ASSERT_TRUE(welcome->playerView1) << "the welcome video is a resource";
    platform::ui::LoopingPlayerView* loop = welcome->playerView1;
    ASSERT_TRUE(loop->isVisible());
    const QUrl clip = loop->source();
    QSignalSpy restarts(loop, &platform::ui::LoopingPlayerView::restarted);

    // Ten seconds in which every start ends at once without a frame.
    auto endEveryStart = [&](double seconds) {
        const double until = platform::Dispatch::now() + seconds;
        int seen = int(restarts.count());
        loop->itemDidReachEnd(clip);
        for (int ends = 1; ends < 500;) {
            if (restarts.count() > seen) {
                seen = int(restarts.count());
                loop->itemDidReachEnd(clip);
                ++ends;
                continue;
            }
            const double next = clock().nextDueTime();
            if (next < 0 || next > until)
                break;
            clock().advance(next - platform::Dispatch::now());
        }
    };
    endEveryStart(10.0);
    // At once, then after 0.5, 1, 2 and 4 s.
    EXPECT_EQ(restarts.count(), 5);
    EXPECT_EQ(loop->endsWithoutFrames(), 6);

    // A frame shows: the next end restarts at once and the count starts over.
    clock().runAll();
    const int before = int(restarts.count());
    loop->videoWidget()->videoSink()->setVideoFrame(
        QVideoFrame(QVideoFrameFormat(QSize(4, 4), QVideoFrameFormat::Format_ARGB8888)));
    loop->itemDidReachEnd(clip);
    EXPECT_EQ(restarts.count(), before + 1);
    EXPECT_EQ(loop->endsWithoutFrames(), 0);

    // Off screen nothing restarts; back on screen the clip plays again.
    welcome->hide();
    EXPECT_NE(welcome->player1->playbackState(), QMediaPlayer::PlayingState);
    loop->itemDidReachEnd(clip);
    clock().runAll();
    EXPECT_EQ(restarts.count(), before + 1);
    welcome->show();
    EXPECT_EQ(welcome->player1->playbackState(), QMediaPlayer::PlayingState);

    // Done (the owner keeps the screen, behind what replaces it): a late end
    // of the clip restarts nothing.
    welcome->onDone = [] {};
    QTest::mouseClick(welcome->continueButton, Qt::LeftButton);
    const int afterDone = int(restarts.count());
    loop->itemDidReachEnd(clip);
    clock().runAll();
    EXPECT_EQ(restarts.count(), afterDone);
    EXPECT_NE(welcome->player1->playbackState(), QMediaPlayer::PlayingState);
    delete welcome;
}

} // namespace
