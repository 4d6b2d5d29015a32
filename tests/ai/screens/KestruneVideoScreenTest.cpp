// The image-to-video screen offscreen, against a scripted callable server on
// 127.0.0.1 and the virtual clock: the prompt limit while typing and the
// prompt each create sends, the provider and start image of each length,
// a runway job from create to its looping video (and the handed-over images
// it keeps out meanwhile), cancel, leaving the screen, a failed pixverse
// job, a job the shared model already runs, the secondary controls, the
// video ideas after an idea is added or deleted, and a dropped picture file.
#include "ai/screens/KestruneVideo.h"

#include "ai/image/KestruneDelegate.h"
#include "ai/image/KestruneUser.h"
#include "ai/launcher/ToolLauncher.h"
#include "ai/video/VideoJobFixture.h"
#include "app/KestruneManager.h"
#include "catalogue/KestruneData.h"
#include "catalogue/PromptDetail.h"
#include "platform/files/Folders.h"
#include "platform/net/ImageDecoding.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Presenter.h"
#include "storage/DocumentManager.h"
#include "storage/PDLEntry.h"
#include "storage/PDLMetadata.h"
#include "widgets/controls/DotGalaxy.h"
#include "widgets/controls/TagCloudCollectionView.h"
#include "widgets/feedback/alerts/AlertActionBase.h"
#include "widgets/feedback/alerts/PDLAlertController.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace video_test;

namespace {

// The placeholder the prompt view starts with, as the secondary controls test checks. Entered as a
// prompt it must count as no prompt at all.
const QString kStart = QStringLiteral("[Optional] Add camera movement.");

// One flat colour survives scaling and cropping unchanged, so a single pixel is enough to tell
// which picture a screen or a request holds.
QImage picture(int width, int height, QColor colour = QColor(30, 140, 90))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The picture inside a "data:image/jpg;base64," text.
QImage decodedDataUrl(const QString& text)
{
    // Base64 text contains no comma, so the first one ends the header. Without a comma indexOf
    // gives -1, and the whole text from position 0 is decoded.
    const int comma = text.indexOf(QLatin1Char(','));
    return platform::decodeImage(QByteArray::fromBase64(text.mid(comma + 1).toLatin1()));
}

// Builds the reply to one poll. The status is inserted after the extra fields are copied, so it
// wins if they carry a "status" too; "output" is passed this way for a finished job.
LoopbackServer::Response runwayStatus(const QString& status, const QJsonObject& extra = {})
{
    QJsonObject response = extra;
    response.insert("status", status);
    return result(QJsonObject{{"response", response}});
}

// Stands in for the screen's opener. Only the prompts handed to createImage are kept, in order;
// the other calls are accepted and have no effect, and the size returned equals that of the test
// window.
class RecordingOwner final : public KestruneDelegate {
public:
    void createImage(const QString& prompt) override { prompts.append(prompt); }
    void useImage(const QImage&, const QString&) override {}
    void openProject(const std::shared_ptr<PDLEntry>&) override {}
    void createVideo(const QImage&) override {}
    QSize toggleWindowSize() override { return QSize(1500, 1200); }
    QStringList prompts;
};

class KestruneVideoScreenTest : public VideoJobTest {
protected:
    // Prepares the state in the order the screen depends on it: the media backend variable before
    // any player exists, then the base fixture, then fresh shared objects, then the catalogue, and
    // last the window. A backend already named in the environment is left alone, so a run can
    // choose another.
    void SetUp() override
    {
        // The media backend the program chooses at start-up.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        VideoJobTest::SetUp();
        KestruneUser::resetShared();
        KestruneData::resetShared();
        KestruneManager::resetShared();
        DocumentManager::resetShared();
        KestruneData& data = KestruneData::shared();
        // The catalogue is reduced to three known entries so that the idea lists can be compared
        // whole. The category 0 entry is there to be left out.
        data.promptDetails.clear();
        for (const auto& [category, text] :
             QList<std::pair<int, QString>>{{0, "a picture idea"}, {1, "slow pan"}, {1, "zoom in"}}) {
            PromptDetail detail;
            detail.categoryID = category;
            detail.detail = text;
            data.promptDetails.append(detail);
        }
        // A status left in the settings would otherwise still be there when the next screen opens.
        defaults().remove(QLatin1String(KestruneVideo::generationStatusKey));
        window = std::make_unique<QWidget>();
        window->resize(1500, 1200);
        // The window is really shown because isVisible() on a child is true only when all its
        // ancestors are shown too; the tests ask that of the labels and of the image and video
        // views.
        window->show();
    }

    // Takes things down from the user inwards: the window goes first, then objects waiting on
    // deleteLater(), then callbacks still on the virtual clock, and only then the shared objects.
    // With the resets first, a dying screen or a late callback could reach for shared state that
    // has been replaced.
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock().runAll();
        KestruneUser::resetShared();
        KestruneData::resetShared();
        KestruneManager::resetShared();
        DocumentManager::resetShared();
        VideoJobTest::TearDown();
    }

    // The screen presented over the window, as its openers present it.
    KestruneVideo* open()
    {
        auto* screen = new KestruneVideo();
        screen->delegate = &owner;
        // The random pick is pinned to one index, so the prompt frame behaves the same in every
        // run.
        screen->frame().randomIndex = [](int) { return 2; };
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::overFullScreen;
        options.preferredContentSize = QSize(1500, 1200);
        options.animated = false;
        platform::ui::Presenter::present(screen, window.get(), options);
        // Runs what is already due on the virtual clock without moving its time, so the caller
        // gets a screen whose opening work for this moment is done.
        clock().runPending();
        return screen;
    }

    KestruneVideo* openWithImage(const QImage& image = picture(640, 480))
    {
        KestruneVideo* screen = open();
        // The default picture of 640 x 480 is wider than tall, so a test that names no picture
        // works with the 1280 x 768 frame.
        screen->setImage(image);
        clock().runPending();
        return screen;
    }

    // Taps create and lets the 0.3 s pass, so the job is on its way.
    void create(KestruneVideo* screen)
    {
        // A real click goes through the button's enabled state, which calling the handler directly
        // would pass over.
        QTest::mouseClick(screen->createButton, Qt::LeftButton);
        clock().advance(0.3);
    }

    // Lets replies arrive and the main queue run until `done` holds.
    bool settle(const std::function<bool()>& done)
    {
        // Two kinds of time meet here. Replies from the loopback server need real time, while the
        // screen's timers follow the virtual clock, which stays where it is during the wait. A
        // poll due in five virtual seconds therefore cannot fire in here; a test has to advance
        // the clock for it.
        return testing_support::waitUntil([&] {
            clock().runPending();
            return done();
        });
    }

    int requestsTo(const QString& name) const { return int(sent(name).size()); }

    static bool isBusy(KestruneVideo* screen)
    {
        // Busy shows in three places at once: the cancel button exists, the host of the busy dots
        // exists, and create is disabled. Testing all three catches a state that was only half
        // built.
        return screen->cancelButton && screen->uiHostController && !screen->createButton->isEnabled();
    }
    // The counterpart of isBusy(), written as separate expectations so that a failure names the
    // part left behind. It also asks ButtonHelpers and the logic object, so the widgets and the
    // state behind them have to agree.
    static void expectIdle(KestruneVideo* screen)
    {
        EXPECT_FALSE(screen->cancelButton);
        EXPECT_FALSE(screen->uiHostController);
        EXPECT_TRUE(screen->createButton->isEnabled());
        EXPECT_FALSE(ButtonHelpers::isBusy(screen->createButton));
        EXPECT_FALSE(screen->logic().isBusy());
    }

    // Declared ahead of the window because screens keep a plain pointer to it: members are
    // destroyed in reverse order, so the owner outlives a window that is still there.
    RecordingOwner owner;
    platform::ui::PresentationRecorder recorder{true};
    platform::ui::ActionSheetRecorder sheets;
    std::unique_ptr<QWidget> window;
};

TEST_F(KestruneVideoScreenTest, TypingTheFiveHundredAndFirstCharacterLeaves494AndShowsTheLimitForOneSecond)
{
    KestruneVideo* screen = open();
    screen->textView->setFocus();
    screen->textView->setPlainText(QString(500, QLatin1Char('a')));
    EXPECT_EQ(screen->textView->toPlainText().size(), 500);
    EXPECT_FALSE(screen->promptErrorLabel->isVisible()) << "exactly 500 characters are allowed";

    // setPlainText leaves the cursor at the start. At the end, the typed b is the 501st character,
    // and the cut from 501 to 494 removes it with the six letters before it; typed at the front it
    // would have stayed.
    screen->textView->moveCursor(QTextCursor::End);
    QTest::keyClick(screen->textView, Qt::Key_B);
    EXPECT_EQ(screen->textView->toPlainText(), QString(494, QLatin1Char('a')));
    EXPECT_TRUE(screen->promptErrorLabel->isVisible());
    EXPECT_EQ(screen->promptErrorLabel->text(), QStringLiteral("500 char limit"));
    // The two steps add up to exactly one second and pin both sides of the moment: still visible
    // at 0.999 s, gone at 1.000 s.
    clock().advance(0.999);
    EXPECT_TRUE(screen->promptErrorLabel->isVisible());
    clock().advance(0.001);
    EXPECT_FALSE(screen->promptErrorLabel->isVisible());

    // Return ends editing and inserts nothing.
    QTest::keyClick(screen->textView, Qt::Key_Return);
    EXPECT_EQ(screen->textView->toPlainText().size(), 494);
    EXPECT_FALSE(screen->textView->hasFocus());
}

TEST_F(KestruneVideoScreenTest, EachCreateSendsItsPromptCutBelowTheLimitAndAFailedPixverseJobEndsTheBusyState)
{
    // The user's idea is set before the screen opens, so that it is already in the list the screen
    // builds. At 300 characters, two taps are enough to pass the limit.
    KestruneUser::shared().ideas = {QString(300, QLatin1Char('x'))};
    KestruneVideo* screen = openWithImage();
    ASSERT_EQ(screen->ideas, (QStringList{"+", QString(300, QLatin1Char('x')), "slow pan", "zoom in"}));

    // The text is entered by a function because each row must act on the open screen when its turn
    // comes, not while the table is being built.
    struct Row {
        const char* name;
        std::function<void()> enter;
        QString sent;
    };
    // 300 + 2 + 300 makes 602 characters. The first 499 are the whole first idea, the comma and
    // space, and 197 letters of the second.
    const QString ideaTwice = QString(300, QLatin1Char('x')) + ", " + QString(300, QLatin1Char('x'));
    const Row rows[] = {
        {"two chips make 602 characters",
         [&] {
             // Clearing first drops the text of the row before, to which a chip would otherwise be
             // appended. Item 0 is "+", so item 1 is the user's own idea.
             screen->onClear();
             screen->didSelectItemAtIndexPath(screen->collectionView, {0, 1});
             screen->didSelectItemAtIndexPath(screen->collectionView, {0, 1});
             ASSERT_EQ(screen->textView->toPlainText(), ideaTwice);
         },
         ideaTwice.left(499)},
        {"500 characters", [&] { screen->setPromptText(QString(500, QLatin1Char('m'))); }, QString(499, QLatin1Char('m'))},
        {"two characters", [&] { screen->setPromptText("ab"); }, ""},
        {"the placeholder", [&] { screen->setPromptText(kStart); }, ""},
        {"a chip on an empty view", [&] {
             screen->onClear();
             screen->didSelectItemAtIndexPath(screen->collectionView, {0, 2});
         }, "slow pan"},
    };
    // All rows share one screen, so each create also proves that the failure before it left
    // nothing behind that blocks the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        script.add("create_video_pixverse_replicate", {failure()});
        row.enter();
        // The server's record and the list of alerts both keep growing over the rows, so each row
        // compares with the counts from just before its own create.
        const int before = requestsTo("create_video_pixverse_replicate");
        const qsizetype alertsBefore = sheets.presented.size();
        create(screen);
        EXPECT_TRUE(isBusy(screen));
        // Five seconds is the length in force here, and its provider runs on the shared job model,
        // which is why the model itself reports loading.
        EXPECT_TRUE(manager().isLoading());
        ASSERT_TRUE(settle([&] { return requestsTo("create_video_pixverse_replicate") == before + 1; }));
        const QJsonObject request = sent("create_video_pixverse_replicate").last();
        // The job model sends its own stand-in motion for an empty prompt.
        EXPECT_EQ(request.value("prompt").toString(), row.sent.isEmpty() ? QStringLiteral("Slow motion") : row.sent);
        EXPECT_EQ(request.value("duration").toInt(), 5);
        EXPECT_EQ(request.value("effect").toString(), "None");

        // The job model records the failure and posts nothing; the screen
        // still leaves its busy state, and says what failed in one alert.
        ASSERT_TRUE(settle([&] { return !screen->logic().isBusy(); }));
        clock().runPending();
        expectIdle(screen);
        // Exactly one more alert than before: the failure is shown once, with the model's own
        // message as its text.
        ASSERT_EQ(sheets.presented.size(), alertsBefore + 1);
        EXPECT_EQ(sheets.presented.last().title, QStringLiteral("Error"));
        EXPECT_EQ(sheets.presented.last().message, manager().errorMessage());
        EXPECT_FALSE(sheets.presented.last().message.value_or(QString()).isEmpty());
        ASSERT_TRUE(sheets.presented.last().sheet);
        // Pressing OK closes the alert. After it the model must be neither complete nor marked as
        // running in the settings, or the next row would not start from rest.
        sheets.presented.last().sheet->triggerAction(QStringLiteral("OK"));
        clock().runPending();
        EXPECT_FALSE(manager().isComplete());
        EXPECT_EQ(stored(RunwayVideoJob::generationStatusKey), "NONE");
        // The busy title has come back by the next create.
        clock().advance(1.5);
        EXPECT_EQ(screen->createButton->text(), QStringLiteral("CREATE VIDEO"));
    }
    EXPECT_EQ(requestsTo("create_video_runway"), 0);
}

TEST_F(KestruneVideoScreenTest, FiveSecondsGoToPixverseTenToRunwayEachWithTheFramedStartImage)
{
    struct Row {
        const char* name;
        QSize source;
        int duration;
        QString callable;
        QString imageKey;
        QSize sentSize;
        QString ratio;  // runway only
    };
    // The square rows are sent as landscape with both providers, and the ratio text repeats the
    // size of the framed picture. Each provider gets one landscape and one portrait picture.
    const Row rows[] = {
        {"square, 5 s", {500, 500}, 5, "create_video_pixverse_replicate", "image", {1280, 768}, ""},
        {"portrait, 5 s", {300, 500}, 5, "create_video_pixverse_replicate", "image", {768, 1280}, ""},
        {"square, 10 s", {500, 500}, 10, "create_video_runway", "promptImage", {1280, 768}, "1280:768"},
        {"portrait, 10 s", {300, 500}, 10, "create_video_runway", "promptImage", {768, 1280}, "768:1280"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        script.add(row.callable, {failure()});
        // Each row opens a screen of its own, so neither the length nor the picture carries over
        // from the row before.
        KestruneVideo* screen = openWithImage(picture(row.source.width(), row.source.height()));
        // The picture is framed when it is set, not when it is sent, so the right size can be seen
        // before create is pressed.
        EXPECT_EQ(screen->image.size(), row.sentSize);
        QTest::mouseClick(row.duration == 5 ? screen->duration1Button : screen->duration2Button, Qt::LeftButton);
        EXPECT_EQ(screen->duration, row.duration);
        screen->setPromptText("drone shot over the hills");
        const int before = requestsTo(row.callable);
        create(screen);
        ASSERT_TRUE(settle([&] { return requestsTo(row.callable) == before + 1; }));
        const QJsonObject request = sent(row.callable).last();
        // The size is read from the decoded upload, which shows that the framed picture travelled
        // and not the one first handed in.
        EXPECT_EQ(decodedDataUrl(request.value(row.imageKey).toString()).size(), row.sentSize);
        if (row.duration == 10) {
            EXPECT_EQ(request.value("ratio").toString(), row.ratio);
            EXPECT_EQ(request.value("pomptText").toString(), "drone shot over the hills");
            EXPECT_EQ(request.value("duration").toInt(), 10);
            // A create that fails ends busy with the error alert.
            ASSERT_TRUE(settle([&] { return !sheets.presented.isEmpty(); }));
            EXPECT_EQ(sheets.presented.last().title.value_or(QString()), "Error");
            EXPECT_EQ(sheets.presented.last().message.value_or(QString()), "Unable to start video process.");
            EXPECT_FALSE(manager().isLoading()) << "runway does not run on the job model";
        }
        ASSERT_TRUE(settle([&] { return !screen->logic().isBusy(); }));
        clock().runPending();
        expectIdle(screen);
        platform::ui::Presenter::dismiss(screen, false);
        clock().runPending();
    }
    // Two rows for each callable, and two requests: no length reached the other provider as well.
    EXPECT_EQ(requestsTo("create_video_pixverse_replicate"), 2);
    EXPECT_EQ(requestsTo("create_video_runway"), 2);
}

TEST_F(KestruneVideoScreenTest, ARunwayJobKeepsHandedOverImagesOutThenLoopsItsVideo)
{
    // The runway create answers with nothing but an id. The video comes later through polling,
    // unlike pixverse, whose create reply in these tests already names its output.
    script.add("create_video_runway", {result(QJsonObject{{"response", QJsonObject{{"id", "task-1"}}}})});
    // One reply for each poll, in order; only the last carries an output, as a list holding the
    // video's address.
    script.add("get_video_runway",
               {runwayStatus("PENDING"), runwayStatus("RUNNING"),
                runwayStatus("SUCCEEDED", {{"output", QJsonArray{videoUrl()}}})});
    KestruneVideo* screen = openWithImage(picture(800, 600, Qt::red));
    screen->onDuration2();
    screen->setPromptText("orbit the tower");
    create(screen);
    ASSERT_TRUE(isBusy(screen));
    EXPECT_EQ(screen->cancelButton->parentWidget(), screen->createButton->parentWidget());
    EXPECT_EQ(screen->cancelButton->geometry(),
              KestruneVideoLogic::cancelButtonFrame(screen->createButton->geometry()));

    // The server counts a request before the screen has handled its reply, so the count alone
    // would be too early. The stored status shows that the first reply was processed and the next
    // poll scheduled.
    ASSERT_TRUE(settle([&] { return requestsTo("get_video_runway") == 1 && stored(RunwayVideoJob::generationStatusKey) == "PENDING"; }));
    EXPECT_EQ(stored(RunwayVideoJob::generationIdKey), "task-1");

    // While the job is under way a handed-over image is kept out.
    screen->setImageIfIdle(picture(300, 500, Qt::blue));
    clock().runPending();
    // Had the blue portrait been taken, the size would be 768 x 1280. Size and colour together
    // show that the red start image was left untouched.
    EXPECT_EQ(screen->image.size(), QSize(1280, 768));
    EXPECT_EQ(screen->image.pixelColor(640, 384), QColor(Qt::red));

    // The next poll is due 5 s after the reply.
    clock().advance(4.99);
    // A condition that holds at once does not wait for a further request; it merely runs what is
    // due at 4.99 s, where a poll sent too soon would show.
    settle([] { return true; });
    EXPECT_EQ(requestsTo("get_video_runway"), 1);
    clock().advance(0.01);
    ASSERT_TRUE(settle([&] { return stored(RunwayVideoJob::generationStatusKey) == "RUNNING"; }));
    clock().advance(5.0);
    // Both are awaited because a shown video and an ended busy state are separate facts in the
    // logic, and the checks below need both.
    ASSERT_TRUE(settle([&] { return screen->logic().state() == KestruneVideoLogic::State::showingVideo && !screen->logic().isBusy(); }));
    clock().runPending();

    expectIdle(screen);
    ASSERT_TRUE(screen->videoURL.has_value());
    // The player gets a local file and not the server's address: the video was downloaded into the
    // documents before it was shown.
    EXPECT_TRUE(QFileInfo(screen->videoURL->toLocalFile()).isFile());
    EXPECT_EQ(documentsVideos().size(), 1);
    EXPECT_EQ(screen->player1->source(), *screen->videoURL);
    EXPECT_TRUE(screen->videoView->isVisible());
    EXPECT_FALSE(screen->imageView->isVisible());
    EXPECT_TRUE(screen->extendButton->isEnabled());
    EXPECT_EQ(stored(RunwayVideoJob::generationStatusKey), "NONE");
    // Finishing also stores one document, which ties the prompt the user entered to the name of
    // the downloaded file.
    const auto made = DocumentManager::shared().getSortedObjects();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0]->metadata->prompt, "orbit the tower");
    EXPECT_EQ(made[0]->metadata->videoFilename, screen->videoURL->fileName());
    EXPECT_TRUE(analytics->events.contains("video runway"));

    // Only the current item's end starts it again.
    ASSERT_TRUE(screen->player1);
    QSignalSpy restarts(screen->player1, &platform::ui::LoopingPlayerView::restarted);
    // The address of the ended item decides. An end reported for another file, such as an earlier
    // video, must not restart the current one.
    screen->playerItemDidReachEnd1(QUrl::fromLocalFile("/elsewhere/other.mp4"));
    EXPECT_EQ(restarts.count(), 0);
    screen->playerItemDidReachEnd1(*screen->videoURL);
    EXPECT_EQ(restarts.count(), 1);

    // A dropped picture waits for the next create; the video stays.
    screen->importImage(picture(300, 500, Qt::green));
    clock().runPending();
    // The new picture is framed and stored at once although the video still covers it, so the next
    // create can use it.
    EXPECT_EQ(screen->image.size(), QSize(768, 1280));
    EXPECT_TRUE(screen->videoView->isVisible());
    EXPECT_FALSE(screen->extendButton->isEnabled());

    // Now that the job is over, a handed-over image is taken and replaces the video.
    screen->setImageIfIdle(picture(300, 500, Qt::blue));
    clock().runPending();
    // (384, 640) is the middle of the 768 x 1280 frame. The colour has to tell the pictures apart
    // here, since the green one before it had the same size.
    EXPECT_EQ(screen->image.pixelColor(384, 640), QColor(Qt::blue));
    EXPECT_FALSE(screen->videoView->isVisible());
    EXPECT_TRUE(screen->imageView->isVisible());
}

TEST_F(KestruneVideoScreenTest, ExtendMakesTheVideosLastFrameTheNextStartImage)
{
    // A single reply does for the whole job: the pixverse create names its output directly, so
    // there is no poll to script and no clock to advance.
    script.add("create_video_pixverse_replicate",
               {result(QJsonObject{{"response", QJsonObject{{"output", videoUrl()}}}})});
    KestruneVideo* screen = openWithImage(picture(600, 400));
    create(screen);
    ASSERT_TRUE(settle([&] { return screen->logic().state() == KestruneVideoLogic::State::showingVideo; }));
    clock().runPending();
    EXPECT_FALSE(manager().isLoading());
    EXPECT_FALSE(manager().isComplete()) << "the screen resets the job model after taking the video";
    ASSERT_TRUE(screen->videoURL.has_value());
    EXPECT_EQ(screen->player1->source(), *screen->videoURL);
    expectIdle(screen);

    screen->onExtend();
    clock().runPending();
    // The clip's last frame (64 x 48, colour (180, 120, 200)) fills the landscape frame.
    EXPECT_EQ(screen->image.size(), QSize(1280, 768));
    // 64 x 48 grows by 20 to 1280 x 960 and loses 96 rows at the top and at the bottom. The
    // tolerance of 16 allows for colour changes from video encoding and decoding.
    const QColor centre = screen->image.pixelColor(640, 384);
    EXPECT_NEAR(centre.red(), 180, 16);
    EXPECT_NEAR(centre.blue(), 200, 16);
    EXPECT_FALSE(screen->extendButton->isEnabled());
    EXPECT_FALSE(screen->videoView->isVisible());

    // The next create starts from that frame, still with no last frame.
    script.add("create_video_pixverse_replicate", {failure()});
    create(screen);
    ASSERT_TRUE(settle([&] { return requestsTo("create_video_pixverse_replicate") == 2; }));
    // Compared with a tolerance as well, because the frame has now passed through JPEG on top of
    // the video coding.
    const QImage sentImage = decodedDataUrl(sent("create_video_pixverse_replicate").last().value("image").toString());
    EXPECT_NEAR(sentImage.pixelColor(640, 384).red(), 180, 16);
    // Extending turns the last frame into an ordinary start image, so the request goes to the same
    // callable as the first create and not to the second variant.
    EXPECT_EQ(requestsTo("create_video_pixverse_replicate2"), 0);
}

TEST_F(KestruneVideoScreenTest, CancelStopsTheRunwayPollingAndShowsTheStartImageAgain)
{
    script.add("create_video_runway", {result(QJsonObject{{"response", QJsonObject{{"id", "task-2"}}}})});
    // A second reply is ready although it should not be fetched, so a poll after cancel would be
    // counted as request number two.
    script.add("get_video_runway", {runwayStatus("RUNNING"), runwayStatus("RUNNING")});
    KestruneVideo* screen = openWithImage();
    screen->onDuration2();
    create(screen);
    ASSERT_TRUE(settle([&] { return requestsTo("get_video_runway") == 1 && stored(RunwayVideoJob::generationStatusKey) == "RUNNING"; }));
    ASSERT_TRUE(isBusy(screen));

    QTest::mouseClick(screen->cancelButton, Qt::LeftButton);
    // The pending work is run twice, so that something queued by the first round gets its turn
    // before the screen is judged.
    clock().runPending();
    clock().runPending();
    expectIdle(screen);
    EXPECT_TRUE(screen->imageView->isVisible());
    EXPECT_EQ(stored(RunwayVideoJob::generationStatusKey), "NONE");
    // Ten seconds span two polling intervals of five, so a timer that survived the cancel would
    // have fired by now.
    clock().advance(10.0);
    settle([] { return true; });
    EXPECT_EQ(requestsTo("get_video_runway"), 1) << "no poll after cancel";
}

TEST_F(KestruneVideoScreenTest, ALateReplyOfACancelledRunwayJobLeavesTheNextJobBusy)
{
    struct Row {
        const char* name;
        LoopbackServer::Response late;  // the cancelled job's poll reply
    };
    // The three ways a late poll can end: the provider reports failure, the call itself fails, or
    // a video is ready. Each would end the busy state if it were taken for the running job's
    // reply.
    const Row rows[] = {
        {"the provider failed the cancelled job", runwayStatus("FAILED")},
        {"the cancelled job's poll failed", failure()},
        {"the cancelled job's video is ready", runwayStatus("SUCCEEDED", {{"output", QJsonArray{videoUrl()}}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows count polls from one to three, so every row starts with an empty record.
        server.clearRequests();
        LoopbackServer::Response late = row.late;
        // The delay is in real milliseconds at the server. It holds the first poll's reply back
        // long enough for the cancel and the next create to overtake it.
        late.delayMs = 300;
        script.add("create_video_runway", {result(QJsonObject{{"response", QJsonObject{{"id", "task-old"}}}}),
                                           result(QJsonObject{{"response", QJsonObject{{"id", "task-new"}}}})});
        // Replies are handed out in the order of the requests: the late one goes to the cancelled
        // job's only poll, the two that follow to the new job.
        script.add("get_video_runway", {late, runwayStatus("RUNNING"), runwayStatus("RUNNING")});
        KestruneVideo* screen = openWithImage();
        screen->onDuration2();
        create(screen);
        // The user cancels while the first job's poll reply is on its way.
        ASSERT_TRUE(settle([&] { return requestsTo("get_video_runway") == 1; }));
        QTest::mouseClick(screen->cancelButton, Qt::LeftButton);
        clock().runPending();
        clock().runPending();
        expectIdle(screen);

        // The same screen creates again with its length still at ten seconds, so old and new job
        // share the screen and the stored status and id.
        create(screen);
        ASSERT_TRUE(settle([&] {
            return requestsTo("get_video_runway") == 2 && stored(RunwayVideoJob::generationStatusKey) == "RUNNING";
        }));
        ASSERT_TRUE(isBusy(screen));
        // Time for the cancelled job's reply, and any download it starts, to land.
        testing_support::waitUntil([&] {
            clock().runPending();
            return false;
        }, 800);

        // The condition above never holds, so it waited the full 800 ms, past the 300 ms delay.
        // The screen must still be busy with the newer job.
        EXPECT_TRUE(isBusy(screen));
        EXPECT_TRUE(screen->logic().isBusy());
        ASSERT_TRUE(screen->runwayJob);
        // The running job carries its own cancel mark. The cancel meant for the old job must not
        // have been passed on to it.
        EXPECT_FALSE(screen->runwayJob->createCancelled);
        EXPECT_EQ(stored(RunwayVideoJob::generationIdKey), "task-new");
        EXPECT_EQ(stored(RunwayVideoJob::generationStatusKey), "RUNNING");
        // This matters most for the row whose late reply names a finished video: nothing may be
        // saved for a job the user gave up.
        EXPECT_TRUE(documentsVideos().isEmpty());
        EXPECT_TRUE(DocumentManager::shared().getSortedObjects().isEmpty());
        // The newer job keeps polling.
        clock().advance(5.0);
        EXPECT_TRUE(settle([&] { return requestsTo("get_video_runway") == 3; }));

        // The newer job is cancelled and its screen dismissed, so that no poll of this row takes a
        // reply scripted for the next one.
        QTest::mouseClick(screen->cancelButton, Qt::LeftButton);
        clock().runPending();
        clock().runPending();
        platform::ui::Presenter::dismiss(screen, false);
        clock().runPending();
    }
}

TEST_F(KestruneVideoScreenTest, LeavingTheScreenEndsTheBusyStateButTheRunwayJobRunsOnToItsVideo)
{
    script.add("create_video_runway", {result(QJsonObject{{"response", QJsonObject{{"id", "task-3"}}}})});
    script.add("get_video_runway",
               {runwayStatus("RUNNING"), runwayStatus("SUCCEEDED", {{"output", QJsonArray{videoUrl()}}})});
    KestruneVideo* screen = openWithImage();
    screen->onDuration2();
    create(screen);
    ASSERT_TRUE(settle([&] { return stored(RunwayVideoJob::generationStatusKey) == "RUNNING"; }));
    ASSERT_TRUE(isBusy(screen));

    // Hiding the screen stands for leaving it while the object lives on, which is what allows the
    // job to deliver its video to it later.
    screen->hide();
    clock().runPending();
    clock().runPending();
    expectIdle(screen);
    // Status and id are both cleared from the settings, yet the job goes on in memory. The store
    // therefore no longer tells whether a job is running.
    EXPECT_EQ(stored(RunwayVideoJob::generationStatusKey), "NONE");
    EXPECT_EQ(stored(RunwayVideoJob::generationIdKey), "");

    // Shown again, nothing marks the runway job as running here.
    screen->show();
    // A screen looks for a running job a tenth of a second after it is shown. It finds none here,
    // since the model is not loading and the stored status was cleared.
    clock().advance(0.1);
    EXPECT_FALSE(screen->logic().isBusy());

    // The job was not cancelled: its next poll brings the video.
    clock().advance(5.0);
    ASSERT_TRUE(settle([&] { return screen->logic().state() == KestruneVideoLogic::State::showingVideo; }));
    // Two polls in all: the one before leaving and the one that brought the video. The job kept
    // its rhythm and was not started anew.
    EXPECT_EQ(requestsTo("get_video_runway"), 2);
    EXPECT_EQ(documentsVideos().size(), 1);
}

TEST_F(KestruneVideoScreenTest, AJobTheModelRunsShowsBusyOnOpeningAndAnotherCreateMeetsTheAlert)
{
    // Only the loading flag is raised, with no job behind it. That is enough to make the model
    // look occupied by a job begun elsewhere.
    manager().setIsLoading(true);
    KestruneVideo* screen = openWithImage();
    // Directly after opening there is no cancel button yet; the busy state is built by a check
    // that follows 0.1 s later.
    EXPECT_FALSE(screen->cancelButton);
    clock().advance(0.1);
    ASSERT_TRUE(isBusy(screen));
    // The check one second after load builds nothing twice.
    QPointer<QPushButton> firstCancel = screen->cancelButton;
    clock().advance(1.0);
    // The guarded pointer turns null if its button is destroyed, so equality means that the later
    // check kept the same button instead of building a new one.
    EXPECT_EQ(screen->cancelButton, firstCancel);
    EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("busyDots")).size(), 1);

    // Cancel stops the model's job.
    QTest::mouseClick(screen->cancelButton, Qt::LeftButton);
    clock().runPending();
    clock().runPending();
    // Cancel reaches the shared model even though this screen did not start the job.
    EXPECT_FALSE(manager().isLoading());
    expectIdle(screen);

    // Another screen's job: create is refused with the alert and sends nothing.
    manager().setIsLoading(true);
    QTest::mouseClick(screen->createButton, Qt::LeftButton);
    clock().advance(0.5);
    auto* alert = screen->findChild<PDLAlertController*>();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->dismissWithBackgroudTouch);
    EXPECT_EQ(requestsTo("create_video_pixverse_replicate"), 0);
    // The refused create never entered the busy state, so the button stays usable behind the
    // alert.
    EXPECT_TRUE(screen->createButton->isEnabled());
}

TEST_F(KestruneVideoScreenTest, ACreateWithoutAStartImageStartsNothing)
{
    KestruneVideo* screen = open();
    EXPECT_FALSE(screen->imageLoaded);
    QTest::mouseClick(screen->createButton, Qt::LeftButton);
    // Half a second is longer than the 0.3 s between tap and job, so a start that was merely
    // delayed would show here too.
    clock().advance(0.5);
    EXPECT_FALSE(screen->logic().isBusy());
    EXPECT_FALSE(screen->cancelButton);
    EXPECT_EQ(callableCount(), 0);
    EXPECT_TRUE(screen->createButton->isEnabled());
}

TEST_F(KestruneVideoScreenTest, SecondaryControlsChooseLengthsModelsTheGuideAndHandThePromptToTheOwner)
{
    // The address of the guide comes from the settings, so it must be in place before the guide
    // button is tapped.
    services().settings().set(KestruneVideo::promptGuideSetting, "https://guide.example/prompting");
    KestruneVideo* screen = openWithImage();
    EXPECT_EQ(screen->viewTitle->text(), "IMAGE TO VIDEO");
    EXPECT_EQ(screen->textView->toPlainText(), kStart);
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editModeText);

    // Five seconds is the length chosen on opening. The two buttons exclude each other, and the
    // "chosen" property records which one is marked.
    EXPECT_TRUE(screen->duration1Button->property("chosen").toBool());
    QTest::mouseClick(screen->duration2Button, Qt::LeftButton);
    EXPECT_EQ(screen->duration, 10);
    EXPECT_TRUE(screen->duration2Button->property("chosen").toBool());
    EXPECT_FALSE(screen->duration1Button->property("chosen").toBool());

    QTest::mouseClick(screen->SDXL_button, Qt::LeftButton);
    // The model is kept in the shared user and not in the screen, so the choice holds beyond this
    // screen.
    EXPECT_EQ(KestruneUser::shared().imageModel, IMAGE_MODELS::sdxl);
    EXPECT_TRUE(screen->SDXL_button->property("chosen").toBool());
    QTest::mouseClick(screen->DALLE_button, Qt::LeftButton);
    EXPECT_EQ(KestruneUser::shared().imageModel, IMAGE_MODELS::dalle);
    EXPECT_FALSE(screen->SDXL_button->property("chosen").toBool());

    {
        // While this recorder is in scope links are noted instead of opened, so no browser starts
        // during the test.
        platform::ui::LinkRecorder links;
        QTest::mouseClick(screen->promptGuideButton, Qt::LeftButton);
        EXPECT_EQ(links.opened, QList<QUrl>{QUrl("https://guide.example/prompting")});
        services().settings().set(KestruneVideo::promptGuideSetting, "file:///etc/passwd");
        QTest::mouseClick(screen->promptGuideButton, Qt::LeftButton);
        // The count stays at one: the setting is read anew on each tap, and an address that names
        // a local file is not opened.
        EXPECT_EQ(links.opened.size(), 1);
    }

    // Chips: the placeholder is replaced, other text gets ", " and the idea.
    screen->didSelectItemAtIndexPath(screen->collectionView, {0, 2});
    // Without ideas of the user the list is "+", "slow pan", "zoom in", so item 2 is "zoom in" and
    // item 1 "slow pan".
    EXPECT_EQ(screen->textView->toPlainText(), "zoom in");
    screen->didSelectItemAtIndexPath(screen->collectionView, {0, 1});
    EXPECT_EQ(screen->textView->toPlainText(), "zoom in, slow pan");

    // The second create hands the last prompt to the owner once the screen is gone.
    screen->demoImagesUsePrompt("a river at dawn");
    EXPECT_EQ(screen->textView->toPlainText(), "a river at dawn");
    // The second create closes the screen and lets it be destroyed, so the plain pointer must not
    // be used afterwards. The guarded one turns null and proves that the screen is gone.
    QPointer<KestruneVideo> alive(screen);
    QTest::mouseClick(screen->createButton2, Qt::LeftButton);
    clock().runPending();
    // Deferred deletions are not carried out by an ordinary round of the virtual clock, so they
    // are delivered here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(owner.prompts, QStringList{"a river at dawn"});
    EXPECT_FALSE(alive);
}

} // namespace

namespace {

// Finds a button by its exact title among the alert's descendants, and gives null when no button
// carries it.
AlertActionBase* alertButton(PDLAlertController* alert, const QString& title)
{
    for (AlertActionBase* action : alert->findChildren<AlertActionBase*>())
        if (action->text() == title)
            return action;
    return nullptr;
}

TEST_F(KestruneVideoScreenTest, AddingOrDeletingAnIdeaRebuildsTheVideoIdeas)
{
    KestruneUser::shared().addIdea("orbit");
    KestruneVideo* screen = openWithImage();
    ASSERT_EQ(screen->ideas, (QStringList{"+", "orbit", "slow pan", "zoom in"}));
    // Cells exist and have their places only after the layout has run; without it there might be
    // nothing to click on.
    screen->collectionView->layoutIfNeeded();
    auto centre = [&](int index) {
        CollectionViewCell* cell = screen->collectionView->cellForItemAtIndexPath({0, index});
        // An item without a cell gives (-1, -1), a point outside the viewport, so the click meets
        // no idea. The index is the position in the idea list, with "+" at 0.
        return cell ? cell->geometry().center() : QPoint(-1, -1);
    };

    // A right click on the user's idea offers to delete it.
    QTest::mouseClick(screen->collectionView->viewport(), Qt::RightButton, {}, centre(1));
    auto* confirm = screen->findChild<PDLAlertController*>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->alertDescription->text(), "Delete 'orbit'?");
    alertButton(confirm, "Delete")->click();
    clock().runPending();
    // The closed confirmation is destroyed before the next search, so it is not found among the
    // screen's alerts again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(KestruneUser::shared().ideas.isEmpty());
    EXPECT_EQ(screen->ideas, (QStringList{"+", "slow pan", "zoom in"}));

    // "+" adds one.
    screen->collectionView->layoutIfNeeded();
    QTest::mouseClick(screen->collectionView->viewport(), Qt::LeftButton, {}, centre(0));
    PDLAlertController* add = nullptr;
    // The screen may hold more than one alert, so the wanted one is picked by its title and not by
    // being the first child.
    for (PDLAlertController* alert : screen->findChildren<PDLAlertController*>())
        if (alert->alertTitle->text() == "Add Idea")
            add = alert;
    ASSERT_TRUE(add);
    ASSERT_EQ(add->textFields.size(), 1);
    add->textFields[0]->setText("tilt up");
    alertButton(add, "Save")->click();
    clock().runPending();
    // The new idea stands right after "+" and ahead of the catalogue's, the place where the
    // deleted one stood.
    EXPECT_EQ(screen->ideas, (QStringList{"+", "tilt up", "slow pan", "zoom in"}));
}

TEST_F(KestruneVideoScreenTest, APictureFileDroppedOverAShownVideoBecomesTheNextStartImage)
{
    // The first reply brings the video that is on show during the drop. The second lets the next
    // create fail, since only the picture it sends matters.
    script.add("create_video_pixverse_replicate",
               {result(QJsonObject{{"response", QJsonObject{{"output", videoUrl()}}}}), failure()});
    KestruneVideo* screen = openWithImage(picture(600, 400, Qt::red));
    create(screen);
    ASSERT_TRUE(settle([&] { return screen->logic().state() == KestruneVideoLogic::State::showingVideo; }));
    clock().runPending();

    const QDir dir(services().folders().temporary());
    ASSERT_TRUE(picture(30, 50, Qt::green).save(dir.filePath("portrait.png")));
    // This file has a picture's name but holds plain text, so only an attempt to decode it shows
    // that it is of no use.
    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QMimeData data;
    // The unreadable file comes first on purpose: the drop must pass over it and take the next one
    // that decodes, instead of giving up. The events keep only a pointer to this data, so it has
    // to outlive both of them.
    data.setUrls({QUrl::fromLocalFile(dir.filePath("notes.png")), QUrl::fromLocalFile(dir.filePath("portrait.png"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The picture need not be in place when the drop event returns, so its size is awaited. 768 x
    // 1280 is the portrait frame; the red start image was landscape.
    ASSERT_TRUE(settle([&] { return screen->image.size() == QSize(768, 1280); }));
    clock().runPending();

    EXPECT_EQ(screen->image.pixelColor(384, 640), QColor(Qt::green));
    EXPECT_TRUE(screen->videoView->isVisible()) << "the video stays until the next create";
    EXPECT_FALSE(screen->imageView->isVisible());
    EXPECT_FALSE(screen->extendButton->isEnabled());

    create(screen);
    ASSERT_TRUE(settle([&] { return requestsTo("create_video_pixverse_replicate") == 2; }));
    const QImage sentImage = decodedDataUrl(sent("create_video_pixverse_replicate").last().value("image").toString());
    EXPECT_EQ(sentImage.size(), QSize(768, 1280));
    // The upload is a JPEG, so pure green comes back only approximately. The red channel near 0
    // shows that it is not the first start image.
    EXPECT_NEAR(sentImage.pixelColor(384, 640).green(), 255, 24);
    EXPECT_NEAR(sentImage.pixelColor(384, 640).red(), 0, 24);
}

} // namespace

// However the screen is presented, and whoever presents it, it shows its
// close button, which closes it, and Escape closes it too.
TEST_F(KestruneVideoScreenTest, EveryPresentationShowsACloseButtonAndEscapeCloses)
{
    const platform::ui::PresentationStyle styles[] = {platform::ui::PresentationStyle::overFullScreen,
                                                      platform::ui::PresentationStyle::fullScreen,
                                                      platform::ui::PresentationStyle::formSheet};
    for (const auto style : styles) {
        // Closing by button and by Escape is tried for each of the three styles, six presentations
        // in all, each on a new screen.
        for (const bool byEscape : {false, true}) {
            SCOPED_TRACE(std::string(platform::ui::presentationStyleName(style)) + (byEscape ? ", Escape" : ", close"));
            // Opened through the launcher and not through open(), so the close button must appear
            // without any help from the fixture.
            ToolLauncher::present(GenerativeTool::video, picture(640, 480), window.get(), &owner, {.style = style});
            clock().runPending();
            ASSERT_FALSE(recorder.presentations.isEmpty());
            // The launcher's screen is fetched from the recorder's latest entry. The cast gives
            // null for another kind of screen, and the guarded pointer notices when the screen is
            // destroyed on closing.
            QPointer<KestruneVideo> screen = qobject_cast<KestruneVideo*>(recorder.presentations.last().screen);
            ASSERT_TRUE(screen);
            ASSERT_TRUE(platform::ui::Presenter::isPresented(screen));
            ASSERT_TRUE(screen->closeButton->isVisibleTo(window.get()));
            if (byEscape) {
                screen->setFocus();
                // The key goes to whatever widget has the focus, as it would from a keyboard, so
                // Escape must work even if a child of the screen holds it. With no focus at all it
                // is sent to the screen.
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen.data(),
                                Qt::Key_Escape);
            } else {
                QTest::mouseClick(screen->closeButton, Qt::LeftButton);
            }
            clock().runPending();
            // The screen may already be destroyed at this point, so the guarded pointer is tested
            // before the presenter is asked about it.
            EXPECT_FALSE(screen && platform::ui::Presenter::isPresented(screen));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
