// The render core over the real catalogue and resources: presets written
// into the live record, preset selection, thumbnails, renders of the base
// photo and the snapshot a render works on.
#include "RenderTestSupport.h"

#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/KernelRegistry.h"

#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>

using namespace render_test;

namespace {

// The fixture gives each test a newly loaded catalogue and a core with its own render context, but
// no photo. A test calls install() for the photo, then changes the live record through image->ip
// and checks what the core makes of it.
class KestruneCoreTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // Both objects are shared by the whole process, so presets or blur types left by an
        // earlier test must go before loadData() fills the catalogue again.
        OELoadManager::resetShared();
        KestruneData::resetShared();
        OELoadManager::shared().loadData();
        // The tests use presets by number, 5 among them, so the catalogue must hold at least six.
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, which would otherwise
        // dereference a null core.
        ASSERT_GT(OELoadManager::shared().presetTypes.size(), 5);
        core = std::make_unique<KestruneCore>(KernelRegistry::shared());
        core->context = std::make_shared<RenderContext>();
    }
    void TearDown() override
    {
        core.reset();
        OELoadManager::resetShared();
        KestruneData::resetShared();
    }
    // Returns the same object the core now holds, so whatever a test changes in the returned image
    // is seen by the core's next snapshot.
    std::shared_ptr<OEImage> install(const QImage& photo)
    {
        auto image = std::make_shared<OEImage>(photo);
        // The edge image guides the colour stage; a render without one
        // yields nothing, so give every photo one.
        if (image->edgeImage.isNull())
            image->edgeImage = grey(16, 16, 128);
        core->setImage(image);
        return image;
    }
    std::unique_ptr<KestruneCore> core;
};

TEST_F(KestruneCoreTest, ApplyPresetWritesItsTwentyValuesAndNothingElse)
{
    auto image = install(pattern(30, 20));
    OEImageProperties& ip = *image->ip;
    ip.temperature = 0.4f;
    ip.tonecurve_inputPoint2 = 0.6f;
    ip.blur = 0.7f;
    ip.blurTypeID = 3;
    ip.exposure = 0.2f;
    // This is a copy, while ip refers to the live record. Writing the preset's values into the
    // copy later gives the expected record, so one comparison covers both the fields that must
    // change and those that must not.
    OEImageProperties before = ip;
    const auto noir = OELoadManager::shared().getPresetByType(14);
    ASSERT_TRUE(noir);
    core->applyPreset(14);
    EXPECT_EQ(core->preset->presetID, 14);
    EXPECT_NE(core->preset, noir); // a private copy
    writePresetValues(*noir, before);
    EXPECT_EQ(ip, before);
    EXPECT_EQ(ip.clarity, noir->clarity);
    EXPECT_EQ(ip.filmGrain, noir->grain);
    EXPECT_EQ(ip.colorShift, QVector3D(noir->colorShiftR, noir->colorShiftG, noir->colorShiftB));
    EXPECT_EQ(ip.temperature, 0.4f);
    EXPECT_EQ(ip.blurTypeID, 3);
    // A number the catalogue does not hold changes nothing.
    core->applyPreset(-4);
    EXPECT_EQ(core->preset->presetID, 14);
}

TEST_F(KestruneCoreTest, SelectPresetFallsBackToPresetZeroOutsideTheCatalogue)
{
    const qint64 count = OELoadManager::shared().presetTypes.size();
    struct Row {
        qint64 number;
        qint64 expected;
    };
    // The rows sit on both sides of the upper limit: count - 1 is the last number accepted and
    // count is the first to fall back to 0. The smallest qint64 shows that a negative number of
    // any size is refused before it can serve as an index.
    for (const Row& row : {Row{5, 5}, Row{count - 1, count - 1}, Row{count, 0}, Row{9999, 0}, Row{-1, 0},
                           Row{std::numeric_limits<qint64>::min(), 0}}) {
        core->selectPreset(row.number);
        EXPECT_EQ(core->preset->presetID, row.expected) << row.number;
    }
}

TEST_F(KestruneCoreTest, DefaultRenderReproducesThePhoto)
{
    install(pattern(40, 30));
    const auto picture = core->renderImage(false, false);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(40, 30));
    EXPECT_LE(maxDifference(*picture, pattern(40, 30)), 1);
}

TEST_F(KestruneCoreTest, RendersYieldNothingWithoutPhotoContextOrMask)
{
    // Nothing is installed yet, so this checks the missing photo. The steps below take away one
    // input at a time, with a photo in place.
    EXPECT_FALSE(core->renderImage(false, false));
    install(pattern(8, 8));
    core->setMaskImage(QImage());
    EXPECT_FALSE(core->renderImage(false, true));
    // The empty mask stops only a render whose second argument is true; this one does not need the
    // mask and must still succeed.
    EXPECT_TRUE(core->renderImage(false, false));
    core->context.reset();
    EXPECT_FALSE(core->renderImage(false, false));
}

TEST_F(KestruneCoreTest, ARenderWorksOnItsSnapshot)
{
    auto image = install(pattern(16, 12));
    // Must be taken before the edits below, since it has to hold the old exposure and the old
    // photo.
    const RenderSnapshot s = core->snapshot(false, false);
    const QImage first = *core->render(s);
    image->ip->exposure = 2.f;
    image->originalImage = grey(16, 12, 0);
    EXPECT_EQ(maxDifference(*core->render(s), first), 0);
    // The control for the line above: a new render takes a new snapshot and must show the edits.
    // Without it, edits that had no effect at all would pass unnoticed.
    EXPECT_GT(maxDifference(*core->renderImage(false, false), first), 10);
}

TEST_F(KestruneCoreTest, ThumbnailsAreSeventyPixelsAndLeaveTheLiveStateAlone)
{
    auto image = install(pattern(120, 80));
    // The 120 by 80 photo must give a square, and it is expected as soon as the photo is
    // installed, before any preset thumbnail is asked for.
    EXPECT_EQ(core->thumbnail0.size(), QSize(70, 70));
    image->ip->exposure = 0.3f;
    core->selectPreset(2);
    const auto presetBefore = core->preset;
    const OEImageProperties ipBefore = *image->ip;
    for (const auto& p : OELoadManager::shared().presetTypes) {
        const QImage thumb = core->presetThumbnail(p->presetID);
        SCOPED_TRACE(p->presetID);
        EXPECT_EQ(thumb.size(), QSize(70, 70));
        EXPECT_EQ(qAlpha(thumb.pixel(0, 0)), 0) << "rounded corner";
        EXPECT_EQ(qAlpha(thumb.pixel(35, 35)), 255);
        // The preset's values go into the separate record thumbnail_ip. Its grain must match after
        // each call, which shows that the record was rewritten for this preset and not left from
        // the one before.
        EXPECT_EQ(core->thumbnail_ip.filmGrain, p->grain);
    }
    EXPECT_EQ(*image->ip, ipBefore);
    // This compares pointers, so even an equal copy put in place of the selected preset would
    // fail. The next line catches a change of number inside the same object.
    EXPECT_EQ(core->preset, presetBefore);
    EXPECT_EQ(core->preset->presetID, 2);
}

TEST_F(KestruneCoreTest, ThumbnailsFallBackToTheFilterIcon)
{
    const QImage icon = services().resources().image("filterIcon.jpg");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(core->presetThumbnail(1), icon); // no photo yet
    install(pattern(20, 20));
    core->context.reset();
    EXPECT_EQ(core->presetThumbnail(1), icon); // nothing draws
}

// A name with a directory part and an empty name both give the default image. A plain name that is
// not found gives a null image instead, so the caller can tell a missing table from an unusable
// name.
TEST_F(KestruneCoreTest, ResourceNamesFromDocumentsArePlainNames)
{
    const QImage original = KestruneCore::resourceImage(std::nullopt, "original.png");
    ASSERT_FALSE(original.isNull());
    EXPECT_EQ(KestruneCore::resourceImage(QString("../tables/original.png"), "original.png"), original);
    EXPECT_EQ(KestruneCore::resourceImage(QString("/etc/passwd"), "original.png"), original);
    EXPECT_EQ(KestruneCore::resourceImage(QString(""), "original.png"), original);
    EXPECT_TRUE(KestruneCore::resourceImage(QString("no_such_table.png"), "original.png").isNull());
}

TEST_F(KestruneCoreTest, BlurTypeIndicesOutsideTheListGiveTheBlankMask)
{
    auto image = install(pattern(8, 8));
    KestruneData::shared().loadBlurTypes();
    image->ip->blur = 0.5f;
    // One index below the list, one far past its end and the largest qint64, where adding 1 in a
    // range check would overflow.
    for (qint64 index : {qint64(-1), qint64(100000), std::numeric_limits<qint64>::max()}) {
        image->ip->blurTypeID = index;
        EXPECT_EQ(core->snapshot(false, false).blurMaskImage, KestruneCore::blankMaskImage()) << index;
    }
}

TEST_F(KestruneCoreTest, TheCoreServesTheDocumentModel)
{
    auto image = install(pattern(8, 8));
    // The calls go through the interface on purpose: they show that its functions reach this core
    // and the same live record.
    RenderCoreInterface& model = *core;
    EXPECT_EQ(model.image(), image);
    model.applyPreset(3);
    EXPECT_EQ(image->ip->filmGrain, OELoadManager::shared().getPresetByType(3)->grain);
    EXPECT_FALSE(model.maskImage().isNull()); // the blank mask to start with
}

} // namespace

namespace {

TEST_F(KestruneCoreTest, BlurAddsTheLensStageToTheCoresRender)
{
    auto image = install(pattern(48, 32));
    KestruneData::shared().loadBlurTypes();
    // Rendered before blur is raised, so it stands for the picture without the lens stage.
    const QImage sharp = *core->renderImage(false, false);
    image->ip->blur = 1.f;
    const RenderSnapshot s = core->snapshot(true, false);
    const auto plan = preparePlan(renderChain(s, KernelRegistry::shared(), core->lensStage));
    ASSERT_TRUE(plan);
    // Only the first three names are compared. They fix the place of the lens, after the table and
    // before the colour stage, and leave later stages free to change.
    EXPECT_EQ(plan->stageNames().mid(0, 3), QStringList({"LUTKernel", "LensFilter", "ColorFilter"}));
    const auto blurred = core->renderImage(true, false);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->size(), sharp.size());
}

} // namespace
