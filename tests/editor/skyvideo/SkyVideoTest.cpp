// The sky video on the real editor, on the virtual clock: the set-up of a new
// and of a rebuilt sky, names that are not plain resource names, the frame
// step and its limits, the chased seeks of a drag, the frame a drag or a step
// puts into the sky (one element step each), "video busy", the end handler,
// the export frames and their hand-over to the writer. The player is
// checked on a clip written here.
#include "editor/skyvideo/SkyVideoLayer.h"
#include "editor/skyvideo/SkyVideoPlayer.h"
#include "editor/skyvideo/SkyVideoTiming.h"

#include "../EditorSingletons.h"
#include "ClipEncoder.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "model/OEElementProperties.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "platform/media/VideoReader.h"
#include "platform/resources/Resources.h"
#include "render/KestruneCore.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "support/LogLines.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::media::MediaTime;

const QString sampleName = QStringLiteral("sky_drifting_clouds.mp4");

QString samplePath()
{
    return platform::Resources::shared().path(QStringLiteral("sky_drifting_clouds"), QStringLiteral("mp4"));
}

// The frame of the sample video at `seconds`, read on its own.
QImage sampleFrame(double seconds)
{
    platform::media::VideoReader reader;
    EXPECT_TRUE(reader.open(samplePath()));
    return reader.frameAt(MediaTime::fromSeconds(seconds, 600)).value_or(QImage());
}

// The middle of `frame` that has the shape of `sky`'s picture area, found
// by the row width that shape gives the frame's height.
QImage middleOf(const QImage& frame, const ElementView* sky)
{
    const QSizeF area = sky->contentView->bounds().size();
    const int width = std::min(frame.width(), int(std::lround(frame.height() * area.width() / area.height())));
    return frame.copy((frame.width() - width) / 2, 0, width, frame.height()).convertToFormat(QImage::Format_RGB32);
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList capturedLines;
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    capturedLines.append(text);
}

struct CapturedLog {
    CapturedLog()
    {
        capturedLines.clear();
        previous = qInstallMessageHandler(captureMessages);
    }
    ~CapturedLog() { qInstallMessageHandler(previous); }
    testing_support::ProgramLogLines programLogLines;
    QtMessageHandler previous;
};

// An editor that keeps what reaches the video writer instead of writing it.
class RecordingEditor : public MainViewController {
public:
    struct HandOver {
        QList<QImage> frames;
        qint32 frameRate = 0;
        int repetitions = 0;
        bool boomerang = false;
        int crossFadeLength = 0;
        MediaTime playerTime;
        float reflectionFrame = -1;
    };
    QList<HandOver> handOvers;

    void buildVideoFromImageArray(QList<QImage> frames, qint32 frameRate, int repetitions, bool boomerang,
                                  int crossFadeLength) override
    {
        HandOver h{frames, frameRate, repetitions, boomerang, crossFadeLength, player1->currentTime(), -1};
        RenderCoreInterface* core = RenderCoreInterface::shared();
        if (core && core->image() && core->image()->ip)
            h.reflectionFrame = core->image()->ip->reflectionFrame;
        handOvers.append(h);
    }
};

class SkyVideoTest : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        // The render core as the program installs it at start.
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        EditorTest::SetUp();
        ASSERT_FALSE(samplePath().isEmpty()) << "the sample sky video is not among the resources";
        launch(std::make_unique<MainViewController>());
    }

    void launch(std::unique_ptr<MainViewController> made)
    {
        editor = std::move(made);
        editor->resize(1200, 800);
        editor->show();
        clock().runAll();
    }

    // A sky element at the bottom of the canvas, with a new element's state
    // unless `state` is given.
    ElementView* addSky(std::optional<ElementState> state = std::nullopt)
    {
        QImage picture(320, 180, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(90, 120, 200));
        auto* sky = new ElementView(new CanvasImageView(picture), 200);
        sky->ep->skyLayer = true;
        sky->ep->videoLayer = true;
        sky->setTag(ElementView::elementTag);
        editor->imageView->insertSubview(sky, 0);
        if (state) {
            sky->elementState = state;
            *sky->ep = state->ep;
        } else {
            sky->initElementState();
        }
        return sky;
    }

    ElementView* addVideoSky()
    {
        ElementView* sky = addSky();
        editor->setupSkyVideo(sky, sampleName);
        return sky;
    }

    void TearDown() override
    {
        EditorTest::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
    }

    int undoSteps() const { return int(ElementStore::shared().undoStack.size()); }
};

TEST_F(SkyVideoTest, aNewSkyStartsAtZeroWithTheVideosLengthAndRate)
{
    CapturedLog log;
    editor->skyVideoSlider->setValue(0.6f);
    ElementView* sky = addVideoSky();
    ASSERT_NE(editor->player1, nullptr);
    EXPECT_EQ(editor->player1->status(), SkyVideoPlayer::Status::readyToPlay);
    EXPECT_EQ(editor->skyVideoSlider->value(), 0.f);
    EXPECT_FALSE(editor->skyVideoSlider->isHidden());
    EXPECT_DOUBLE_EQ(sky->videoDuration, 12.0);
    EXPECT_FLOAT_EQ(sky->frameRate, 25.f);
    EXPECT_TRUE(capturedLines.contains(QStringLiteral("frameRate 25")));
    ASSERT_NE(sky->skyVideoView, nullptr);
    EXPECT_TRUE(sky->skyVideoView->isHidden());
    EXPECT_EQ(sky->skyVideoView->frame(), sky->contentView->frame());
    EXPECT_EQ(sky->subviews().last(), sky->skyVideoView);
    SkyVideoLayer* layer = SkyVideoLayer::in(sky->skyVideoView);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->player(), editor->player1.get());
    EXPECT_EQ(layer->frame(), QRectF(QPointF(0, 0), sky->skyVideoView->bounds().size()));
}

TEST_F(SkyVideoTest, aRebuiltSkyStartsAtItsStoredPositionWhenItsStateHoldsAFrame)
{
    struct Case {
        const char* name;
        QByteArray image;
        float expected;
    };
    QImage frame(320, 180, QImage::Format_RGB32);
    frame.fill(Qt::darkCyan);
    QImage blank(100, 100, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    const Case cases[] = {
        {"captured frame", png(frame), 0.37f},
        {"blank of a new state", png(blank), 0.f},
        {"bytes that are no picture", QByteArray("not a picture"), 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->removeAllElements();
        ElementState state;
        state.id = QUuid::createUuid();
        state.image = c.image;
        state.ep.skyLayer = true;
        state.ep.videoLayer = true;
        state.ep.videoTime = 0.37f;
        ElementView* sky = addSky(state);
        editor->skyVideoSlider->setValue(0.9f);
        editor->setupSkyVideo(sky, sampleName);
        EXPECT_FLOAT_EQ(editor->skyVideoSlider->value(), c.expected);
    }
}

TEST_F(SkyVideoTest, onlyAPlainResourceNameOpensAVideo)
{
    const QString outside = QDir(env.root()).filePath(QStringLiteral("outside.mp4"));
    ASSERT_TRUE(QFile::copy(samplePath(), outside));
    for (const QString& name : {outside, QStringLiteral("../videos/") + sampleName,
                                QStringLiteral("videos/") + sampleName, QStringLiteral("no_such_sky.mp4")}) {
        SCOPED_TRACE(name.toStdString());
        editor->removeAllElements();
        ElementView* sky = addSky();
        editor->setupSkyVideo(sky, name);
        EXPECT_EQ(editor->player1, nullptr);
        // The empty video view stays, visible; the slider and the step do nothing.
        ASSERT_NE(sky->skyVideoView, nullptr);
        EXPECT_FALSE(sky->skyVideoView->isHidden());
        const int steps = undoSteps();
        editor->stepSkyVideo(MainViewController::SkyVideoStep::forward);
        clock().runAll();
        EXPECT_EQ(editor->skyVideoSlider->value(), 0.f);
        EXPECT_EQ(undoSteps(), steps);
    }
    // The name without its extension finds the same video.
    editor->removeAllElements();
    editor->setupSkyVideo(addSky(), QStringLiteral("sky_drifting_clouds"));
    EXPECT_NE(editor->player1, nullptr);
}

TEST_F(SkyVideoTest, aStepMovesOneFrameAndStopsAtTheEnds)
{
    ElementView* sky = addVideoSky();
    // A ten-second span at 25 frames a second: one step is 0.004.
    sky->videoDuration = 10;
    struct Case {
        float from;
        MainViewController::SkyVideoStep step;
        float to;
        bool update;
    };
    using Step = MainViewController::SkyVideoStep;
    const Case cases[] = {
        {0.f, Step::forward, 0.004f, true},  {0.5f, Step::forward, 0.504f, true},
        {0.5f, Step::backward, 0.496f, true}, {0.002f, Step::backward, 0.f, true},
        {0.999f, Step::forward, 1.f, true},   {0.f, Step::backward, 0.f, false},
        {1.f, Step::forward, 1.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.step == Step::forward ? " forward" : " backward"));
        editor->skyVideoSlider->setValue(c.from);
        const int steps = undoSteps();
        editor->stepSkyVideo(c.step);
        EXPECT_NEAR(editor->skyVideoSlider->value(), c.to, 1e-6);
        EXPECT_EQ(sky->skyVideoView->isHidden(), !c.update);
        if (c.update) {
            EXPECT_FLOAT_EQ(sky->ep->videoTime, editor->skyVideoSlider->value());
            EXPECT_EQ(editor->chaseTime, sky_video::sliderTime(editor->skyVideoSlider->value(), 10));
        }
        clock().runAll();
        EXPECT_EQ(undoSteps(), steps + (c.update ? 1 : 0));
        EXPECT_TRUE(sky->skyVideoView->isHidden());
    }
}

TEST_F(SkyVideoTest, aStepPutsTheFrameAtTheNewPositionIntoTheSky)
{
    ElementView* sky = addVideoSky();
    editor->skyVideoSlider->setValue(0.5f);
    editor->stepSkyVideo(MainViewController::SkyVideoStep::forward);
    const double seconds = double(editor->skyVideoSlider->value()) * 12;
    clock().runAll();
    const QImage expected = sampleFrame(seconds);
    ASSERT_FALSE(expected.isNull());
    EXPECT_TRUE(sky->originalImage.convertToFormat(QImage::Format_RGB32) == expected);
    EXPECT_EQ(QImage::fromData(sky->elementState->image).convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(ElementStore::shared().undoStack.last().stateChangeType, StateChangeType::elementData);
    EXPECT_FALSE(editor->isVideoBusy);
    EXPECT_FALSE(editor->isSeekInProgress);
    EXPECT_EQ(editor->player1->currentFrame(), expected);
}

TEST_F(SkyVideoTest, theCataloguesVideoSkyAddedThroughTheEditorStepsThroughItsVideo)
{
    constexpr qint64 driftingClouds = 112;
    ElementView* sky = editor->addElement(driftingClouds, std::nullopt, 0, 0);
    ASSERT_NE(sky, nullptr);
    EXPECT_TRUE(sky->ep->videoLayer);
    ASSERT_NE(editor->player1, nullptr);
    EXPECT_EQ(editor->player1->status(), SkyVideoPlayer::Status::readyToPlay);
    EXPECT_FALSE(editor->skyVideoSlider->isHidden());
    EXPECT_TRUE(editor->slider->isHidden());
    EXPECT_DOUBLE_EQ(sky->videoDuration, 12.0);

    const int steps = undoSteps();
    editor->skyVideoSlider->setValue(0.25f);
    editor->stepSkyVideo(MainViewController::SkyVideoStep::forward);
    const double seconds = double(editor->skyVideoSlider->value()) * 12;
    clock().runAll();
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(sky->originalImage.convertToFormat(QImage::Format_RGB32), middleOf(sampleFrame(seconds), sky));
}

// The catalogue's video sky has a still of 3:2 and a clip of 16:9: every
// frame it shows covers the sky's picture area edge to edge as the still
// does, after a step, while and after a drag, in the export and when the
// sky is rebuilt from a frame kept in the clip's shape.
TEST_F(SkyVideoTest, theFramesOfASkyOfAnotherShapeFillItAsItsStillDoes)
{
    constexpr qint64 driftingClouds = 112;
    ElementView* sky = editor->addElement(driftingClouds, std::nullopt, 0, 0);
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(editor->player1, nullptr);
    const QRectF area = sky->contentView->bounds();
    ASSERT_GT(area.width() / area.height(), 1.45) << "the still is not of 3:2";
    const auto fills = [](const CanvasImageView* view) {
        const QRectF area = view->bounds();
        const QRectF shown = view->imageRect();
        return std::abs(shown.top() - area.top()) < 1 && std::abs(shown.bottom() - area.bottom()) < 1 &&
               std::abs(shown.left() - area.left()) < 1 && std::abs(shown.right() - area.right()) < 1;
    };
    EXPECT_TRUE(fills(sky->contentView)) << "the still itself leaves bands";

    editor->stepSkyVideo(MainViewController::SkyVideoStep::forward);
    const double stepped = double(editor->skyVideoSlider->value()) * 12;
    clock().runAll();
    EXPECT_TRUE(fills(sky->contentView)) << "a stepped frame leaves bands of the photo in the sky";
    EXPECT_EQ(sky->originalImage.convertToFormat(QImage::Format_RGB32), middleOf(sampleFrame(stepped), sky));
    EXPECT_EQ(QImage::fromData(sky->elementState->image).size(), sky->originalImage.size());

    // While the handle is held the live layer shows the frames over the
    // whole sky: no row of it is left transparent.
    PDLSlider* bar = editor->skyVideoSlider;
    editor->skySliderDidChange(bar, MainViewController::SkySliderPhase::began);
    bar->setValue(0.5f);
    editor->skySliderDidChange(bar, MainViewController::SkySliderPhase::moved);
    clock().runAll();
    SkyVideoLayer* layer = SkyVideoLayer::in(sky->skyVideoView);
    ASSERT_NE(layer, nullptr);
    const QImage live = layer->snapshotImage(1.0, layer->bounds()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(live.isNull());
    for (int y : {1, live.height() / 10, live.height() / 2, live.height() * 9 / 10, live.height() - 2})
        for (int x : {1, live.width() / 2, live.width() - 2})
            EXPECT_EQ(qAlpha(live.pixel(x, y)), 255) << "the live frame leaves the sky open at " << x << ", " << y;
    editor->skySliderDidChange(bar, MainViewController::SkySliderPhase::ended);
    EXPECT_TRUE(fills(sky->contentView)) << "the frame a drag leaves has bands";
    EXPECT_EQ(sky->originalImage.convertToFormat(QImage::Format_RGB32), middleOf(sampleFrame(6.0), sky));

    // The export's frames are cut alike.
    editor->exportImageGenerator = std::make_shared<platform::media::VideoReader>();
    ASSERT_TRUE(editor->exportImageGenerator->open(samplePath()));
    const std::optional<QImage> exported = editor->videoFrameImage();
    ASSERT_TRUE(exported.has_value());
    EXPECT_EQ(exported->convertToFormat(QImage::Format_RGB32), middleOf(sampleFrame(6.0), sky));

    // A sky rebuilt from a frame kept in the clip's own shape fills too.
    ElementState state = *sky->elementState;
    state.image = png(sampleFrame(3.0));
    state.ep.videoTime = 0.25f;
    editor->removeAllElements();
    ElementView* rebuilt = editor->addElement(driftingClouds, state, 0, 0);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(fills(rebuilt->contentView)) << "a rebuilt frame leaves bands";
    EXPECT_EQ(rebuilt->originalImage.convertToFormat(QImage::Format_RGB32), middleOf(sampleFrame(3.0), rebuilt));
}

TEST_F(SkyVideoTest, aSecondStepDuringAnUpdateOnlyMovesTheSlider)
{
    ElementView* sky = addVideoSky();
    sky->videoDuration = 10;
    CapturedLog log;
    const int steps = undoSteps();
    editor->stepSkyVideo(MainViewController::SkyVideoStep::forward);
    editor->stepSkyVideo(MainViewController::SkyVideoStep::forward);
    EXPECT_NEAR(editor->skyVideoSlider->value(), 0.008, 1e-6);
    EXPECT_EQ(capturedLines.filter(QStringLiteral("video busy")).size(), 1);
    EXPECT_TRUE(capturedLines.contains(QStringLiteral("self.isVideoBusy FALSE")));
    EXPECT_TRUE(capturedLines.contains(QStringLiteral("self.isVideoBusy TRUE")));
    clock().runAll();
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_FALSE(editor->isVideoBusy);
    // The next step brings the picture up to date.
    editor->stepSkyVideo(MainViewController::SkyVideoStep::forward);
    clock().runAll();
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_EQ(sky->originalImage.convertToFormat(QImage::Format_RGB32), sampleFrame(0.012 * 10));
}

TEST_F(SkyVideoTest, aDragChasesTheNewestTargetAndItsEndRecordsOneStep)
{
    ElementView* sky = addVideoSky();
    SkyVideoLayer* layer = SkyVideoLayer::in(sky->skyVideoView);
    QSignalSpy frames(editor->player1.get(), &SkyVideoPlayer::frameChanged);
    const int steps = undoSteps();
    PDLSlider* slider = editor->skyVideoSlider;

    editor->skySliderDidChange(slider, MainViewController::SkySliderPhase::began);
    EXPECT_FALSE(sky->skyVideoView->isHidden());
    for (float v : {0.1f, 0.2f, 0.3f, 0.5f}) {
        slider->setValue(v);
        editor->skySliderDidChange(slider, MainViewController::SkySliderPhase::moved);
    }
    // One seek runs; the later targets only replace the chase time.
    EXPECT_TRUE(editor->isSeekInProgress);
    EXPECT_EQ(editor->chaseTime, (MediaTime{3600, 600}));
    EXPECT_FLOAT_EQ(sky->ep->videoTime, 0.5f);
    clock().runAll();
    EXPECT_FALSE(editor->isSeekInProgress);
    EXPECT_LE(frames.size(), 2);
    const QImage atSix = sampleFrame(6.0);
    EXPECT_EQ(editor->player1->currentFrame(), atSix);
    // The live layer shows the frame while the drag goes on.
    EXPECT_EQ(layer->image(), atSix);
    EXPECT_EQ(undoSteps(), steps);

    editor->skySliderDidChange(slider, MainViewController::SkySliderPhase::ended);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(sky->skyVideoView->isHidden());
    EXPECT_EQ(sky->originalImage.convertToFormat(QImage::Format_RGB32), atSix);
    auto* core = dynamic_cast<KestruneCore*>(RenderCoreInterface::shared());
    ASSERT_NE(core, nullptr);
    // The sky's picture, now the 1280 × 720 frame, at 0.2 of its size.
    EXPECT_EQ(core->skyHistogram.size(), QSize(256, 144));
    clock().runAll();
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(SkyVideoTest, theEndHandlerPlaysFromTheStartAtTheVideosRate)
{
    addVideoSky();
    SkyVideoPlayer* player = editor->player1.get();
    QSignalSpy ended(player, &SkyVideoPlayer::didPlayToEndTime);
    editor->playerItemDidReachEnd1();
    clock().runPending();
    EXPECT_EQ(player->currentTime(), (MediaTime{0, 600}));
    EXPECT_EQ(player->rate(), 1.0);
    clock().advance(0.04 * 10 + 0.001);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 0.4);
    EXPECT_EQ(player->currentFrame(), sampleFrame(0.4));
    // At the end it says so, and the editor starts it again from the beginning.
    clock().advance(11.62);
    EXPECT_EQ(ended.size(), 1);
    clock().runPending();
    EXPECT_EQ(player->rate(), 1.0);
    EXPECT_LT(player->currentTime().seconds(), 0.1);
    clock().advance(0.04 * 5 + 0.001);
    EXPECT_GT(player->currentTime().seconds(), 0.1);
}

// A clip of 10.9 seconds: the player knows its exact length, the slider spans 10 s.
TEST(SkyVideoPlayerTest, aClipOfTenPointNineSecondsSpansTenOnTheSlider)
{
    testing_support::ScopedServices env;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.mp4"));
    clips::ClipEncoder encoder;
    ASSERT_TRUE(encoder.open(path, 32, 32, 10, 10)) << qPrintable(encoder.errorString());
    for (int i = 0; i < 109; ++i) {
        QImage frame(32, 32, QImage::Format_RGB32);
        frame.fill(QColor((i * 7) % 256, 100, 50));
        ASSERT_TRUE(encoder.addFrame(frame));
    }
    ASSERT_TRUE(encoder.finish());
    SkyVideoPlayer player(path);
    ASSERT_TRUE(player.hasCurrentItem()) << qPrintable(player.errorString());
    EXPECT_DOUBLE_EQ(player.duration().seconds(), 10.9);
    EXPECT_DOUBLE_EQ(player.nominalFrameRate(), 10.0);
    EXPECT_EQ(sky_video::sliderDuration(player.duration()), 10.0);
    EXPECT_EQ(sky_video::sliderTime(0.5f, 10).seconds(), 5.0);

    // Of three seeks asked at once only the newest finishes.
    QList<bool> finished;
    for (int t : {1, 2, 7})
        player.seek(MediaTime{t, 1}, [&finished](bool done) { finished.append(done); });
    EXPECT_EQ(player.currentTime(), (MediaTime{7, 1}));
    env.clock().runAll();
    EXPECT_EQ(finished, QList<bool>({false, false, true}));
    // Frame 70 of a red that grows by 7 a frame.
    EXPECT_NEAR(qRed(player.currentFrame().pixel(16, 16)), 490 % 256, 3);

    SkyVideoPlayer broken(folder.filePath(QStringLiteral("none.mp4")));
    EXPECT_EQ(broken.status(), SkyVideoPlayer::Status::failed);
    EXPECT_FALSE(broken.hasCurrentItem());
}

TEST_F(SkyVideoTest, exportFramesFollowTheVideoAndAreHandedOverAfterTheLast)
{
    auto* recording = new RecordingEditor;
    editor.reset();
    launch(std::unique_ptr<MainViewController>(recording));
    ElementView* sky = addVideoSky();
    sky->videoDuration = 10;
    recording->exportImageGenerator = std::make_shared<platform::media::VideoReader>();
    ASSERT_TRUE(recording->exportImageGenerator->open(samplePath()));
    // Eight frames, 1/8 s apart in the ten-second span: exact in float, and
    // enough to see the order and the reversal.
    recording->videoProperties.frameCount = 8;
    recording->videoProperties.frameRate = 12;
    recording->videoProperties.repetitions = 2;
    recording->exportWidth = 200;
    recording->skyVideoSlider->setValue(0.25f);

    // Forward, then backward without a boomerang.
    for (int direction : {0, 1}) {
        recording->videoProperties.direction = direction;
        recording->renderSkyFramesX();
        EXPECT_TRUE(recording->handOvers.size() == direction) << "handed over before the frames were taken";
        clock().runAll();
    }
    ASSERT_EQ(recording->handOvers.size(), 2);
    const RecordingEditor::HandOver& forward = recording->handOvers[0];
    const RecordingEditor::HandOver& backward = recording->handOvers[1];
    ASSERT_EQ(forward.frames.size(), 8);
    ASSERT_EQ(backward.frames.size(), 8);
    // Handed over after the last seek, 8.75 s, with the water at 0.875.
    EXPECT_EQ(forward.playerTime, (MediaTime{5250, 600}));
    EXPECT_FLOAT_EQ(forward.reflectionFrame, 0.875f);
    EXPECT_EQ(forward.frameRate, 12);
    EXPECT_EQ(forward.repetitions, 2);
    EXPECT_FALSE(forward.boomerang);
    EXPECT_EQ(forward.crossFadeLength, 12);
    const QSizeF photo = recording->imageView->image().deviceIndependentSize();
    EXPECT_EQ(forward.frames.first().size(), QSize(200, int(std::lround(200 * photo.height() / photo.width()))));
    // The sky moves from frame to frame, and backward is forward reversed.
    EXPECT_NE(forward.frames[0], forward.frames[4]);
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(backward.frames[7 - j], forward.frames[j]) << j;

    // 0.2 s after the hand-over the sky goes back to where the slider stood.
    EXPECT_FLOAT_EQ(recording->skyVideoSlider->value(), 0.25f);
    EXPECT_EQ(recording->player1->currentTime(), sky_video::sliderTime(0.25f, 10));
    EXPECT_EQ(sky->contentView->image().convertToFormat(QImage::Format_RGB32), sampleFrame(2.5));
}

} // namespace
