// The sound screen offscreen with the virtual clock, presented as its
// openers present it: a create against a scripted callable server on
// 127.0.0.1 from the tap to the played result; the prompt limit; what sends
// nothing; each failure's ending; cancel with a late reply; a result the
// library refuses; a screen closed while its request runs; drops, the
// picker delegate, share and the answers passed on to the owner; and the
// whole road on the fake backend, from the video picker to the player.
#include "ai/screens/KestruneAudio.h"

#include "AudioTestSupport.h"
#include "FakeBackend.h"
#include "ai/PromptScreenFixture.h"
#include "ai/image/KestruneDelegate.h"
#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PhotoPickerResult.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ShareSheet.h"
#include "support/TestEnvironment.h"
#include "widgets/feedback/helpers/BlurLoader.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/VisualEffectView.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QMediaPlayer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace audio_test;
using platform::ui::PresentationStyle;

// Only direct children count, so a loader on a widget nested deeper in the view is not taken for
// the view's own. hasBlur looks the same way.
bool hasLoader(QWidget* view) { return !view->findChildren<BlurLoader*>(Qt::FindDirectChildrenOnly).isEmpty(); }
bool hasBlur(QWidget* view)
{
    return !view->findChildren<feedback_detail::VisualEffectView*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Writes each recorded call as one string, so a test can compare the whole list and catch a wrong
// order, a wrong argument or a repeated call at once. A 4x3 image with the prompt "sea" becomes
// "useImage 4x3 sea".
class RecordingOwner final : public KestruneDelegate {
public:
    void createImage(const QString& prompt) override { calls.append("createImage " + prompt); }
    void useImage(const QImage& image, const QString& prompt) override
    {
        calls.append(QStringLiteral("useImage %1x%2 %3").arg(image.width()).arg(image.height()).arg(prompt));
    }
    // A null entry is legal here and is recorded as "none"; the pointer is tested but not
    // followed.
    void openProject(const std::shared_ptr<PDLEntry>& entry) override
    {
        calls.append(entry ? "openProject entry" : "openProject none");
    }
    void createVideo(const QImage& image) override { calls.append(QStringLiteral("createVideo %1").arg(image.width())); }
    // Answers without recording, so a question about the window size cannot disturb a test that
    // expects the list to be empty.
    QSize toggleWindowSize() override { return QSize(1500, 1200); }
    QStringList calls;
};

class KestruneAudioTest : public prompt_screen_test::PromptScreenTest {
protected:
    // The media backend variable is set before the base builds anything, and only when the
    // environment has no value of its own. The photo library is granted access after its reset, so
    // the permission belongs to the library the test goes on to use; a test of refusal changes it
    // afterwards.
    void SetUp() override
    {
        // The media backend the program chooses at start-up.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        PromptScreenTest::SetUp();
        platform::PhotoLibrary::resetShared();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        QDir().mkpath(folder());
    }

    // The library is reset again on the way out, because the tests compare exact asset counts and
    // a saved video must not carry over into the next one.
    void TearDown() override
    {
        PromptScreenTest::TearDown();
        platform::PhotoLibrary::resetShared();
    }

    QString folder() const { return env.root() + "/picked"; }
    // Downloaded results are expected here under the last part of their address: /out/result0.mp4
    // ends as result0.mp4 in this folder.
    QString temp() { return services().folders().temporary(); }

    // The screen as the explore screen and the image gallery present it.
    KestruneAudio* open() { return openTool<KestruneAudio>(GenerativeTool::audio, QImage(), &owner); }

    // A video file handed over as the video picker's delegate hands it.
    QString giveVideo(KestruneAudio* screen, const QString& name, const QByteArray& bytes)
    {
        const QString path = folder() + "/" + name;
        EXPECT_TRUE(writeFile(path, bytes));
        screen->importVideo(QUrl::fromLocalFile(path));
        // The import finishes in work queued on the clock. Once this has run, callers read the
        // flow's video address and the first frame without waiting any further.
        clock().runPending();
        return path;
    }

    // Callers rely on the cancel button being there as soon as this returns. tapCreate stops
    // earlier and leaves the 0.3 s wait to the test.
    void startCreate(KestruneAudio* screen) { create(screen); }

    // Runs the virtual clock and the event loop, deleting dismissed screens,
    // until `done` holds.
    bool settle(const std::function<bool()>& done)
    {
        // Server replies arrive in real time while the screen's own work waits on the virtual
        // clock, so each round runs the due clock work before it asks `done` again.
        return testing_support::waitUntil([&] {
            clock().runPending();
            // Qt does not carry out deleteLater from a plain processEvents call, so the deletions
            // are delivered by hand. Without this a wait for a QPointer to become null could run
            // out.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return done();
        });
    }

    QList<QJsonObject> sent() const { return sentTo("create_audio"); }

    // No request at all also reads as not running. A wait for the end therefore either follows
    // startCreate directly or is paired with a count of replies or assets, so that it cannot pass
    // before the work has begun.
    static bool requestRunning(KestruneAudio* screen)
    {
        return screen->currentRequest() && screen->currentRequest()->isRunning();
    }

    // The state that every ending of a create must return to, whether success, failure or cancel.
    // Both views are searched because the loader and blur lie on whichever one was showing when
    // the create started.
    static void expectIdle(KestruneAudio* screen)
    {
        EXPECT_TRUE(screen->createButton->isEnabled());
        EXPECT_FALSE(ButtonHelpers::isBusy(screen->createButton));
        EXPECT_FALSE(screen->cancelButton);
        // The cast gives both entries of the braced list the same type, which the range loop needs
        // to deduce its element type.
        for (QWidget* view : {static_cast<QWidget*>(screen->imageView), screen->videoView}) {
            EXPECT_FALSE(hasLoader(view));
            EXPECT_FALSE(hasBlur(view));
        }
    }

    // Expects exactly one sheet, so a test that loops over rows must clear the recorded sheets
    // before each row. The ASSERT leaves only this helper, not the calling test. OK is pressed at
    // the end so that the alert does not stay over the screen.
    void expectErrorAlert()
    {
        ASSERT_EQ(sheets.presented.size(), 1);
        const platform::ui::ActionSheetRecord& alert = sheets.presented.first();
        EXPECT_EQ(alert.title, QString("Error"));
        EXPECT_EQ(alert.message, QString("Unable to process request. Please try again in a minute."));
        EXPECT_EQ(alert.actionTitles, QStringList{"OK"});
        alert.sheet->triggerAction("OK");
        clock().runPending();
    }

    QWidget* presentedNamed(const QString& name) const
    {
        // A record can outlast its screen, so the guarded pointer is tested before the name is
        // read. The first match in order of presentation wins.
        for (const platform::ui::PresentationRecord& r : recorder.presentations)
            if (r.screen && r.screen->objectName() == name)
                return r.screen.data();
        return nullptr;
    }
    // Held by the fixture because screens are given its address; it stays valid until after
    // TearDown.
    RecordingOwner owner;
};

TEST_F(KestruneAudioTest, LoadsAsTheSoundScreen)
{
    KestruneAudio* screen = open();
    EXPECT_EQ(screen->viewTitle->text(), "SOUND FX");
    EXPECT_EQ(screen->textView->toPlainText(), "[Optional] Describe the audio");
    EXPECT_EQ(screen->createButton->text(), "CREATE SOUND FX");
    EXPECT_EQ(screen->shownImage(), platform::Services::current().resources().image("import_video_drop.jpg"));
    // Two null images compare equal, so without this line the comparison above would also pass if
    // the resource were missing.
    EXPECT_FALSE(screen->shownImage().isNull());
    EXPECT_EQ(screen->sliderLabel->text(), "Creativity: 0.30");
    for (QWidget* hidden : QList<QWidget*>{screen->landscapeButton, screen->stylesView, screen->promptsView,
                                           screen->promptHistory, screen->inspirationButton})
        EXPECT_FALSE(hidden->isVisible());
    // A widget also reads as not visible when its parent is hidden. Seeing the image view proves
    // that the screen is up and gives the hidden checks above their meaning.
    EXPECT_TRUE(screen->imageView->isVisible());
    EXPECT_FALSE(screen->videoView->isVisible());

    // Position 100 must give 0.90 and position 5 must give 0.20, not the plain hundredths 1.00 and
    // 0.05.
    screen->slider->setValue(100);
    EXPECT_FLOAT_EQ(screen->creativity, 0.9f);
    EXPECT_EQ(screen->sliderLabel->text(), "Creativity: 0.90");
    screen->slider->setValue(5);
    EXPECT_FLOAT_EQ(screen->creativity, 0.2f);
}

TEST_F(KestruneAudioTest, ACreateSendsTheVideoAndPlaysTheSavedResultThenSendsThatResultNext)
{
    // The three clips are made with different arguments so that comparing bytes tells the picked
    // video from the first and the second result.
    const QByteArray picked = clipBytes(20);
    const QList<QByteArray> results{clipBytes(140), clipBytes(260)};
    // Each create is answered with the next result's address.
    const QStringList addresses{server.url("/out/result0.mp4"), server.url("/out/result1.mp4")};
    // Atomic, so the count holds whichever thread the server runs the handler on. A third call
    // would index past the list, where value() gives an empty string instead of failing.
    std::atomic<int> served = 0;
    server.on("/fn/create_audio", [&](const LoopbackServer::Request&) {
        return output(addresses.value(served++));
    });
    server.on("/out/result0.mp4", video(results[0]));
    server.on("/out/result1.mp4", video(results[1]));
    KestruneAudio* screen = open();
    const QString path = giveVideo(screen, "clip.MOV", picked);
    EXPECT_EQ(screen->importedVideoURL->text(), "clip.MOV");
    // The picker's file is used where it lies; its first frame shows.
    EXPECT_EQ(screen->flow().videoURL, QUrl::fromLocalFile(path));
    EXPECT_EQ(screen->shownImage().size(), QSize(64, 48));

    tapCreate(screen);
    EXPECT_TRUE(KestruneAudioFlow::busyTitles().contains(screen->createButton->text()));
    EXPECT_TRUE(ButtonHelpers::isBusy(screen->createButton));
    // Pins the delay to 0.3 s from both sides: at 0.29 there is neither a cancel button nor a
    // request, and the last 0.01 brings the button.
    clock().advance(0.29);
    EXPECT_FALSE(screen->cancelButton);
    EXPECT_TRUE(sent().isEmpty());
    clock().advance(0.01);
    ASSERT_TRUE(screen->cancelButton);
    // The overlay belongs to the view that is showing: the image view for the first create, the
    // video view for the next one, when a result is already playing.
    EXPECT_EQ(screen->cancelButton->parentWidget(), screen->imageView);
    EXPECT_TRUE(hasLoader(screen->imageView));
    EXPECT_TRUE(hasBlur(screen->imageView));

    ASSERT_TRUE(settle([&] { return screen->player1 != nullptr; }));
    ASSERT_EQ(sent().size(), 1);
    const QJsonObject data = sent().first();
    // The file's suffix goes into the media type as it is written, capitals included: clip.MOV
    // gives video/MOV, while result0.mp4 gives video/mp4 in the second create.
    EXPECT_EQ(data.value("video").toString(), "data:video/MOV;base64," + QString::fromLatin1(picked.toBase64()));
    // The text field still holds its placeholder, which must not be sent; this default prompt goes
    // out in its place.
    EXPECT_EQ(data.value("prompt").toString(), "sound effects");
    EXPECT_EQ(data.value("duration").toDouble(), 8.0);

    const QUrl first = QUrl::fromLocalFile(temp() + "/result0.mp4");
    EXPECT_EQ(readFile(first.toLocalFile()), results[0]);
    EXPECT_EQ(screen->player1->source(), first);
    EXPECT_EQ(screen->player1->player()->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_FALSE(screen->imageView->isVisible());
    EXPECT_TRUE(screen->videoView->isVisible());
    // The result replaces the picked file as the current video, which is why the second create
    // below sends results[0].
    EXPECT_EQ(screen->flow().videoURL, first);
    EXPECT_EQ(platform::PhotoLibrary::shared().assets().size(), 1);
    // One event is expected for each result that arrives, and the failure and cancel tests expect
    // none.
    EXPECT_EQ(analytics->events, QStringList{"create upscale"});
    expectIdle(screen);
    EXPECT_TRUE(sheets.presented.isEmpty());

    // The next create sends the result; its own result takes the same player.
    platform::ui::LoopingPlayerView* player = screen->player1;
    startCreate(screen);
    ASSERT_TRUE(screen->cancelButton);
    EXPECT_EQ(screen->cancelButton->parentWidget(), screen->videoView);
    // The player already exists from the first create, so it cannot signal the end this time. The
    // second saved asset together with the finished request does.
    ASSERT_TRUE(settle([&] { return platform::PhotoLibrary::shared().assets().size() == 2 && !requestRunning(screen); }));
    clock().runPending();
    ASSERT_EQ(sent().size(), 2);
    EXPECT_EQ(sent()[1].value("video").toString(), "data:video/mp4;base64," + QString::fromLatin1(results[0].toBase64()));
    EXPECT_EQ(screen->player1, player);
    EXPECT_EQ(screen->player1->source(), QUrl::fromLocalFile(temp() + "/result1.mp4"));
    EXPECT_EQ(analytics->events, (QStringList{"create upscale", "create upscale"}));
    expectIdle(screen);
}

TEST_F(KestruneAudioTest, APastedPromptIsKeptWithinTheLimitAndSentAsItStands)
{
    struct Row {
        const char* name;
        int pasted;
        int kept;
        bool label;
    };
    // The cut goes further than the limit itself: 2100 characters are reduced to 1989, not to
    // 1995, and the label appears. Exactly 1995 characters are still allowed, so that row keeps
    // its text and shows no label.
    const Row rows[] = {{"2100 characters", 2100, 1989, true}, {"1995 characters", 1995, 1995, false}};
    // A null output ends the create without a download or an alert, which is enough here because
    // only the sent prompt matters.
    server.on("/fn/create_audio", output(QJsonValue()));
    KestruneAudio* screen = open();
    giveVideo(screen, "clip.mp4", clipBytes());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        // One screen serves both rows, so the reply count and the recorded requests start again
        // from zero for each; otherwise the second row would meet the first row's count.
        callables->replies = 0;
        screen->textView->setPlainText(QString(row.pasted, QLatin1Char('w')));
        EXPECT_EQ(screen->textView->toPlainText().size(), row.kept);
        EXPECT_EQ(screen->promptErrorLabel->isVisible(), row.label);
        if (row.label) {
            EXPECT_EQ(screen->promptErrorLabel->text(), "1995 char limit");
            // The label lasts one second: it is still there at 0.99 and gone at 1.00.
            clock().advance(0.99);
            EXPECT_TRUE(screen->promptErrorLabel->isVisible());
            clock().advance(0.01);
            EXPECT_FALSE(screen->promptErrorLabel->isVisible());
        }
        startCreate(screen);
        ASSERT_TRUE(settle([&] { return callables->replies == 1 && !requestRunning(screen); }));
        ASSERT_EQ(sent().size(), 1);
        EXPECT_EQ(sent().first().value("prompt").toString(), QString(row.kept, QLatin1Char('w')));
        clock().runPending();
        expectIdle(screen);
    }
}

TEST_F(KestruneAudioTest, ACreateThatSendsNothingGivesTheButtonBack)
{
    struct Row {
        const char* name;
        bool video;
        std::optional<QString> prompt;  // none: the placeholder
    };
    // The first row keeps the placeholder, so the missing video is the only reason nothing is
    // sent. An emptied field differs from an untouched one: the placeholder is replaced by a
    // default prompt, while an empty text stops the create, as two characters do.
    const Row rows[] = {
        {"no video", false, std::nullopt},
        {"an empty prompt", true, QString()},
        {"a two-character prompt", true, QString("ab")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KestruneAudio* screen = open();
        if (row.video)
            giveVideo(screen, "clip.mp4", clipBytes());
        if (row.prompt)
            screen->textView->setPlainText(*row.prompt);
        tapCreate(screen);
        // The tap makes the button busy even though the create will come to nothing. The half
        // second that follows passes the 0.3 s mark, after which the button must be free again.
        EXPECT_FALSE(screen->createButton->isEnabled());
        EXPECT_TRUE(ButtonHelpers::isBusy(screen->createButton));
        clock().advance(0.5);
        clock().runPending();
        expectIdle(screen);
        // expectIdle does not look at the button's text, so the clock moves on before the normal
        // title is checked.
        clock().advance(2.0);
        EXPECT_EQ(screen->createButton->text(), "CREATE SOUND FX");
        EXPECT_FALSE(screen->currentRequest());
        EXPECT_TRUE(sheets.presented.isEmpty());
        platform::ui::Presenter::dismiss(screen, false);
        clock().runPending();
    }
    // Counted once after all rows and over every address on the server, so a request to some other
    // path would show up too.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(KestruneAudioTest, EveryFailureEndsTheBusyStateAndOnlyTheScreensOwnFailuresAlert)
{
    struct Row {
        const char* name;
        std::optional<LoopbackServer::Response> reply;  // none: nothing is sent
        bool alert;
        std::function<void(const QString& video)> prepare;
    };
    // The address ends in .mp4 but the body is a web page, so the result has to be judged by more
    // than its name.
    server.on("/out/page.mp4", LoopbackServer::Response::text("<html>moved</html>"));
    // A failed call, an unreadable file and a video over the cap raise the alert. A null output
    // and a download that is no video end quietly.
    const Row rows[] = {
        {"the callable fails", failure(), true, {}},
        {"no output", output(QJsonValue()), false, {}},
        {"a download that is no video", output(server.url("/out/page.mp4")), false, {}},
        {"the video cannot be read", std::nullopt, true, [](const QString& video) { QFile::remove(video); }},
        {"the video is over the cap", std::nullopt, true,
         [this](const QString&) { services().settings().set("sound_video_max_bytes", "64"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        services().settings().set("sound_video_max_bytes", "");
        server.clearRequests();
        sheets.presented.clear();
        callables->replies = 0;
        if (row.reply)
            server.enqueue(*row.reply);
        KestruneAudio* screen = open();
        const QString video = giveVideo(screen, "clip.mp4", clipBytes());
        // Runs after the import and before the create: the file is there when it is picked, and is
        // gone or over the limit only when the create comes to read it.
        if (row.prepare)
            row.prepare(video);
        startCreate(screen);
        ASSERT_TRUE(settle([&] { return !requestRunning(screen); }));
        clock().runPending();
        expectIdle(screen);
        // A row without a reply also states that the failure happens before anything leaves the
        // program, so no request may be recorded for it.
        EXPECT_EQ(sent().size(), row.reply ? 1 : 0);
        EXPECT_FALSE(screen->player1);
        if (row.alert)
            expectErrorAlert();
        else
            EXPECT_TRUE(sheets.presented.isEmpty());
        platform::ui::Presenter::dismiss(screen, false);
        clock().runPending();
    }
    // Checked after all rows: no failure may save an asset or record an event, not even the ones
    // that got a reply from the server.
    EXPECT_TRUE(platform::PhotoLibrary::shared().assets().isEmpty());
    EXPECT_TRUE(analytics->events.isEmpty());
}

TEST_F(KestruneAudioTest, CancelMidRequestSavesTracksAndPlaysNothing)
{
    struct Row {
        const char* name;
        LoopbackServer::Response reply;
        bool alert;
    };
    server.on("/out/late.mp4", video(clipBytes(70)));
    // Cancelling drops a late result without a word, but a late failure still raises the error
    // alert.
    const Row rows[] = {{"a late result", output(server.url("/out/late.mp4")), false},
                        {"a late failure", failure(), true}};
    KestruneAudio* screen = open();
    giveVideo(screen, "clip.mp4", clipBytes());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        callables->replies = 0;
        sheets.presented.clear();
        server.enqueue(row.reply);
        startCreate(screen);
        ASSERT_TRUE(screen->cancelButton);
        QTest::mouseClick(screen->cancelButton, Qt::LeftButton);
        clock().runPending();
        // Checked twice in each row: here the screen must be idle while the reply is still on its
        // way, and below the reply's arrival must not bring the busy state back.
        expectIdle(screen);

        // Waiting for the reply count proves that the answer really came in after the cancel, so
        // the checks that follow are not passed merely by looking too early.
        ASSERT_TRUE(settle([&] { return callables->replies == 1 && !requestRunning(screen); }));
        clock().runPending();
        expectIdle(screen);
        EXPECT_FALSE(screen->player1);
        EXPECT_TRUE(screen->imageView->isVisible());
        if (row.alert)
            expectErrorAlert();
        else
            EXPECT_TRUE(sheets.presented.isEmpty());
    }
    EXPECT_TRUE(platform::PhotoLibrary::shared().assets().isEmpty());
    EXPECT_TRUE(analytics->events.isEmpty());
    // The cancelled result must leave no file in the temporary folder either.
    EXPECT_FALSE(QFileInfo::exists(temp() + "/late.mp4"));
}

TEST_F(KestruneAudioTest, AResultTheLibraryRefusesIsStillPlayed)
{
    // Overrides the access granted in SetUp. Saving to the library and playing on the screen must
    // not depend on each other.
    platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::denied);
    server.on("/fn/create_audio", output(server.url("/out/r.mp4")));
    server.on("/out/r.mp4", video(clipBytes(50)));
    KestruneAudio* screen = open();
    giveVideo(screen, "clip.mp4", clipBytes());
    startCreate(screen);
    ASSERT_TRUE(settle([&] { return screen->player1 != nullptr; }));
    EXPECT_EQ(screen->player1->source(), QUrl::fromLocalFile(temp() + "/r.mp4"));
    EXPECT_TRUE(platform::PhotoLibrary::shared().assets().isEmpty());
    expectIdle(screen);
}

TEST_F(KestruneAudioTest, AResultOfAClosedScreenStillReachesTheLibrary)
{
    server.on("/fn/create_audio", output(server.url("/out/after.mp4")));
    const QByteArray result = clipBytes(300);
    server.on("/out/after.mp4", video(result));
    // A guarded pointer, because the wait below needs to see the screen destroyed as well as the
    // asset saved.
    QPointer<KestruneAudio> screen = open();
    giveVideo(screen, "clip.mp4", clipBytes());
    startCreate(screen);
    // Closing differs from cancelling: the request runs on without its screen, and the result is
    // still saved and its event recorded.
    screen->onClose();
    ASSERT_TRUE(settle([&] { return !screen && platform::PhotoLibrary::shared().assets().size() == 1; }));
    EXPECT_EQ(readFile(platform::PhotoLibrary::shared().filePath(platform::PhotoLibrary::shared().assets().first())),
              result);
    EXPECT_EQ(analytics->events, QStringList{"create upscale"});
}

TEST_F(KestruneAudioTest, DroppedMoviesAreCopiedInAndTheLastBecomesTheVideo)
{
    KestruneAudio* screen = open();
    const QString first = folder() + "/first.mov";
    const QString second = folder() + "/second.mp4";
    const QString picture = folder() + "/still.png";
    ASSERT_TRUE(writeFile(first, clipBytes(10)));
    ASSERT_TRUE(writeFile(second, clipBytes(200)));
    QImage(8, 8, QImage::Format_RGB32).save(picture);

    // Delivers the event synchronously, so the mime data on the stack outlives its handling, and
    // returns whether the screen accepted it.
    auto send = [&](QEvent::Type type, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(screen, &event);
            return event.isAccepted();
        }
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(screen, &event);
        return event.isAccepted();
    };
    // A drop holding only a picture is refused at both stages and loads nothing.
    EXPECT_FALSE(send(QEvent::DragEnter, {QUrl::fromLocalFile(picture)}));
    EXPECT_FALSE(send(QEvent::Drop, {QUrl::fromLocalFile(picture)}));
    clock().runPending();
    EXPECT_FALSE(screen->flow().videoLoaded);

    // The picture lies between the two movies to show that a mixed drop is accepted, that the
    // picture is passed over, and that the last movie in the list wins.
    const QList<QUrl> drop{QUrl::fromLocalFile(first), QUrl::fromLocalFile(picture), QUrl::fromLocalFile(second)};
    EXPECT_TRUE(send(QEvent::DragEnter, drop));
    EXPECT_TRUE(send(QEvent::Drop, drop));
    clock().runPending();
    EXPECT_TRUE(screen->flow().videoLoaded);
    // Dropped movies are used from their copy in the temporary folder, unlike a picked file, which
    // is used where it lies.
    EXPECT_EQ(screen->flow().videoURL, QUrl::fromLocalFile(temp() + "/second.mp4"));
    EXPECT_EQ(screen->importedVideoURL->text(), "second.mp4");
    EXPECT_EQ(readFile(temp() + "/first.mov"), readFile(first));
    EXPECT_EQ(readFile(temp() + "/second.mp4"), readFile(second));
    EXPECT_FALSE(QFileInfo::exists(temp() + "/still.png"));
    EXPECT_FALSE(screen->shownImage().isNull());
    EXPECT_EQ(screen->shownImage().size(), QSize(64, 48));
}

TEST_F(KestruneAudioTest, TheVideoPickerOffersMovieFilesAndOpensOnce)
{
    QPointer<KestruneAudio> screen = open();
    QDir().mkpath(folder());
    const QString source = folder() + "/walk.mp4";
    ASSERT_TRUE(writeFile(source, clipBytes(40)));
    // Forgets the presentation of the sound screen itself, so the count below covers pickers
    // alone.
    recorder.presentations.clear();
    QTest::mouseClick(screen->importButton, Qt::LeftButton);
    // The second click comes before the clock has run, while the first picker may still be waiting
    // to appear.
    QTest::mouseClick(screen->importButton, Qt::LeftButton);
    clock().runPending();
    EXPECT_EQ(recorder.presentations.size(), 1) << "one picker, however often Import is pressed";
    QPointer<QWidget> picker = presentedNamed("videoPicker");
    ASSERT_TRUE(picker);
    auto* tabs = picker->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Files");

    tabs->setCurrentIndex(1);
    auto* dialog = picker->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog);
    // The dialog is driven as a user would: folder first, then the file, then the dialog's own
    // Open button.
    dialog->setDirectory(folder());
    dialog->selectFile(source);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return screen && screen->flow().videoLoaded; }));
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));
    // The chosen file was walk.mp4, but what reaches the screen is a .MOV file, so the picker's
    // result is not the source path.
    EXPECT_TRUE(screen->flow().videoURL.toLocalFile().endsWith(".MOV"));
}

TEST_F(KestruneAudioTest, ShareHandsOverTheCurrentVideoOnlyOnceThereIsOne)
{
    KestruneAudio* screen = open();
    // With no video loaded yet, the button must present nothing rather than a sheet with an empty
    // item.
    QTest::mouseClick(screen->shareButton, Qt::LeftButton);
    clock().runPending();
    EXPECT_FALSE(presented<platform::ui::ShareSheet>());

    const QString path = giveVideo(screen, "clip.mp4", clipBytes());
    QTest::mouseClick(screen->shareButton, Qt::LeftButton);
    clock().runPending();
    platform::ui::ShareSheet* sheet = presented<platform::ui::ShareSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->item().kind, platform::ui::ShareItem::Kind::file);
    EXPECT_EQ(sheet->item().fileURL, QUrl::fromLocalFile(path));
}

TEST_F(KestruneAudioTest, AViewersAnswersGoToTheOwnerOnceTheScreenIsGone)
{
    struct Row {
        const char* name;
        std::function<void(KestruneAudio*)> call;
        QString expected;
    };
    const Row rows[] = {
        {"edit", [](KestruneAudio* s) { s->editImage(QImage(4, 3, QImage::Format_RGB32), "sea"); }, "useImage 4x3 sea"},
        {"open", [](KestruneAudio* s) { s->openProject(nullptr); }, "openProject none"},
        {"video", [](KestruneAudio* s) { s->createVideo(QImage(7, 7, QImage::Format_RGB32)); }, "createVideo 7"},
        {"demo prompt", [](KestruneAudio* s) { s->demoImagesUsePrompt("ignored"); }, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        owner.calls.clear();
        QPointer<KestruneAudio> screen = open();
        row.call(screen);
        // The answer is held back while the screen still exists. The owner hears of it only after
        // the screen has been destroyed, and exactly once.
        EXPECT_TRUE(owner.calls.isEmpty());
        // The demo prompt has no expected call and does not close the screen, so there is nothing
        // to wait for and the condition holds at once; that screen is dismissed by hand at the end
        // of the row.
        ASSERT_TRUE(settle([&] { return !row.expected.isEmpty() ? !screen : true; }));
        clock().runPending();
        EXPECT_EQ(owner.calls, row.expected.isEmpty() ? QStringList() : QStringList{row.expected});
        if (screen) {
            platform::ui::Presenter::dismiss(screen, false);
            clock().runPending();
        }
    }
}

class KestruneAudioFakeBackendTest : public KestruneAudioTest {
protected:
    // The settings exist only after the base SetUp, and writing the backend's values last leaves
    // them as the ones in force. If the backend fails to start, the ASSERT keeps the test body
    // from running.
    void SetUp() override
    {
        KestruneAudioTest::SetUp();
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
    }
    fake_backend::FakeBackend backend;
};

TEST_F(KestruneAudioFakeBackendTest, AVideoFromThePickerComesBackWithItsSoundSavedAndPlaying)
{
    QPointer<KestruneAudio> screen = open();
    const QString source = folder() + "/holiday.mp4";
    ASSERT_TRUE(writeFile(source, clipBytes(180)));

    QTest::mouseClick(screen->importButton, Qt::LeftButton);
    clock().runPending();
    QPointer<QWidget> picker = presentedNamed("videoPicker");
    ASSERT_TRUE(picker);
    QPointer<platform::ui::PhotoLibraryGrid> grid = picker->findChild<platform::ui::PhotoLibraryGrid*>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->configuration().filter, platform::ui::PhotoPickerConfiguration::Filter::videos);
    EXPECT_EQ(grid->configuration().selectionLimit, 1);
    EXPECT_EQ(platform::ui::Presenter::preferredContentSize(picker), QSize(1300, 890));
    // Stands in for a choice made in the grid. The file is passed directly and never enters the
    // photo library, so the single asset counted at the end can only be the result.
    grid->finishPicking({platform::ui::PhotoPickerResult::forFile(source)});
    ASSERT_TRUE(settle([&] { return screen && screen->flow().videoLoaded; }));
    // Closing the picker leaves the sound screen up.
    EXPECT_TRUE(platform::ui::Presenter::isPresented(screen));
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));

    // The picker hands over a compressed QuickTime copy in the temporary folder.
    const QString picked = screen->flow().videoURL.toLocalFile();
    EXPECT_EQ(QFileInfo(picked).absolutePath(), QFileInfo(temp()).absoluteFilePath());
    EXPECT_TRUE(picked.endsWith(".MOV"));
    EXPECT_EQ(screen->importedVideoURL->text(), QFileInfo(picked).fileName());
    const QByteArray pickedBytes = readFile(picked);
    // Guards the byte comparison below, which would also hold between two empty files.
    ASSERT_FALSE(pickedBytes.isEmpty());

    screen->textView->setPlainText("waves on pebbles");
    startCreate(screen);
    ASSERT_TRUE(settle([&] { return screen->player1 != nullptr; }));
    EXPECT_EQ(backend.requestCount("create_audio"), 1);
    const QString result = screen->player1->source().toLocalFile();
    EXPECT_EQ(QFileInfo(result).absolutePath(), QFileInfo(temp()).absoluteFilePath());
    // The fake backend's result carries the same bytes as the video it was sent, so equality here
    // shows that the clip survived the upload, the reply and the download unchanged.
    EXPECT_EQ(readFile(result), pickedBytes);
    EXPECT_EQ(screen->player1->player()->playbackState(), QMediaPlayer::PlayingState);
    const QList<platform::PhotoAsset> assets = platform::PhotoLibrary::shared().assets();
    ASSERT_EQ(assets.size(), 1);
    EXPECT_EQ(assets.first().mediaType, "video");
    EXPECT_EQ(analytics->events, QStringList{"create upscale"});
    expectIdle(screen);
    EXPECT_TRUE(sheets.presented.isEmpty());
}

} // namespace
