// The frame walk the animated exports share, with seeks that complete later
// on the main queue: positions, `reflectionFrame`, one seek at a time in
// order, frames appended in order and handed on after the last, reversed for
// the two direction and boomerang combinations that run backward.
#include "editor/skyvideo/SkyFrameFill.h"
#include "editor/skyvideo/SkyFrameSampler.h"
#include "editor/skyvideo/SkyVideoTiming.h"
#include "platform/dispatch/Dispatch.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using platform::media::MediaTime;

class SkyFramesTest : public testing_support::ServicesTest {};

TEST_F(SkyFramesTest, slidingArithmetic)
{
    struct Duration {
        MediaTime length;
        std::optional<double> span;
    };
    const Duration durations[] = {
        {{109, 10}, 10.0},          // 10.9 s: the remainder is dropped
        {{12 * 12800, 12800}, 12.0},
        {{1000, 1000}, 1.0},
        {{3, 25}, 0.12},            // shorter than a second: its exact length
        {{999, 1000}, 0.999},
        {{5, 0}, std::nullopt},     // an indefinite length
    };
    for (const Duration& d : durations) {
        SCOPED_TRACE(d.length.value);
        const std::optional<double> span = sky_video::sliderDuration(d.length);
        ASSERT_EQ(span.has_value(), d.span.has_value());
        if (span) {
            EXPECT_DOUBLE_EQ(*span, *d.span);
        }
    }
    EXPECT_EQ(sky_video::sliderTime(0.5f, 10), (MediaTime{3000, 600}));
    EXPECT_EQ(sky_video::sliderTime(0.5f, 10).seconds(), 5.0);
    EXPECT_EQ(sky_video::sliderTime(1.0f, 12), (MediaTime{7200, 600}));
    EXPECT_FLOAT_EQ(sky_video::frameStep(25, 10), 0.004f);
    EXPECT_FLOAT_EQ(sky_video::frameStep(25, 0.12), 1.0f / 3.0f);
}

struct Walked {
    QList<float> reflectionFrames;
    QList<double> seekSeconds;
    QList<int> frameIndexes; // the seek each frame was taken after
    int seeksOpen = 0;
    int mostSeeksOpen = 0;
    QList<QImage> handedOver;
    int handOvers = 0;
    int seeksDoneAtHandOver = -1;
};

// Runs the walk with seeks completing on the main queue; each frame is a
// 1 × 1 picture whose red channel numbers the seek it followed.
Walked walk(platform::VirtualClock& clock, int frameCount, double duration, int direction, bool boomerang,
            int missingFrame = -1)
{
    auto w = std::make_shared<Walked>();
    auto seeksDone = std::make_shared<int>(0);
    sky_frames::Steps steps;
    steps.setReflectionFrame = [w](float t) { w->reflectionFrames.append(t); };
    steps.seek = [w, seeksDone](MediaTime time, std::function<void()> done) {
        w->seekSeconds.append(time.seconds());
        w->mostSeeksOpen = std::max(w->mostSeeksOpen, ++w->seeksOpen);
        platform::Dispatch::main([w, seeksDone, done] {
            --w->seeksOpen;
            ++*seeksDone;
            done();
        });
    };
    steps.frame = [w, missingFrame]() -> std::optional<QImage> {
        const int index = int(w->seekSeconds.size()) - 1;
        if (index == missingFrame)
            return std::nullopt;
        QImage frame(1, 1, QImage::Format_RGB32);
        frame.setPixel(0, 0, qRgb(index, 0, 0));
        w->frameIndexes.append(index);
        return frame;
    };
    steps.finished = [w, seeksDone](QList<QImage> frames) {
        w->handedOver = frames;
        ++w->handOvers;
        w->seeksDoneAtHandOver = *seeksDone;
    };
    sky_frames::sample(frameCount, duration, direction, boomerang, steps);
    if (frameCount > 0) {
        EXPECT_EQ(w->handOvers, 0) << "handed over before the seeks completed";
    }
    clock.runAll();
    return *w;
}

QList<int> order(const QList<QImage>& frames)
{
    QList<int> indexes;
    for (const QImage& frame : frames)
        indexes.append(qRed(frame.pixel(0, 0)));
    return indexes;
}

TEST_F(SkyFramesTest, fiftyFramesOverTenSecondsInOrderOneSeekAtATime)
{
    const Walked w = walk(clock(), 50, 10, 0, false);
    ASSERT_EQ(w.seekSeconds.size(), 50);
    ASSERT_EQ(w.reflectionFrames.size(), 50);
    for (int j = 0; j < 50; ++j) {
        EXPECT_NEAR(w.seekSeconds[j], 0.2 * j, 1e-9) << j;
        EXPECT_FLOAT_EQ(w.reflectionFrames[j], float(j) / 50.f) << j;
    }
    EXPECT_DOUBLE_EQ(w.seekSeconds.last(), 9.8);
    EXPECT_FLOAT_EQ(w.reflectionFrames.last(), 0.98f);
    EXPECT_EQ(w.mostSeeksOpen, 1);
    EXPECT_EQ(w.handOvers, 1);
    EXPECT_EQ(w.seeksDoneAtHandOver, 50);
    QList<int> forward;
    for (int j = 0; j < 50; ++j)
        forward.append(j);
    EXPECT_EQ(order(w.handedOver), forward);
}

TEST_F(SkyFramesTest, directionAndBoomerangDecideTheOrder)
{
    struct Case {
        int direction;
        bool boomerang;
        bool reversed;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{0, true, true}, Case{1, true, false}}) {
        SCOPED_TRACE(std::to_string(c.direction) + (c.boomerang ? " boomerang" : ""));
        EXPECT_EQ(sky_frames::reversed(c.direction, c.boomerang), c.reversed);
        const Walked w = walk(clock(), 4, 10, c.direction, c.boomerang);
        EXPECT_EQ(order(w.handedOver), c.reversed ? QList<int>({3, 2, 1, 0}) : QList<int>({0, 1, 2, 3}));
    }
}

TEST_F(SkyFramesTest, aMissingFrameIsLeftOutAndNoFramesHandOverAnEmptyList)
{
    const Walked w = walk(clock(), 4, 10, 0, false, 2);
    EXPECT_EQ(order(w.handedOver), QList<int>({0, 1, 3}));

    for (int count : {0, -3}) {
        const Walked none = walk(clock(), count, 10, 0, false);
        EXPECT_TRUE(none.seekSeconds.isEmpty());
        EXPECT_EQ(none.handOvers, 1);
        EXPECT_TRUE(none.handedOver.isEmpty());
    }
}

// A frame covers a sky of another shape by losing the centre-symmetric
// overhang of its longer side, never by leaving bands.
TEST_F(SkyFramesTest, aFrameIsCutToTheSkysShapeAroundItsCentre)
{
    struct Case {
        const char* name;
        QSize picture;
        QSizeF sky;
        QRect crop;
    };
    const Case cases[] = {
        {"16:9 clip over a 3:2 sky", {1280, 720}, {1500, 1000}, {100, 0, 1080, 720}},
        {"3:2 clip over a 16:9 sky", {1280, 854}, {1600, 900}, {0, 67, 1280, 720}},
        {"a scaled sky of the clip's shape", {1280, 720}, {320, 180}, {0, 0, 1280, 720}},
        {"within a pixel of the sky's shape", {1280, 853}, {1280, 854}, {0, 0, 1280, 853}},
        {"a sky rounded to whole points", {1280, 720}, {600, 338}, {0, 0, 1280, 720}},
        {"a small sky a few points taller than the clip", {1280, 720}, {600, 342}, {8, 0, 1263, 720}},
        {"a sky without a size", {1280, 720}, {0, 0}, {0, 0, 1280, 720}},
        {"no picture", {0, 0}, {1500, 1000}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sky_video::fillCrop(c.picture, c.sky), c.crop);
    }

    // The cut frame holds the middle of the clip's picture, pixel for pixel.
    QImage frame(1280, 720, QImage::Format_RGB32);
    for (int x = 0; x < frame.width(); ++x)
        for (int y = 0; y < frame.height(); ++y)
            frame.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40));
    const QImage filled = sky_video::filledFrame(frame, QSizeF(1500, 1000));
    ASSERT_EQ(filled.size(), QSize(1080, 720));
    EXPECT_EQ(filled.pixel(0, 0), frame.pixel(100, 0));
    EXPECT_EQ(filled.pixel(1079, 719), frame.pixel(1179, 719));
    EXPECT_EQ(sky_video::filledFrame(frame, QSizeF(640, 360)).cacheKey(), frame.cacheKey());
}

} // namespace
