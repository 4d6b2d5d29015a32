// The generated-video viewer, presented as an owner presents it: it plays its
// video in a loop (one player, however often it appears), shows the saved
// line for four seconds on each appearance, exports through the export picker
// with a HUD that turns into the saved status or goes on a cancel, shares the
// file, closes, and does nothing for its four inert buttons.
#include "ai/screens/KestruneVideoView.h"

#include "PickerFixture.h"
#include "app/KestruneManager.h"
#include "common/MenuState.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "platform/ui/ShareSheet.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Gives each test a fresh manager, a file picker that answers from a queue, a recorder of
// presentations and a short real video on disk.
class KestruneVideoViewTest : public picker_test::PickerTest {
protected:
    void SetUp() override
    {
        // The media backend the program chooses at start-up.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        // The base set-up comes before the rest because folder() and writeVideo() below need its
        // services.
        PickerTest::SetUp();
        KestruneManager::resetShared();
        files = std::make_shared<platform::ui::ScriptedFilePicker>();
        // From here on, export requests reach the scripted picker, where tests queue an answer
        // first and inspect the requests afterwards.
        platform::ui::FilePicker::setOverride(files);
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        video = writeVideo(folder(QStringLiteral("videos")) + QStringLiteral("/clip.mp4"), QSize(64, 48), 3);
    }
    // The order matters: the base class destroys the host and drains the clock while the scripted
    // file picker is still installed, so late export work meets it. Only then are the override and
    // the shared manager reset.
    void TearDown() override
    {
        recorder.reset();
        PickerTest::TearDown();
        platform::ui::FilePicker::setOverride(nullptr);
        KestruneManager::resetShared();
    }

    // The URL has to be set before presenting, because the player is created and started when the
    // viewer appears. Pass false to get a viewer without a video.
    KestruneVideoView* presentViewer(bool withVideo = true)
    {
        auto* viewer = new KestruneVideoView;
        if (withVideo)
            viewer->videoURL = QUrl::fromLocalFile(video);
        present(viewer);
        return viewer;
    }

    std::shared_ptr<platform::ui::ScriptedFilePicker> files;
    std::unique_ptr<platform::ui::PresentationRecorder> recorder;
    QString video;
};

TEST_F(KestruneVideoViewTest, ItPlaysAtOnceLoopsTheCurrentVideoAndShowsTheSavedLineForFourSeconds)
{
    // Presenting is enough to start playback: the checks up to the first advance pass without the
    // clock having moved.
    QPointer<KestruneVideoView> viewer = presentViewer();
    ASSERT_TRUE(viewer->player1);
    EXPECT_EQ(viewer->player1->source(), QUrl::fromLocalFile(video));
    EXPECT_EQ(viewer->player1->player()->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_TRUE(viewer->statusLabel->isVisible());
    EXPECT_EQ(viewer->statusLabel->text(), QStringLiteral("Video Saved to Library"));
    // The two steps bracket the limit: at 3.9 s the line is still there, and at 3.9 + 0.2 = 4.1 s
    // it is gone.
    clock().advance(3.9);
    EXPECT_TRUE(viewer->statusLabel->isVisible());
    clock().advance(0.2);
    EXPECT_FALSE(viewer->statusLabel->isVisible());

    // Only the end of the current video starts it again.
    QSignalSpy restarted(viewer->player1, &platform::ui::LoopingPlayerView::restarted);
    // This file is never written. The URL is only compared with the current video's, so the end of
    // another item must not restart this one.
    viewer->player1->itemDidReachEnd(QUrl::fromLocalFile(folder(QStringLiteral("other")) + QStringLiteral("/a.mp4")));
    EXPECT_EQ(restarted.size(), 0);
    // Pausing first makes the later check meaningful: without it the player would be in the
    // playing state even if the restart did nothing.
    viewer->player1->player()->pause();
    viewer->player1->itemDidReachEnd(QUrl::fromLocalFile(video));
    EXPECT_EQ(restarted.size(), 1);
    EXPECT_EQ(viewer->player1->player()->playbackState(), QMediaPlayer::PlayingState);

    // A second appearance plays the same player and shows the line again.
    platform::ui::LoopingPlayerView* first = viewer->player1;
    // Hiding and showing stands for a second appearance; the viewer stays presented in between.
    viewer->hide();
    viewer->show();
    EXPECT_EQ(viewer->player1, first);
    // Counting the children would also reveal a second player that was created but not stored in
    // player1.
    EXPECT_EQ(viewer->findChildren<platform::ui::LoopingPlayerView*>().size(), 1);
    EXPECT_TRUE(viewer->statusLabel->isVisible());
    // The first countdown ran out before the viewer was hidden, so the line going again shows that
    // the second appearance started its own.
    clock().advance(4.1);
    EXPECT_FALSE(viewer->statusLabel->isVisible());
}

TEST_F(KestruneVideoViewTest, ExportThenPickTurnsTheHudIntoTheSavedStatusAndHidesIt)
{
    const QString destination = folder(QStringLiteral("out")) + QStringLiteral("/mine.mp4");
    // The answer is queued before the click, so it is ready when the export asks for a
    // destination.
    files->enqueueAnswer(destination);
    QPointer<KestruneVideoView> viewer = presentViewer();
    QTest::mouseClick(viewer->saveButton, Qt::LeftButton);
    // The menu state changes in the click itself, before any queued work has run.
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::popupMode);
    // The export takes two turns of the clock. After this one the HUD is up and the request has
    // been made; the next one brings the answer and changes the HUD.
    clock().runPending();
    ASSERT_TRUE(viewer->hud2);
    ASSERT_EQ(files->requests().size(), 1);
    EXPECT_EQ(files->requests()[0].sourcePath, video);
    clock().runPending();
    ASSERT_TRUE(viewer->hud2);
    EXPECT_EQ(viewer->hud2->label->text(), QStringLiteral("Video Saved"));
    EXPECT_EQ(viewer->hud2->mode(), HudMode::customView);
    EXPECT_TRUE(viewer->hud2->isVisible());
    // The saved status must last at least 1.4 s. After another 0.2 s the clock runs until it is
    // empty, so the end of the HUD is checked, but not its exact moment.
    clock().advance(1.4);
    EXPECT_TRUE(viewer->hud2 && viewer->hud2->isVisible());
    clock().advance(0.2);
    clock().runAll();
    // Either outcome passes: a HUD that has been deleted or one that is merely hidden.
    EXPECT_FALSE(viewer->hud2 && viewer->hud2->isVisible());
}

TEST_F(KestruneVideoViewTest, ExportThenCancelShowsSavingAndHidesItWhenThePickerGoes)
{
    // An answer without a path is how the scripted picker reports a cancel.
    files->enqueueAnswer(std::nullopt);
    QPointer<KestruneVideoView> viewer = presentViewer();
    QTest::mouseClick(viewer->saveButton, Qt::LeftButton);
    clock().runPending();
    ASSERT_TRUE(viewer->hud2);
    // Keeps hold of this very HUD, so the check at the end still concerns it even if the viewer
    // clears or replaces hud2.
    const QPointer<PDLProgressHUD> hud = viewer->hud2;
    EXPECT_EQ(hud->label->text(), QStringLiteral("Saving..."));
    clock().runPending();
    clock().runAll();
    EXPECT_FALSE(hud && hud->isVisible());
    // The cancel ends the export only: the viewer itself has to stay presented.
    EXPECT_TRUE(viewer && platform::ui::Presenter::isPresented(viewer));
}

TEST_F(KestruneVideoViewTest, ShareOffersTheFileCloseDismissesAndTheInertButtonsDoNothing)
{
    QPointer<KestruneVideoView> viewer = presentViewer();
    // The viewer's own presentation may already be recorded, so later checks compare with this
    // count and not with zero.
    const int presented = recorder->presentations.size();
    for (QPushButton* inert : {viewer->againButton, viewer->editButton, viewer->expandButton, viewer->copyButton})
        QTest::mouseClick(inert, Qt::LeftButton);
    clock().runAll();
    EXPECT_EQ(recorder->presentations.size(), presented);
    EXPECT_TRUE(files->requests().isEmpty());
    EXPECT_FALSE(viewer->hud2);
    // A save sets popupMode in its click, so finding editMode here shows that none of the four
    // buttons started one.
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);

    QTest::mouseClick(viewer->shareButton, Qt::LeftButton);
    // An assertion, since last() below needs an entry to exist.
    ASSERT_EQ(recorder->presentations.size(), presented + 1);
    auto* sheet = qobject_cast<platform::ui::ShareSheet*>(recorder->presentations.last().screen);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->item().fileURL, QUrl::fromLocalFile(video));
    EXPECT_EQ(recorder->presentations.last().style, platform::ui::PresentationStyle::popover);
    // The video keeps playing behind the popover; sharing does not pause it.
    EXPECT_EQ(viewer->player1->player()->playbackState(), QMediaPlayer::PlayingState);
    // The sheet goes first, so that the close button is tried with the viewer on top again.
    platform::ui::Presenter::dismiss(sheet, false);
    clock().runAll();

    QTest::mouseClick(viewer->closeButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_FALSE(viewer && platform::ui::Presenter::isPresented(viewer));
}

TEST_F(KestruneVideoViewTest, TheInertButtonsAreHiddenAndTheCloseButtonStaysWhenTheSavedLineGoes)
{
    QPointer<KestruneVideoView> viewer = presentViewer();
    viewer->resize(900, 700);
    // Delivers the posted layout requests, so that the positions read below are those of the new
    // size.
    QCoreApplication::sendPostedEvents();
    for (QPushButton* inert : {viewer->againButton, viewer->editButton, viewer->expandButton, viewer->copyButton})
        EXPECT_FALSE(inert->isVisible()) << inert->text().toStdString() << " shows but does nothing";
    EXPECT_TRUE(viewer->saveButton->isVisible());
    EXPECT_TRUE(viewer->shareButton->isVisible());
    ASSERT_TRUE(viewer->statusLabel->isVisible());
    const QRect before = viewer->closeButton->geometry();
    clock().advance(4.1);
    // Hiding the line only posts a new layout. Without this call the old geometry would still be
    // in place and the comparison would pass even if the button were about to move.
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(viewer->statusLabel->isVisible());
    EXPECT_EQ(viewer->closeButton->geometry(), before) << "the close button moved when the saved line went";
}

// An unset URL is a valid state: the viewer opens, creates no player and ignores the two buttons
// that need a file.
TEST_F(KestruneVideoViewTest, WithoutAVideoNothingPlaysAndSaveAndShareDoNothing)
{
    QPointer<KestruneVideoView> viewer = presentViewer(false);
    EXPECT_FALSE(viewer->player1);
    // The saved line depends on the appearance, not on there being a video.
    EXPECT_TRUE(viewer->statusLabel->isVisible());
    const int presented = recorder->presentations.size();
    QTest::mouseClick(viewer->saveButton, Qt::LeftButton);
    QTest::mouseClick(viewer->shareButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_TRUE(files->requests().isEmpty());
    EXPECT_FALSE(viewer->hud2);
    EXPECT_EQ(recorder->presentations.size(), presented);
    // Running the clock to its end also passes the line's four seconds, so it hides as usual.
    EXPECT_FALSE(viewer->statusLabel->isVisible());
}

} // namespace
