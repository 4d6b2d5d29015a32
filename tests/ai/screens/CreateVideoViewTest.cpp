// The video effects screen offscreen, in its tab host, against a scripted
// callable server on 127.0.0.1 and the virtual clock: what CREATE VIDEO sends
// for each kind of preset (and that an unknown or veo3 model sends nothing),
// the frame buttons per preset, the preset row, following the job model's
// presetID and tempImage (changes only), the busy and finished states with
// Import bringing the frames back, cancel, the prompt tools and the
// presets grid.
#include "ai/screens/CreateVideoView.h"

#include "ai/screens/CreateVideoViewFrameLook.h"
#include "ai/screens/CreateVideoViewHost.h"
#include "ai/screens/KestruneVideoView.h"
#include "ai/screens/VideoPresetButton.h"
#include "ai/screens/VideoPresetsView.h"
#include "ai/video/VideoJobFixture.h"
#include "app/KestruneManager.h"
#include "app/MainMenuSystem.h"
#include "catalogue/KestruneData.h"
#include "catalogue/PromptDetail.h"
#include "media/ImportImageButton.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/net/ImageDecoding.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "widgets/controls/DotGalaxy.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace video_test;

namespace {

// The model given here decides which callable the create button uses, if any, and the prompt ends
// up in the text field with a blank after it.
VideoPresetType preset(qint64 id, const QString& name, const QString& effect, const QString& model,
                       const QString& prompt)
{
    VideoPresetType p;
    p.presetID = id;
    p.name = name;
    p.effect = effect;
    p.model = model;
    p.prompt = prompt;
    p.iconPath = QStringLiteral("video_none.jpg");
    return p;
}

// The flat colour lets a single pixel identify the picture after it has been encoded, sent and
// decoded again. One test passes its own size to check that the frame keeps it.
QImage picture(QColor colour, int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The colour in the middle of a "data:image/jpg;base64," text's picture.
QColor dataUrlColour(const QJsonValue& value)
{
    // Returns an invalid colour when the field is missing, has another prefix or does not decode.
    // near() refuses invalid colours, so all these cases show up as a failed comparison.
    const QString text = value.toString();
    if (!text.startsWith(QLatin1String("data:image/jpg;base64,")))
        return {};
    // Everything after the first comma is the base64 text of the encoded picture.
    const QImage image =
        platform::decodeImage(QByteArray::fromBase64(text.mid(text.indexOf(QLatin1Char(',')) + 1).toLatin1()));
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Each channel may be off by up to 11, since encoding can shift colours slightly: 220 accepts 209
// to 231. Only the first colour is checked for validity, so the received one belongs there.
bool near(const QColor& a, const QColor& b)
{
    return a.isValid() && std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
           && std::abs(a.blue() - b.blue()) < 12;
}

// Gives each test new shared data, a known catalogue and a pasteboard of its own. Tests that need
// special values in the job model set them before calling open(), because the screen reacts only
// to changes that come after it was made.
class CreateVideoViewTest : public VideoJobTest {
protected:
    void SetUp() override
    {
        // Set only when the environment does not already choose a backend, and before any player
        // exists, because Qt Multimedia picks its backend when it is first used.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        VideoJobTest::SetUp();
        // The shared objects outlive a single test, so they are replaced before being filled;
        // otherwise presets or menu state from an earlier test would leak into this one.
        KestruneData::resetShared();
        KestruneManager::resetShared();
        // The copy test then writes to a pasteboard in memory and leaves the desktop's clipboard
        // alone. TearDown takes this backend out again.
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        KestruneData& data = KestruneData::shared();
        // Seven presets cover the kinds of model, and preset 1 is the one the row leaves out. They
        // must be in place before open() builds the buttons.
        data.videoPresetTypes = {
            preset(0, "None", "None", "pixverse", ""),
            preset(1, "Custom", "None", "pixverse", "never in the row"),
            preset(2, "Transform", "Morph", "pixverse", "morph between"),
            preset(3, "Orbit", "None", "pixverse", "camera orbits"),
            preset(4, "Inflate", "Inflate", "pika", "puffs up"),
            preset(5, "Cinema", "None", "veo3", "cinematic"),
            preset(6, "Other", "x", "runway", "another provider"),
        };
        // Ids 7 to 15 bring the catalogue to 16 presets. The extra buttons make the row wider than
        // a 700 pixel window, without which the centring tests would have nothing to scroll.
        for (int i = 7; i < 16; ++i)
            data.videoPresetTypes.append(preset(i, QStringLiteral("Extra %1").arg(i), "None", "pixverse",
                                                QStringLiteral("extra %1").arg(i)));
        // Cleared first so that the number of camera chips depends only on the five entries below.
        data.promptDetails.clear();
        // Each entry is id, category and text. Id 0 appears in both categories, so a chip row that
        // ignored the category would show "an image idea" as well.
        const QList<std::tuple<int, int, QString>> details = {
            {0, 0, "an image idea"}, {0, 1, "slow pan"}, {1, 1, "zoom in"}, {2, 1, "tilt up"}, {3, 1, "orbit left"}};
        for (const auto& [id, category, text] : details) {
            PromptDetail d;
            d.detailID = id;
            d.categoryID = category;
            d.detail = text;
            data.promptDetails.append(d);
        }
    }

    // Undoes SetUp from the inside out: first the widgets, then the work they left behind, then
    // the shared objects they followed, and the base fixture last.
    void TearDown() override
    {
        // Deletes the host and the screen with the window, while the shared objects the screen
        // follows still exist.
        window.reset();
        // Objects released with deleteLater are destroyed only when this event is delivered, and
        // no event loop is running here to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Timers still waiting on the virtual clock run now, so that none of them fires into the
        // next test.
        clock().runAll();
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        KestruneData::resetShared();
        KestruneManager::resetShared();
        VideoJobTest::TearDown();
    }

    // The screen in its host, filling a window, as the tab bar shows it.
    CreateVideoView* open(QSize size = QSize(1300, 900))
    {
        // The window owns the host as its child, so the returned pointer is valid until the window
        // is reset. A second call to open() in one test would destroy the first screen.
        window = std::make_unique<QWidget>();
        window->resize(size);
        host = new CreateVideoViewHost(window.get());
        // The window has no layout, so the host gets its size by hand.
        host->setGeometry(window->rect());
        window->show();
        // Delivers the show and layout events, and then the clock runs whatever is already due, so
        // that a test starts with a screen at rest.
        QCoreApplication::processEvents();
        clock().runPending();
        return host->createVideoView();
    }

    void tap(CreateVideoView* view, qint64 presetID)
    {
        // A preset without a button, such as preset 1, gives null here. The check then leaves only
        // this helper, and the calling test goes on with a recorded failure.
        VideoPresetButton* button = view->presetButton(presetID);
        ASSERT_TRUE(button) << presetID;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Owns the whole widget tree of a test. The host below is a guarded pointer and becomes null
    // when the window deletes it.
    std::unique_ptr<QWidget> window;
    QPointer<CreateVideoViewHost> host;
};

TEST_F(CreateVideoViewTest, CreateSendsThePresetsJobToTheServer)
{
    // The answers are used up one per call, so their number matches the rows below: three rows go
    // to this callable and one each to the other two. A failure ends the job without a finished
    // video, which leaves the frames on screen for the next row.
    script.add("create_video_pixverse_replicate", {failure(), failure(), failure()});
    script.add("create_video_pixverse_replicate2", {failure()});
    script.add("create_video_pikaffects", {failure()});

    // Only the fields named in a row are compared, so other fields in the request are free. With
    // no preset tapped the text is empty and "Slow motion" is sent in its place.
    struct Row {
        const char* name;
        qint64 presetID;  // -1: no preset tapped
        bool lastFrame;
        QString typed;    // appended after the preset's text when not empty
        QString callable; // empty: nothing is sent
        QJsonObject fields;
    } rows[] = {
        {"before any preset", -1, false, "", "create_video_pixverse_replicate",
         {{"effect", "None"}, {"duration", 5}, {"prompt", "Slow motion"}, {"quality", "720p"}}},
        {"a pixverse camera preset", 3, false, "", "create_video_pixverse_replicate",
         {{"effect", "None"}, {"duration", 5}, {"prompt", "camera orbits "}}},
        {"the None preset", 0, false, "", "create_video_pixverse_replicate",
         {{"effect", "None"}, {"prompt", "Static "}}},
        {"Transform: two frames, effect None", 2, true, "", "create_video_pixverse_replicate2",
         {{"effect", "None"}, {"prompt", "morph between "}}},
        {"pika: the preset's prompt, a comma, the field", 4, false, "bigger", "create_video_pikaffects",
         {{"pikaffect", "Inflate"}, {"pomptText", "puffs up, puffs up bigger"}, {"resolution", "720p"}}},
        {"an unknown model", 6, false, "", "", {}},
        {"veo3", 5, false, "", "", {}},
    };
    // One screen serves all rows, so every row begins with what the last one left. That is why the
    // frames are set again each time and the prompt is cleared at the end.
    CreateVideoView* view = open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.presetID >= 0)
            tap(view, row.presetID);
        ASSERT_FALSE(manager().isLoading());
        // The keys land after the preset's text, giving "puffs up bigger". Pika then puts the
        // preset's prompt in front, so "puffs up, puffs up bigger" is sent.
        if (!row.typed.isEmpty())
            QTest::keyClicks(view->promptField, row.typed);
        view->frameButtons.first()->setImportedImage(picture(QColor(220, 30, 30)));
        if (row.lastFrame) {
            ASSERT_EQ(view->frameButtons.size(), 2);
            view->frameButtons.at(1)->setImportedImage(picture(QColor(30, 30, 220)));
        }
        // Calls add up over the rows, so both counts are taken before the click and the checks
        // compare against them instead of fixed numbers.
        const int before = callableCount();
        const int sentBefore = row.callable.isEmpty() ? 0 : int(sent(row.callable).size());
        ASSERT_TRUE(view->createButton->isEnabled());
        QTest::mouseClick(view->createButton, Qt::LeftButton);
        if (row.callable.isEmpty()) {
            settle([] { return true; });
            EXPECT_EQ(callableCount(), before) << "nothing is sent";
            EXPECT_FALSE(manager().isLoading());
            continue;
        }
        EXPECT_TRUE(manager().isLoading());
        EXPECT_FALSE(view->createButton->isEnabled()) << "disabled while the job runs";
        // Waits for the call to arrive and for the job to end. Waiting for the call alone could
        // leave the job running, and the next row could not press the button.
        ASSERT_TRUE(settle([&] { return sent(row.callable).size() == sentBefore + 1 && !manager().isLoading(); }));
        EXPECT_EQ(callableCount(), before + 1);
        const QJsonObject data = sent(row.callable).last();
        // Goes through the expected fields only, and names the key when a value differs.
        for (auto it = row.fields.constBegin(); it != row.fields.constEnd(); ++it)
            EXPECT_EQ(data.value(it.key()), it.value()) << it.key().toStdString();
        // The middle pixel proves that the first frame was sent as the image; red here and blue
        // for the last frame would reveal a swap.
        EXPECT_TRUE(near(dataUrlColour(data.value("image")), QColor(220, 30, 30)));
        if (row.lastFrame) {
            EXPECT_TRUE(near(dataUrlColour(data.value("last_frame_image")), QColor(30, 30, 220)));
        }
        // Without this, the words of one row would still be in the field if the next row did not
        // apply a preset of its own.
        view->clearPrompt();
    }
}

// Goes from one frame to two and back, then to veo3 and back, and checks at each stop which
// pictures the buttons still hold.
TEST_F(CreateVideoViewTest, FrameButtonsFollowThePreset)
{
    CreateVideoView* view = open();
    ASSERT_EQ(view->frameButtons.size(), 1);
    EXPECT_EQ(view->frameButtons.first()->imageName(), "Import an image");
    EXPECT_DOUBLE_EQ(view->frameButtons.first()->imageHeight(), 200.0);
    EXPECT_FALSE(view->createButton->isEnabled()) << "no first frame";

    tap(view, 2);
    ASSERT_EQ(view->frameButtons.size(), 2);
    EXPECT_EQ(view->frameButtons.at(0)->imageName(), "First Frame");
    EXPECT_EQ(view->frameButtons.at(1)->imageName(), "Last Frame");
    view->frameButtons.at(0)->setImportedImage(picture(Qt::red));
    view->frameButtons.at(1)->setImportedImage(picture(Qt::blue));
    EXPECT_TRUE(view->createButton->isEnabled());

    // One frame for another preset; the last frame is kept for later.
    tap(view, 3);
    // Lets a frame button that was given up with deleteLater really go before the remaining ones
    // are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(view->frameButtons.size(), 1);
    EXPECT_EQ(view->frameButtons.first()->imageName(), "Import an image");
    EXPECT_FALSE(view->frameButtons.first()->importedImage().isNull());
    EXPECT_TRUE(view->logic().image2.has_value());
    tap(view, 2);
    ASSERT_EQ(view->frameButtons.size(), 2);
    // The last frame had no button under preset 3, so this picture comes back from the logic's
    // image2.
    EXPECT_EQ(view->frameButtons.at(1)->importedImage().pixelColor(0, 0), QColor(Qt::blue));

    // veo3: the frame is dimmed and disabled, create needs no frame.
    view->frameButtons.at(0)->setImportedImage(QImage());
    EXPECT_FALSE(view->createButton->isEnabled());
    tap(view, 5);
    ASSERT_EQ(view->frameButtons.size(), 1);
    // The pointer is used again after the next tap, which also checks that changing between two
    // presets with one frame keeps the button and its effect.
    CreateVideoViewFrameLook* fade = view->frameLook(0);
    ASSERT_TRUE(fade);
    EXPECT_EQ(view->frameButtons.first()->graphicsEffect(), fade);
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.3);
    EXPECT_FALSE(view->frameButtons.first()->isEnabled());
    EXPECT_TRUE(view->createButton->isEnabled());
    tap(view, 3);
    EXPECT_DOUBLE_EQ(fade->opacity(), 1.0);
    EXPECT_TRUE(view->frameButtons.first()->isEnabled());
    // Back on a pixverse preset the rule about the first frame applies again, and that frame is
    // still empty.
    EXPECT_FALSE(view->createButton->isEnabled());
}

TEST_F(CreateVideoViewTest, PresetRowShowsEveryPresetButOneAndMarksTheSelected)
{
    CreateVideoView* view = open();
    const QList<VideoPresetType>& catalogue = KestruneData::shared().videoPresetTypes;
    ASSERT_EQ(view->presetButtons.size(), catalogue.size() - 1);
    // Null stands for "no button with this id"; both tap() and the lambda below depend on it.
    EXPECT_FALSE(view->presetButton(1));
    QStringList texts;
    for (VideoPresetButton* button : view->presetButtons)
        texts.append(button->text());
    EXPECT_EQ(texts.first(), "None");
    EXPECT_EQ(texts.at(1), "Transform");
    EXPECT_FALSE(texts.contains("Custom"));

    // Collects every marked button instead of asking for one, so a preset that stays marked after
    // another is chosen shows up as a second id.
    auto selected = [&] {
        QList<qint64> ids;
        for (const VideoPresetType& p : catalogue) {
            if (VideoPresetButton* b = view->presetButton(p.presetID); b && b->selected())
                ids.append(p.presetID);
        }
        return ids;
    };
    EXPECT_EQ(selected(), QList<qint64>({0}));
    tap(view, 4);
    EXPECT_EQ(selected(), QList<qint64>({4}));
    EXPECT_EQ(view->promptField->toPlainText(), "puffs up ");
    EXPECT_EQ(manager().presetID(), 0) << "a row tap does not write the job model";
    // The job model asking for preset 1 applies it, though the row has no button for it.
    manager().setPresetID(1);
    EXPECT_EQ(view->logic().effect_name, "Custom");
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(CreateVideoViewTest, FollowsOnlyChangesOfTheJobModel)
{
    // Both values are written before the screen exists. If it read them when it was made, it would
    // start on preset 3 with a green frame.
    manager().setPresetID(3);
    manager().setTempImage(picture(Qt::green));
    // The narrow window makes the preset row scroll, which the centring check below needs.
    CreateVideoView* view = open(QSize(700, 900));
    EXPECT_EQ(view->logic().presetID, 0) << "the initial value is not followed";
    EXPECT_FALSE(view->logic().image);
    EXPECT_TRUE(view->frameButtons.first()->importedImage().isNull());
    EXPECT_TRUE(view->promptField->toPlainText().isEmpty());

    // A new presetID: applied, selected, and centred in the row.
    manager().setPresetID(12);
    EXPECT_EQ(view->logic().presetID, 12);
    EXPECT_EQ(view->promptField->toPlainText(), "extra 12 ");
    VideoPresetButton* button = view->presetButton(12);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->selected());
    const QScrollBar* bar = view->presetScroll->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the row is wider than the screen";
    // The button's x is counted from the start of the row, so taking off the scroll value gives
    // its place in the visible part. Halving whole numbers can lose a pixel, hence the tolerance
    // of 1.
    const int centre = button->x() + button->width() / 2 - bar->value();
    EXPECT_NEAR(centre, view->presetScroll->viewport()->width() / 2, 1);

    // A new tempImage: the first frame, and preset 0 applied.
    manager().setTempImage(picture(QColor(10, 200, 10), 300, 200));
    ASSERT_TRUE(view->logic().image);
    EXPECT_EQ(view->frameButtons.first()->importedImage().size(), QSize(300, 200));
    EXPECT_EQ(view->logic().presetID, 0);
    EXPECT_EQ(view->promptField->toPlainText(), "Static ");
    EXPECT_TRUE(view->presetButton(0)->selected());
    EXPECT_FALSE(button->selected());
    EXPECT_TRUE(view->createButton->isEnabled());

    // No picture: the frame empties and create is off again.
    manager().setTempImage(std::nullopt);
    EXPECT_FALSE(view->logic().image);
    EXPECT_TRUE(view->frameButtons.first()->importedImage().isNull());
    EXPECT_FALSE(view->createButton->isEnabled());
}

// The window is built by hand because open() shows it at once, and here the preset has to change
// before that.
TEST_F(CreateVideoViewTest, APresetChosenWhileHiddenIsCentredWhenTheScreenShows)
{
    window = std::make_unique<QWidget>();
    window->resize(700, 900);
    host = new CreateVideoViewHost(window.get());
    host->setGeometry(window->rect());
    CreateVideoView* view = host->createVideoView();
    // The preset is taken right away, but a row that was never shown has no final widths to scroll
    // by, so the centring has to wait for the show.
    manager().setPresetID(13);
    EXPECT_EQ(view->logic().presetID, 13);
    window->show();
    QCoreApplication::processEvents();
    VideoPresetButton* button = view->presetButton(13);
    ASSERT_TRUE(button);
    const QScrollBar* bar = view->presetScroll->horizontalScrollBar();
    // A value above 0 shows that the row really scrolled; preset 13 lies well to the right in a
    // 700 pixel window.
    ASSERT_GT(bar->value(), 0);
    EXPECT_NEAR(button->x() + button->width() / 2 - bar->value(), view->presetScroll->viewport()->width() / 2, 1);
}

TEST_F(CreateVideoViewTest, BusyThenFinishedThenImportKeepsTheFrames)
{
    // The address of the finished video is read from output inside response.
    script.add("create_video_pixverse_replicate2", {result(QJsonObject{{"response", QJsonObject{{"output", videoUrl()}}}})});
    CreateVideoView* view = open();
    tap(view, 2);
    view->frameButtons.at(0)->setImportedImage(picture(Qt::red));
    view->frameButtons.at(1)->setImportedImage(picture(Qt::blue));
    // The typed words make the prompt differ from the preset's own text, so the comparison at the
    // end fails if Import applies the preset again.
    QTest::keyClicks(view->promptField, "with a twist");
    const QString prompt = view->promptField->toPlainText();

    QTest::mouseClick(view->createButton, Qt::LeftButton);
    // The click sets the flag before it returns, so the busy state can be checked without waiting.
    ASSERT_TRUE(manager().isLoading());
    EXPECT_EQ(view->state(), CreateVideoViewLogic::State::running);
    EXPECT_TRUE(view->busyOverlay->isVisible());
    EXPECT_TRUE(view->busyAnimation->isVisible());
    EXPECT_LE(view->busyAnimation->height(), 250);
    EXPECT_TRUE(view->cancelButton->isVisible());
    for (ImportImageButton* frame : view->frameButtons) {
        // Each frame carries its own effect, so with two frames both must be blurred.
        auto* blur = qobject_cast<CreateVideoViewFrameLook*>(frame->graphicsEffect());
        ASSERT_TRUE(blur);
        EXPECT_DOUBLE_EQ(blur->blurRadius(), 3.0);
        EXPECT_TRUE(frame->isEnabled()) << "a running job does not disable the frames";
    }
    EXPECT_FALSE(view->createButton->isEnabled());
    EXPECT_FALSE(view->resultSection->isVisible());

    ASSERT_TRUE(settle([&] { return manager().isComplete(); }));
    EXPECT_EQ(view->state(), CreateVideoViewLogic::State::finished);
    EXPECT_FALSE(view->framesSection->isVisible());
    EXPECT_TRUE(view->resultSection->isVisible());
    EXPECT_EQ(view->savedLabel->text(), "Video saved to photos library.");
    ASSERT_TRUE(view->player);
    EXPECT_TRUE(view->player->source().isEmpty()) << "playback starts 0.2 s after the player shows";
    // The virtual clock moves on by exactly the delay, so the test does not wait in real time.
    clock().advance(0.2);
    EXPECT_EQ(view->player->source(), manager().videoURL());
    EXPECT_EQ(view->player->player()->playbackState(), QMediaPlayer::PlayingState);

    QTest::mouseClick(view->importButton, Qt::LeftButton);
    // Import takes back only the complete flag. The video's address stays, which is why the state
    // is ready and not finished, although a video is still there.
    EXPECT_FALSE(manager().isComplete());
    EXPECT_EQ(view->state(), CreateVideoViewLogic::State::ready);
    EXPECT_NE(view->player->player()->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_TRUE(view->framesSection->isVisible());
    EXPECT_FALSE(view->resultSection->isVisible());
    ASSERT_EQ(view->frameButtons.size(), 2);
    EXPECT_EQ(view->frameButtons.at(0)->importedImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(view->frameButtons.at(1)->importedImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(view->logic().presetID, 2);
    // The words typed after the preset's text are still in the field, so coming back did not start
    // the screen afresh.
    EXPECT_EQ(view->promptField->toPlainText(), prompt);
    EXPECT_TRUE(view->createButton->isEnabled());
    EXPECT_FALSE(manager().videoURL().isEmpty()) << "the old video stays until the next job";
}

TEST_F(CreateVideoViewTest, AVideoFinishedWhileHiddenPlaysWhenTheScreenShows)
{
    script.add("create_video_pixverse_replicate", {result(QJsonObject{{"response", QJsonObject{{"output", videoUrl()}}}})});
    CreateVideoView* view = open();
    view->frameButtons.first()->setImportedImage(picture(Qt::red));
    // Hides the screen the way a change of tab does, while it goes on following the job model.
    host->hide();
    // A job started elsewhere (or resumed) finishes while the tab is not shown.
    manager().createVideoPixverse(picture(Qt::red), std::nullopt, "elsewhere", 5, "None");
    ASSERT_TRUE(settle([&] { return manager().isComplete(); }));
    // A full second is longer than the playback delay, so a player scheduled while the screen was
    // hidden would exist by now.
    clock().advance(1.0);
    EXPECT_FALSE(view->player) << "no player is made for a hidden screen";

    host->show();
    EXPECT_TRUE(view->resultSection->isVisible());
    ASSERT_TRUE(view->player);
    // The delay counts from the moment the screen is shown and not from the end of the job, so
    // nothing is loaded yet.
    EXPECT_TRUE(view->player->source().isEmpty());
    clock().advance(CreateVideoView::playbackDelay);
    EXPECT_EQ(view->player->source(), manager().videoURL());
    EXPECT_EQ(view->player->player()->playbackState(), QMediaPlayer::PlayingState);
    // Leaving pauses it.
    host->hide();
    EXPECT_NE(view->player->player()->playbackState(), QMediaPlayer::PlayingState);
}

TEST_F(CreateVideoViewTest, CancelOverTheBusyAnimationBringsTheFramesBack)
{
    LoopbackServer::Response slow = failure();
    // The answer takes 3 seconds, so the job is certainly still running when cancel is clicked.
    slow.delayMs = 3000;
    script.add("create_video_pixverse_replicate", {slow});
    CreateVideoView* view = open();
    view->frameButtons.first()->setImportedImage(picture(Qt::red));
    QTest::mouseClick(view->createButton, Qt::LeftButton);
    ASSERT_TRUE(view->cancelButton->isVisible());
    QTest::mouseClick(view->cancelButton, Qt::LeftButton);
    // Cancelling ends the busy state within the click, without waiting for the slow answer.
    EXPECT_FALSE(manager().isLoading());
    EXPECT_FALSE(view->busyOverlay->isVisible());
    CreateVideoViewFrameLook* blur = view->frameLook(0);
    ASSERT_TRUE(blur);
    // The effect stays on the frame and only its radius goes to 0.
    EXPECT_DOUBLE_EQ(blur->blurRadius(), 0.0);
    EXPECT_TRUE(view->createButton->isEnabled());
    EXPECT_FALSE(view->frameButtons.first()->importedImage().isNull());
}

TEST_F(CreateVideoViewTest, PromptToolsAndCameraMovements)
{
    CreateVideoView* view = open();
    // List 0 holds the phrases with even ids and list 1 those with odd ids: 0 and 2 give "slow
    // pan" and "tilt up", 1 and 3 give "zoom in" and "orbit left".
    ASSERT_EQ(view->cameraChips[0].size(), 2);
    ASSERT_EQ(view->cameraChips[1].size(), 2);
    EXPECT_EQ(view->cameraChips[0].at(0)->text(), "slow pan");
    EXPECT_EQ(view->cameraChips[0].at(1)->text(), "tilt up");
    EXPECT_EQ(view->cameraChips[1].at(0)->text(), "zoom in");
    EXPECT_EQ(view->cameraChips[1].at(1)->text(), "orbit left");
    EXPECT_EQ(view->promptField->placeholderText(), "[Optional] Add camera movement.");

    QTest::mouseClick(view->cameraChips[1].at(0), Qt::LeftButton);
    EXPECT_EQ(view->promptField->toPlainText(), ", zoom in");
    QTest::mouseClick(view->cameraChips[0].at(1), Qt::LeftButton);
    // The second phrase comes from the other list and is still added at the end, so the order of
    // the clicks decides the order of the text.
    EXPECT_EQ(view->logic().textInput, ", zoom in, tilt up");

    QTest::mouseClick(view->copyButton, Qt::LeftButton);
    EXPECT_EQ(platform::ui::Pasteboard::general().data("public.plain-text"), QByteArray(", zoom in, tilt up"));
    QTest::mouseClick(view->clearButton, Qt::LeftButton);
    EXPECT_TRUE(view->promptField->toPlainText().isEmpty());
    EXPECT_TRUE(view->logic().textInput.isEmpty());
    // Clearing empties the field only; the text copied before remains on the pasteboard.
    EXPECT_EQ(platform::ui::Pasteboard::general().data("public.plain-text"), QByteArray(", zoom in, tilt up"));

    // Typing reaches the state; the field grows from 3 to at most 10 lines.
    const int lineHeight = view->promptField->fontMetrics().lineSpacing();
    // The height with no text is already that of 3 lines, so the growth below is counted from
    // there.
    const int empty = view->promptContainer->height();
    QTest::keyClicks(view->promptField, "one");
    EXPECT_EQ(view->logic().textInput, "one");
    EXPECT_EQ(view->promptContainer->height(), empty);
    view->promptField->setPlainText("1\n2\n3\n4\n5\n6");
    QCoreApplication::processEvents();
    // Six lines are 3 more than the smallest height shows.
    EXPECT_EQ(view->promptContainer->height(), empty + 3 * lineHeight);
    // Thirty repeats ending in a line break make 31 lines. The field stops at 10, which is 7 more
    // than the starting 3.
    view->promptField->setPlainText(QStringLiteral("line\n").repeated(30));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->promptContainer->height(), empty + 7 * lineHeight);
}

TEST_F(CreateVideoViewTest, TheGridOpensFromItsButtonAndFromTheJobModelsRequest)
{
    platform::ui::PresentationRecorder recorder(true);
    KestruneManager::shared().menuState = MenuState::editMode;
    // Read before the screen opens, because opening it is what switches the menu to editModeText
    // and rebuilds it.
    const int rebuilds = MainMenuSystem::main().rebuildCount();
    CreateVideoView* view = open(QSize(700, 900));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editModeText);
    EXPECT_GT(MainMenuSystem::main().rebuildCount(), rebuilds);

    QTest::mouseClick(view->gridButton, Qt::LeftButton);
    ASSERT_TRUE(view->presetsView);
    EXPECT_TRUE(view->logic().showPresetsView);
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations.first().style, platform::ui::PresentationStyle::fullScreen);
    EXPECT_EQ(view->presetsView->title(), "VIDEO FX");

    // A card: the job model's presetID, which the screen takes and centres.
    const int card = int(view->presetsView->cardPresets().size()) - 2;
    const qint64 chosen = view->presetsView->cardPresets().at(card).presetID;
    // The card writes the job model's presetID, and the screen follows that change as it would one
    // from anywhere else.
    view->presetsView->selectCard(card);
    EXPECT_EQ(manager().presetID(), chosen);
    EXPECT_EQ(view->logic().presetID, chosen);
    EXPECT_TRUE(view->presetButton(chosen)->selected());
    EXPECT_GT(view->presetScroll->horizontalScrollBar()->value(), 0);
    // Lets the closing run to its end on the virtual clock; the deferred delete then destroys the
    // grid, and the screen's pointer to it becomes null.
    clock().advance(0.3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view->presetsView);
    EXPECT_FALSE(view->logic().showPresetsView);

    // Another screen asks for the grid: it opens when the screen next comes into view.
    manager().setShowVideoPresets(true);
    EXPECT_FALSE(view->presetsView);
    host->hide();
    host->show();
    EXPECT_TRUE(view->presetsView);
    // The request is taken back once it is served, so the grid does not open again each time the
    // screen is shown.
    EXPECT_FALSE(manager().showVideoPresets());
    EXPECT_EQ(recorder.presentations.size(), 2);
}

} // namespace

TEST_F(CreateVideoViewTest, ViewVideoOpensTheFinishedVideoInTheViewer)
{
    // Create has to end in a finished video here, because the viewer button appears only then.
    script.add("create_video_pixverse_replicate", {result(QJsonObject{{"response", QJsonObject{{"output", videoUrl()}}}})});
    CreateVideoView* view = open();
    view->frameButtons.first()->setImportedImage(picture(Qt::red));
    // Only a finished video has the button.
    EXPECT_FALSE(view->viewerButton->isVisible());
    QTest::mouseClick(view->createButton, Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return manager().isComplete(); }));
    ASSERT_TRUE(view->viewerButton->isVisible());
    EXPECT_EQ(view->viewerButton->text(), "View Video");

    platform::ui::PresentationRecorder recorder(true);
    QTest::mouseClick(view->viewerButton, Qt::LeftButton);
    ASSERT_EQ(recorder.presentations.size(), 1);
    const platform::ui::PresentationRecord& shown = recorder.presentations.first();
    EXPECT_EQ(shown.className, "KestruneVideoView");
    EXPECT_EQ(shown.style, platform::ui::PresentationStyle::formSheet);
    EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200));
    EXPECT_EQ(shown.presenter, view);
    // The cast checks that the presented screen really is the viewer, and gives null otherwise.
    auto* viewer = qobject_cast<KestruneVideoView*>(shown.screen.data());
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(viewer->videoURL.has_value());
    EXPECT_EQ(*viewer->videoURL, manager().videoURL());
    // Its close button is named for screen readers and closes it.
    EXPECT_EQ(viewer->closeButton->accessibleName(), "Close");
    // Closing may delete the viewer, so it is held by a guarded pointer. The last check accepts
    // either ending: the viewer is gone, or it exists but is no longer presented.
    QPointer<KestruneVideoView> guard(viewer);
    QTest::mouseClick(viewer->closeButton, Qt::LeftButton);
    clock().runAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard && platform::ui::Presenter::isPresented(guard));
}

TEST_F(CreateVideoViewTest, TheHostsCloseButtonShowsOnlyWhenItIsClosable)
{
    CreateVideoView* view = open();
    EXPECT_EQ(view->frameButtons.first()->accessibleName(), "Import an image");
    EXPECT_EQ(view->gridButton->accessibleName(), "All Presets");
    // In the tab bar: no close button.
    EXPECT_FALSE(host->closeButton()->isVisible());

    // Presented on its own: the button at the top-right corner closes it.
    auto* own = new CreateVideoViewHost();
    own->setClosable(true);
    QPointer<CreateVideoViewHost> shown(own);
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    // Without the animation the host is in its place after one round of events, so the position of
    // the button can be checked at once.
    options.animated = false;
    platform::ui::Presenter::present(own, window.get(), options);
    QCoreApplication::processEvents();
    ASSERT_TRUE(own->closeButton()->isVisible());
    EXPECT_EQ(own->closeButton()->accessibleName(), "Close");
    // The bounds are loose, right half and top quarter, so that small changes in the margins do
    // not break the test.
    EXPECT_GT(own->closeButton()->x(), own->width() / 2);
    EXPECT_LT(own->closeButton()->y(), own->height() / 4);
    QTest::mouseClick(own->closeButton(), Qt::LeftButton);
    clock().runAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown && platform::ui::Presenter::isPresented(shown));
}

// A failed job ends the busy dots and says what failed in one alert; a job
// the user cancels ends without one.
TEST_F(CreateVideoViewTest, AFailedJobSaysWhatFailedAndACancelledOneDoesNot)
{
    // Has to exist before the job fails, so that the alert is recorded here.
    platform::ui::ActionSheetRecorder alerts;
    script.add("create_video_pixverse_replicate", {failure("the provider is down")});
    CreateVideoView* view = open();
    tap(view, 3);
    view->frameButtons.first()->setImportedImage(picture(QColor(220, 30, 30)));
    QTest::mouseClick(view->createButton, Qt::LeftButton);
    ASSERT_TRUE(manager().isLoading());
    ASSERT_TRUE(settle([&] { return !manager().isLoading(); }));
    // Runs what is due on the clock after the job has ended, so that the alert is up before it is
    // counted.
    clock().runPending();
    EXPECT_FALSE(view->busyOverlay->isVisible());
    ASSERT_EQ(alerts.presented.size(), 1);
    EXPECT_EQ(alerts.presented.first().title, QStringLiteral("Error"));
    // Compared with the job model's message and not with the server's words, so the wording may
    // change as long as both agree. The next check rules out that both are empty.
    EXPECT_EQ(alerts.presented.first().message, manager().errorMessage());
    EXPECT_FALSE(manager().errorMessage().isEmpty());
    ASSERT_TRUE(alerts.presented.first().sheet);
    // Answers the alert so that it does not stay open for the second half of the test.
    alerts.presented.first().sheet->triggerAction(QStringLiteral("OK"));
    clock().runPending();

    // Forgets the first alert, so anything found at the end can only come from the cancelled job.
    alerts.presented.clear();
    // The busy flag is set by hand, so cancelling is tested without a request that could bring in
    // a failure of its own.
    manager().setIsLoading(true);
    manager().cancelVideoJob();
    clock().runPending();
    EXPECT_TRUE(alerts.presented.isEmpty());
}

// The presets grid covers the window; Escape closes it as its close button does.
TEST_F(CreateVideoViewTest, EscapeClosesThePresetsGridAsItsCloseButtonDoes)
{
    platform::ui::PresentationRecorder recorder(true);
    CreateVideoView* view = open(QSize(700, 900));
    QTest::mouseClick(view->gridButton, Qt::LeftButton);
    ASSERT_TRUE(view->presetsView);
    // A separate guarded pointer shows that the grid itself was destroyed and not merely dropped
    // by the screen.
    QPointer<VideoPresetsView> grid = view->presetsView;
    // The key goes straight to the grid, so the test does not depend on which widget has the focus
    // offscreen.
    QTest::keyClick(grid, Qt::Key_Escape);
    clock().advance(0.3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(grid);
    EXPECT_FALSE(view->logic().showPresetsView);
    // Exactly one dismissal is recorded, so the key does not close the grid twice.
    EXPECT_EQ(recorder.dismissals.size(), 1);
}
