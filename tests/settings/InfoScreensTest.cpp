// The info, demo-video, tutorial and help screens over the real presenter:
// what each button opens and how (sheet size, animation), the rating asked
// for on every press, the cross-promotion link (web links only), Escape, the
// two demo videos looping each on its own end, the page re-centred on resize,
// and the tutorial's video, texts and buttons.
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/settings/Settings.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ReviewRequest.h"
#include "common/VersionTracker.h"
#include "settings/AdManager.h"
#include "settings/InfoViewController.h"
#include "settings/PDLHelpViewController.h"
#include "settings/TutorialViewController.h"
#include "settings/VideoViewController.h"
#include "settings/onboarding/OnboardImageView.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using platform::ui::PresentationRecorder;
using platform::ui::PresentationStyle;
using platform::ui::Presenter;

namespace {

// Where the message handler stores its lines. It is a global because Qt takes a plain function
// pointer, and it is set only while a test of this fixture runs.
QStringList* capturedLines = nullptr;

// Stores the text without forwarding it to the handler that was installed before.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (capturedLines)
        capturedLines->append(message);
}

// Owns the window that the screens are presented over, and records presentations and messages. The
// window is declared first among the members and is therefore destroyed after the recorder and the
// lists.
class InfoScreensTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // The media backend the program itself chooses at start-up.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        // Set before the handler is installed, so that the first message already has a list to go
        // to.
        capturedLines = &lines;
        previousHandler = qInstallMessageHandler(captureMessage);
        window.resize(1300, 1000);
        window.show();
    }
    void TearDown() override
    {
        // Capturing ends before the screens are taken down, so Qt messages from that clean-up do
        // not go into the list.
        qInstallMessageHandler(previousHandler);
        capturedLines = nullptr;
        Presenter::dismiss(&window, false);
        clock().runAll();
        // Objects released with deleteLater() die only when their DeferredDelete event is
        // delivered. No event loop does that here, so it is forced while the window still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Presents a screen over the window, waits until it is up and returns it with its own type.
    // The record of this presentation is dropped, so a test that later finds one presentation
    // knows that it came from a button. Dismissals are not cleared; a test that counts them over
    // several rounds does that itself.
    template <class Screen>
    Screen* present(Screen* screen)
    {
        platform::ui::PresentationOptions options;
        options.preferredContentSize = QSize(700, 890);
        Presenter::present(screen, &window, options);
        clock().runAll();
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_TRUE(Presenter::isPresented(screen));
        recorder.presentations.clear();
        return screen;
    }
    // Finishes what a click started: first the clock's queued work, then the deletions it asked
    // for. Only after the second step does a QPointer to a dismissed screen read null.
    void settle()
    {
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget window;
    PresentationRecorder recorder{true};
    QStringList lines;
    QtMessageHandler previousHandler = nullptr;
    // The program's own lines are captured too.
    testing_support::ProgramLogLines programLogLines;
};

TEST_F(InfoScreensTest, InfoButtonsOpenTheirSheets)
{
    // The button is named by its object name, which findChild() looks up, and the opened screen by
    // its class name.
    struct Row {
        const char* button;
        const char* opened;
        bool animated;
    };
    // The settings are the one sheet of the three that opens without animation.
    const Row rows[] = {{"gettingStartedButton", "VideoViewController", true},
                        {"helpButton", "PDLHelpViewController", true},
                        {"settingsButton", "SettingsViewController", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        QPointer<InfoViewController> info = present(new InfoViewController);
        EXPECT_EQ(info->gettingStartedButton->text(), "GETTING STARTED");
        QTest::mouseClick(info->findChild<QPushButton*>(row.button), Qt::LeftButton);
        settle();
        // Exactly one, because present() removed the record of the info screen itself.
        ASSERT_EQ(recorder.presentations.size(), 1);
        // A reference into the recorder's list, so it has to be read before the next present()
        // clears that list.
        const platform::ui::PresentationRecord& opened = recorder.presentations[0];
        EXPECT_EQ(opened.className, row.opened);
        EXPECT_EQ(opened.style, PresentationStyle::formSheet);
        EXPECT_EQ(opened.preferredContentSize, QSize(700, 890));
        EXPECT_EQ(opened.animated, row.animated);
        EXPECT_EQ(opened.presenter, info.data());
        // Dismissing from the window takes down the opened sheet together with the info screen, so
        // the next row starts from the bare window.
        Presenter::dismiss(&window, false);
        settle();
    }
}

TEST_F(InfoScreensTest, RateAsksThePlatformOnEveryPressWithoutTheSchedule)
{
    platform::ui::ReviewRequestRecorder reviews;
    InfoViewController* info = present(new InfoViewController);
    // Three presses have to give three requests; a limit on how often the rating is asked for
    // would make the count smaller.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(info->rateButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(reviews.requests.size(), 3);
    // The stored date must still be missing, which shows that the button leaves the schedule's
    // record alone.
    EXPECT_FALSE(services().defaults().isPresent(QStringLiteral("adDisplayDate")));
}

TEST_F(InfoScreensTest, TheCrossPromotionButtonOpensOnlyAWebLink)
{
    struct Row {
        const char* setting;
        bool shown;
    };
    // An empty setting, a script and a local file keep the button hidden; https and http both show
    // it.
    const Row rows[] = {{"", false},
                        {"javascript:alert(1)", false},
                        {"file:///etc/passwd", false},
                        {"https://example.test/more-apps", true},
                        {"http://example.test/more", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting);
        // Written before the screen is made, because the button's visibility is checked as soon as
        // the screen is up.
        services().settings().set(QString::fromLatin1(InfoViewController::crossPromotionSetting),
                                  QString::fromLatin1(row.setting));
        // A new recorder for each row, so a link opened by an earlier row cannot count for this
        // one.
        platform::ui::LinkRecorder links;
        InfoViewController* info = present(new InfoViewController);
        // isHidden() tells whether the button itself was hidden, whatever the state of the widgets
        // above it.
        EXPECT_EQ(!info->adButton->isHidden(), row.shown);
        // Pressed anyway (a stale screen): only a web link goes out.
        info->onAd();
        if (row.shown) {
            EXPECT_EQ(links.opened, QList<QUrl>{QUrl(QString::fromLatin1(row.setting))});
        } else {
            EXPECT_TRUE(links.opened.isEmpty());
        }
        Presenter::dismiss(&window, false);
        settle();
    }
}

// With an ad that may be shown, the cross-promotion button opens the ad
// screen over the info screen, full screen, instead of the link.
TEST_F(InfoScreensTest, TheCrossPromotionButtonOpensTheAdScreenWhenAnAdMayShow)
{
    // Eight counted uses lie above the minimum of 5 set below, so the use count does not hold the
    // ad back.
    for (int use = 0; use < 8; ++use)
        VersionTracker::shared().ratingPrompt().countUse();
    // Reset before the reference is taken, so that the reference belongs to the new manager and
    // nothing from an earlier test remains in it.
    AdManager::resetShared();
    AdManager& ads = AdManager::sharedAdManager();
    ads.image = QImage(4, 4, QImage::Format_RGB32);
    ads.image.fill(Qt::red);
    ads.active = true;
    ads.minUseCount = 5;
    // Checked before the screen is made: if the ad were not due, the button would take the link
    // path and the checks below would say nothing about the ad screen.
    ASSERT_TRUE(ads.shouldDisplayAd());

    platform::ui::LinkRecorder links;
    QPointer<InfoViewController> info = present(new InfoViewController);
    EXPECT_FALSE(info->adButton->isHidden()) << "an ad to show is something to promote";
    QTest::mouseClick(info->adButton, Qt::LeftButton);
    settle();
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations[0].className, "AdViewController");
    EXPECT_EQ(recorder.presentations[0].style, PresentationStyle::fullScreen);
    EXPECT_EQ(recorder.presentations[0].presenter, info.data());
    // The ad replaces the link; the press must not do both.
    EXPECT_TRUE(links.opened.isEmpty());
    Presenter::dismiss(&window, false);
    settle();
    // The manager is shared by the whole process, so the ad forced here would otherwise show up in
    // later tests.
    AdManager::resetShared();
}

TEST_F(InfoScreensTest, EscapeAndCloseDismissWithAnimation)
{
    struct Row {
        const char* name;
        // A factory rather than a finished screen, because each row needs a new one and a
        // dismissed screen is destroyed.
        std::function<QWidget*()> make;
        bool byEscape;
    };
    const Row rows[] = {
        {"info close", [] { return new InfoViewController; }, false},
        {"info escape", [] { return new InfoViewController; }, true},
        {"demo videos close", [] { return new VideoViewController; }, false},
        {"demo videos escape", [] { return new VideoViewController; }, true},
        {"help close", [] { return new PDLHelpViewController; }, false},
        {"tutorial close", [] { return new TutorialViewController; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // present() clears only the presentations, so the dismissals of the row before have to be
        // removed here.
        recorder.dismissals.clear();
        QPointer<QWidget> screen = present(row.make());
        if (row.byEscape) {
            QTest::keyClick(screen, Qt::Key_Escape);
        } else {
            // The row gives a plain QWidget, so the button is found by its object name and not
            // through a member.
            QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
        }
        settle();
        ASSERT_EQ(recorder.dismissals.size(), 1);
        EXPECT_TRUE(recorder.dismissals[0].animated);
        // The screen is deleted and not merely hidden. The QPointer shows this because settle()
        // has delivered the deferred deletion.
        EXPECT_TRUE(screen.isNull());
    }
}

TEST_F(InfoScreensTest, DemoVideosLoopEachOnItsOwnEnd)
{
    QPointer<VideoViewController> videos = present(new VideoViewController);
    ASSERT_NE(videos->playerLayer1, nullptr) << "the shadow demonstration is a resource";
    ASSERT_NE(videos->playerLayer2, nullptr) << "the masking demonstration is a resource";
    EXPECT_TRUE(videos->playerLayer1->source().toLocalFile().endsWith("Vantons_shadowDemo.mp4"));
    EXPECT_TRUE(videos->playerLayer2->source().toLocalFile().endsWith("Vantons_maskDemo.mp4"));
    // The screen's player is the one inside its view, not a second player for the same clip.
    EXPECT_EQ(videos->player1, videos->playerLayer1->player());
    EXPECT_EQ(videos->playerLayer1->parentWidget(), videos->videoView1);
    EXPECT_EQ(videos->playerLayer1->size(), videos->videoView1->size());

    // A spy counts from its creation and is never reset here, so the numbers below are running
    // totals.
    QSignalSpy first(videos->playerLayer1, &platform::ui::LoopingPlayerView::restarted);
    QSignalSpy second(videos->playerLayer2, &platform::ui::LoopingPlayerView::restarted);
    // The end of the clip is reported by hand, so the test need not wait for playback. The
    // argument names the clip that ended, and a view restarts only for its own source.
    videos->playerLayer1->itemDidReachEnd(videos->playerLayer1->source());
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(second.count(), 0);
    videos->playerLayer2->itemDidReachEnd(videos->playerLayer2->source());
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(second.count(), 1);
    // Some other player's clip ending restarts neither.
    for (auto* view : {videos->playerLayer1, videos->playerLayer2})
        view->itemDidReachEnd(QUrl::fromLocalFile(QStringLiteral("/elsewhere/other.mp4")));
    // Still 1 and 1: a foreign clip adds nothing to either total.
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(second.count(), 1);
}

// The demo videos lie in a scroll area. Drawn by native child windows there,
// they would turn every widget up their parent chain native, and with them
// the info screen beside the page: the info screen, made native after the
// page, then lay over it, took its wheel and its close button's click.
TEST_F(InfoScreensTest, TheDemoPageOverTheInfoScreenMakesNoNativeWindowsAndClosesBackToIt)
{
    QPointer<InfoViewController> info = present(new InfoViewController);
    QTest::mouseClick(info->gettingStartedButton, Qt::LeftButton);
    settle();
    ASSERT_EQ(recorder.presentations.size(), 1);
    // The button created this screen, so the recorder is the way to reach it. The cast gives null
    // if another kind of screen was opened, and the next line then stops the test.
    QPointer<VideoViewController> videos = qobject_cast<VideoViewController*>(recorder.presentations[0].screen.data());
    ASSERT_TRUE(videos);
    ASSERT_TRUE(videos->isVisible());
    ASSERT_NE(videos->playerLayer1, nullptr);
    EXPECT_EQ(videos->player1->playbackState(), QMediaPlayer::PlayingState);
    // Collects the class and object name of each native widget found, so that a failure says which
    // ones they are.
    QStringList native;
    // Looks at the window's descendants and not at the window itself, which is a top-level window
    // and has a native handle anyway. internalWinId() only reads the handle, whereas winId() would
    // create one and so cause the very state being tested for.
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (widget->testAttribute(Qt::WA_NativeWindow) || widget->internalWinId())
            native << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
    EXPECT_TRUE(native.isEmpty()) << native.join(QStringLiteral(", ")).toStdString();

    // The page scrolls.
    QScrollBar* bar = videos->scrollView->verticalScrollBar();
    // The page has to be taller than the viewport, or the wheel event below could not move
    // anything.
    ASSERT_GT(bar->maximum(), 0);
    // Wheel angles are in eighths of a degree: -240 is 30 degrees, or two ordinary notches of 120,
    // and the negative sign scrolls down. The pixel delta is left empty, as with a plain mouse
    // wheel.
    QWheelEvent wheel(QPointF(50, 50), videos->scrollView->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Goes to the viewport, because that is the widget under the pointer in a scroll area.
    QCoreApplication::sendEvent(videos->scrollView->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);

    QTest::mouseClick(videos->closeButton, Qt::LeftButton);
    settle();
    EXPECT_TRUE(videos.isNull());
    ASSERT_TRUE(info);
    EXPECT_TRUE(Presenter::isPresented(info)) << "closing the demo videos keeps the info screen";
    EXPECT_EQ(Presenter::topmostPresented(&window), info.data());
}

TEST_F(InfoScreensTest, TheDemoPageIsTallAndCentredAtEveryWidth)
{
    // Made as a direct child of the window and not presented, so that the test can set its size.
    // The window deletes it.
    auto* videos = new VideoViewController(&window);
    // First wider, then narrower than the start, so a page that only grows or is centred only once
    // would fail.
    for (int width : {700, 1000, 620}) {
        SCOPED_TRACE(width);
        videos->resize(width, 890);
        videos->show();
        // Layout requests are posted events; they have to be delivered before the geometry below
        // is up to date.
        QCoreApplication::sendPostedEvents();
        // Measured on the viewport, since a visible scroll bar can make it narrower than the
        // screen.
        const int pageWidth = videos->scrollView->viewport()->width();
        EXPECT_EQ(videos->scrollView->widget()->height(), VideoViewController::pageHeight);
        EXPECT_EQ(videos->scrollView->widget()->width(), pageWidth);
        // The cast gives the list one element type, which the braces need. QRect::center() rounds
        // down: a view across a 700-pixel page runs from 0 to 699 and has its centre at 349, while
        // half the width is 350, hence the tolerance of 1.
        for (QWidget* view : {static_cast<QWidget*>(videos->imageView1), videos->videoView1, videos->videoView2})
            EXPECT_NEAR(view->geometry().center().x(), pageWidth / 2, 1) << view->objectName().toStdString();
        EXPECT_LT(videos->videoView1->geometry().bottom(), videos->videoView2->geometry().top());
    }
    EXPECT_FALSE(videos->imageView1->image().isNull());
}

TEST_F(InfoScreensTest, TheTutorialPlaysItsOwnVideoOnEveryAppearance)
{
    QPointer<TutorialViewController> tutorial = present(new TutorialViewController);
    ASSERT_NE(tutorial->playerLayer1, nullptr) << "the tutorial video is a resource";
    EXPECT_TRUE(tutorial->playerLayer1->source().toLocalFile().endsWith("iphone_tutorial5_final.mp4"));
    // The log line stands for one set-up of the video. count() compares whole lines, so a longer
    // message with the same words would not be counted.
    EXPECT_EQ(lines.count("tutorial initVideos"), 1);
    tutorial->hide();
    tutorial->show();
    EXPECT_EQ(lines.count("tutorial initVideos"), 2);
    // Showing the screen again must not leave a second player view beside the first.
    EXPECT_EQ(tutorial->findChildren<platform::ui::LoopingPlayerView*>().size(), 1);

    // The view is read from the member again, not kept from before the hide, since the second
    // appearance ran the set-up again. A foreign clip must leave the count at 0.
    tutorial->playerLayer1->itemDidReachEnd(QUrl::fromLocalFile(QStringLiteral("/elsewhere/other.mp4")));
    EXPECT_EQ(lines.count("tutorial tutorialDidReachEnd1"), 0);
    tutorial->playerLayer1->itemDidReachEnd(tutorial->playerLayer1->source());
    EXPECT_EQ(lines.count("tutorial tutorialDidReachEnd1"), 1);

    recorder.dismissals.clear();
    QTest::mouseClick(tutorial->continueButton, Qt::LeftButton);
    settle();
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_TRUE(recorder.dismissals[0].animated);
    EXPECT_TRUE(tutorial.isNull());
    // Logged when the screen is destroyed, which settle() has brought about while the capture is
    // still running.
    EXPECT_TRUE(lines.contains("tutorial deinit"));
}

} // namespace
