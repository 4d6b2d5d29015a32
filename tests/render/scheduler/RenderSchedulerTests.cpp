// Renders off the main thread: requests folding while a render runs, the
// newest state winning, drafts of a reduced photograph, outputs that wait
// for the final picture, and the real render core behind it.
#include "../RenderTestSupport.h"

#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/RenderScheduler.h"
#include "render/kernels/KernelRegistry.h"

#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

using namespace render_test;

namespace {

// A scripted core: the "state" is a grey level put into the snapshot's
// photograph; the renderer answers with the photograph it was handed, so a
// delivered picture tells which state and which size were rendered.
class SchedulerTest : public testing_support::ServicesTest {
protected:
    SchedulerTest()
        : scheduler(
              [this](bool draft) {
                  snapshotsTaken.push_back(draft);
                  RenderSnapshot s;
                  s.photo = grey(photoSize.width(), photoSize.height(), state);
                  s.draft = draft;
                  return s;
              },
              [this](const RenderSnapshot& s) -> std::optional<QImage> {
                  ++renders;
                  renderedSizes.push_back(s.photo.size());
                  if (failRenders)
                      return std::nullopt;
                  return s.photo;
              })
    {
        scheduler.setDelivery([this](const ScheduledRender& r) { delivered.push_back(r); });
    }

    static int level(const QImage& picture) { return qRed(picture.pixel(0, 0)); }

    int state = 10;
    QSize photoSize{40, 30};
    bool failRenders = false;
    int renders = 0;
    std::vector<bool> snapshotsTaken;
    std::vector<QSize> renderedSizes;
    std::vector<ScheduledRender> delivered;
    RenderScheduler scheduler;
};

TEST_F(SchedulerTest, AFinalRenderArrivesOnTheMainQueue)
{
    const quint64 generation = scheduler.requestFinal();
    EXPECT_TRUE(delivered.empty()) << "nothing is delivered before the work has run";
    EXPECT_FALSE(scheduler.isIdle());
    clock().runAll();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].generation, generation);
    EXPECT_EQ(delivered[0].pass, RenderPass::final);
    EXPECT_EQ(level(delivered[0].image), 10);
    EXPECT_TRUE(scheduler.isIdle());
    EXPECT_EQ(scheduler.deliveredPass(), RenderPass::final);
}

TEST_F(SchedulerTest, RequestsDuringARenderFoldIntoOneWithTheNewestState)
{
    scheduler.requestDraft(1024);
    clock().runAll(1); // its worker renders it; the picture is on its way to the main queue
    for (int step = 1; step <= 5; ++step) { // a slider drag while the first draft renders
        state = 10 + step * 20;
        scheduler.requestDraft(1024);
    }
    clock().runAll();
    EXPECT_EQ(renders, 2) << "one render running, one waiting: no backlog";
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(level(delivered[0].image), 10);
    EXPECT_EQ(level(delivered[1].image), 110) << "the waiting render takes its snapshot when it starts";
    EXPECT_LT(delivered[0].generation, delivered[1].generation);
}

TEST_F(SchedulerTest, AFinalRequestStaysFinalWhenADraftFollowsIt)
{
    photoSize = QSize(2048, 1536);
    scheduler.requestDraft(1024);
    clock().runAll(1); // rendered, its picture not yet delivered
    state = 50;
    scheduler.requestFinal(); // released: waits
    state = 90;
    scheduler.requestDraft(1024); // the next drag starts before it ran
    clock().runAll();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].pass, RenderPass::draft);
    EXPECT_EQ(delivered[1].pass, RenderPass::final);
    EXPECT_EQ(level(delivered[1].image), 90);
    EXPECT_EQ(delivered[1].image.size(), QSize(2048, 1536));
    EXPECT_EQ(scheduler.deliveredPass(), RenderPass::final) << "no draft over the newer final";
}

TEST_F(SchedulerTest, DraftsRenderAReducedPhotographKeptBetweenRenders)
{
    photoSize = QSize(2048, 1536);
    scheduler.requestDraft(1024);
    clock().runAll();
    scheduler.requestDraft(2000);
    clock().runAll();
    scheduler.requestDraft(8000); // larger than the photograph: the photograph itself
    clock().runAll();
    scheduler.requestFinal();
    clock().runAll();
    const std::vector<QSize> expected{{1024, 768}, {2000, 1500}, {2048, 1536}, {2048, 1536}};
    EXPECT_EQ(renderedSizes, expected);
    EXPECT_EQ(snapshotsTaken, (std::vector<bool>{true, true, true, false}));
}

// A draft has one pixel per device pixel of the canvas, whatever the
// screen's pixel ratio: a 920 x 690 canvas at ratio 1 and at ratio 2.
TEST(RenderSchedulerProxy, LongSideIsTheCanvasLongSideInDevicePixels)
{
    struct Case {
        QSize canvas;
        int side;
    };
    for (const Case& c : {Case{{920, 690}, 920}, Case{{1840, 1380}, 1840}, Case{{600, 900}, 900},
                          Case{{300, 200}, 300}, Case{{0, 0}, 1024}, Case{{-5, 0}, 1024}})
        EXPECT_EQ(RenderScheduler::proxyLongSide(c.canvas), c.side) << c.canvas.width() << "x" << c.canvas.height();
}

TEST_F(SchedulerTest, ADraftOvertakenBeforeItStartsIsDroppedForTheNewerOne)
{
    struct Case {
        const char* name;
        bool finalFollows; // the newer request is a final (the finger lifted)
    };
    for (const Case& c : {Case{"draft after draft", false}, Case{"final after draft", true}}) {
        SCOPED_TRACE(c.name);
        renders = 0;
        delivered.clear();
        state = 10;
        scheduler.requestDraft(1024); // handed to a worker that has not started it
        state = 60;
        const quint64 newer = c.finalFollows ? scheduler.requestFinal() : scheduler.requestDraft(1024);
        clock().runAll();
        EXPECT_EQ(renders, 1) << "the overtaken draft is not rendered";
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].generation, newer);
        EXPECT_EQ(level(delivered[0].image), 60);
        EXPECT_TRUE(scheduler.isIdle());
    }
}

TEST_F(SchedulerTest, AnOvertakenFinalIsStillRendered)
{
    scheduler.requestFinal(); // outputs may wait for it
    state = 60;
    scheduler.requestDraft(1024);
    clock().runAll();
    EXPECT_EQ(renders, 2);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].pass, RenderPass::final);
}

TEST_F(SchedulerTest, SettleAnswersAtOnceWhenTheFinalPictureIsShown)
{
    scheduler.requestFinal();
    clock().runAll();
    std::optional<QImage> answer;
    bool answered = false;
    scheduler.settle([&](std::optional<QImage> picture) {
        answered = true;
        answer = std::move(picture);
    });
    EXPECT_TRUE(answered);
    ASSERT_TRUE(answer);
    EXPECT_EQ(level(*answer), 10);
    EXPECT_EQ(renders, 1);
}

TEST_F(SchedulerTest, SettleAfterADragWaitsForAFinalOfTheNewestState)
{
    photoSize = QSize(2048, 1536);
    scheduler.requestDraft(1024);
    clock().runAll();
    state = 70;
    scheduler.requestDraft(1024);
    std::optional<QImage> answer;
    scheduler.settle([&](std::optional<QImage> picture) { answer = std::move(picture); });
    EXPECT_FALSE(answer) << "an export never takes the draft on screen";
    clock().runAll();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), QSize(2048, 1536));
    EXPECT_EQ(level(*answer), 70);
}

TEST_F(SchedulerTest, SettleWhileTheNewestFinalRunsStartsNoOtherRender)
{
    scheduler.requestFinal();
    int answers = 0;
    scheduler.settle([&](std::optional<QImage> picture) { answers += picture ? 1 : 100; });
    scheduler.settle([&](std::optional<QImage> picture) { answers += picture ? 1 : 100; });
    clock().runAll();
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(renders, 1);
}

TEST_F(SchedulerTest, AFailedFinalAnswersSettleWithNoPictureAndKeepsTheShownOne)
{
    scheduler.requestFinal();
    clock().runAll();
    state = 200;
    failRenders = true;
    scheduler.requestDraft(1024);
    bool answered = false;
    std::optional<QImage> answer = QImage(1, 1, QImage::Format_RGB32);
    scheduler.settle([&](std::optional<QImage> picture) {
        answered = true;
        answer = std::move(picture);
    });
    clock().runAll();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(answer);
    ASSERT_EQ(delivered.size(), 1u) << "failed renders deliver nothing";
    EXPECT_EQ(level(delivered[0].image), 10);
}

TEST_F(SchedulerTest, ASchedulerGoneBeforeItsRenderEndsDeliversNothing)
{
    std::vector<ScheduledRender> late;
    {
        RenderScheduler shortLived([](bool) { return RenderSnapshot{}; },
                                   [](const RenderSnapshot&) { return std::optional<QImage>(grey(2, 2, 1)); });
        shortLived.setDelivery([&](const ScheduledRender& r) { late.push_back(r); });
        shortLived.requestFinal();
        shortLived.settle([&](std::optional<QImage>) { late.push_back({}); });
    }
    clock().runAll();
    EXPECT_TRUE(late.empty());
}

TEST_F(SchedulerTest, ADeliveryMayAskForTheNextRender)
{
    int chained = 0;
    scheduler.setDelivery([&](const ScheduledRender& r) {
        delivered.push_back(r);
        if (++chained < 3) {
            state += 1;
            scheduler.requestFinal();
        }
    });
    scheduler.requestFinal();
    clock().runAll();
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(level(delivered[2].image), 12);
}

TEST_F(SchedulerTest, EveryFinalThatEndsIsReportedAfterItsDelivery)
{
    std::vector<std::pair<quint64, size_t>> ended; // generation, pictures delivered by then
    scheduler.setFinalEnded([&](quint64 generation) { ended.emplace_back(generation, delivered.size()); });
    const quint64 first = scheduler.requestFinal();
    clock().runAll();
    scheduler.requestDraft(1024);
    clock().runAll();
    failRenders = true;
    const quint64 failed = scheduler.requestFinal();
    clock().runAll();
    ASSERT_EQ(ended.size(), 2u) << "drafts are not reported";
    EXPECT_EQ(ended[0], std::make_pair(first, size_t(1))) << "reported after the picture was delivered";
    EXPECT_EQ(ended[1], std::make_pair(failed, size_t(2))) << "a final without a picture is reported too";
}

TEST_F(SchedulerTest, DiscardedRendersDeliverNothingAndOutputsWaitForTheNewPhotograph)
{
    scheduler.requestFinal();
    clock().runAll();
    scheduler.requestFinal(); // in flight when the photograph is replaced
    state = 120;              // the new photograph
    scheduler.discardResults();
    std::optional<QImage> answer;
    scheduler.settle([&](std::optional<QImage> picture) { answer = std::move(picture); });
    clock().runAll();
    ASSERT_TRUE(answer);
    EXPECT_EQ(level(*answer), 120) << "the output waits for a render of the new photograph";
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(level(delivered[1].image), 120) << "the replaced photograph's render never reaches the canvas";

    // Nothing in flight: the shown picture is of the old photograph, so a
    // settle renders again.
    state = 30;
    scheduler.discardResults();
    const int before = renders;
    answer.reset();
    scheduler.settle([&](std::optional<QImage> picture) { answer = std::move(picture); });
    clock().runAll();
    EXPECT_EQ(renders, before + 1);
    ASSERT_TRUE(answer);
    EXPECT_EQ(level(*answer), 30);
}

// The scheduler over the real render core: the picture it delivers is the
// core's own render of the live state, and a change made while a render runs
// is in the next one.
class SchedulerOverCoreTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        OELoadManager::resetShared();
        KestruneData::resetShared();
        OELoadManager::shared().loadData();
        core = std::make_unique<KestruneCore>(KernelRegistry::shared());
        core->context = std::make_shared<RenderContext>();
        image = std::make_shared<OEImage>(pattern(64, 48));
        image->edgeImage = grey(16, 16, 128);
        core->setImage(image);
    }
    void TearDown() override
    {
        core.reset();
        OELoadManager::resetShared();
        KestruneData::resetShared();
    }
    std::unique_ptr<KestruneCore> core;
    std::shared_ptr<OEImage> image;
};

TEST_F(SchedulerOverCoreTest, DeliversTheCoresRenderOfTheNewestState)
{
    RenderScheduler scheduler(*core);
    std::vector<ScheduledRender> delivered;
    scheduler.setDelivery([&](const ScheduledRender& r) { delivered.push_back(r); });

    scheduler.requestFinal();
    image->ip->exposure = 1.5f; // changed while the first render runs
    scheduler.requestDraft(1024);
    clock().runAll();

    ASSERT_EQ(delivered.size(), 2u);
    const QImage brighter = *core->renderImage(false, false);
    image->ip->exposure = 0.f;
    const QImage plain = *core->renderImage(false, false);
    EXPECT_EQ(maxDifference(delivered[0].image, plain), 0);
    EXPECT_EQ(maxDifference(delivered[1].image, brighter), 0);
    EXPECT_GT(maxDifference(plain, brighter), 10);
}

} // namespace
