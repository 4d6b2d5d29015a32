// The shipped tables, read from the build's resource folder: they load with
// real content, and every image a row names exists and decodes.
#include "catalogue/ControlType.h"
#include "catalogue/KestruneData.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "platform/resources/Resources.h"
#include "support/TestEnvironment.h"

#include <QImageReader>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Loads the tables of the real resource folder and checks both their content and the images they
// name. The fixture settles the folder first, then creates the scoped services and resets the two
// shared catalogues, so that each test starts with catalogues not yet loaded. One test checks row
// counts and IDs after loading; the other passes image names from the rows, and a list of fixed
// names, to expectImage.
class ShippedCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The build's resource folder, also when the runner did not pass it on.
        if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
            qputenv("VISTALOOM_RESOURCES", VL_TEST_RESOURCE_DIR);
        env = std::make_unique<testing_support::ScopedServices>();
        OELoadManager::resetShared();
        KestruneData::resetShared();
        // A fatal failure in SetUp makes the test framework skip the test body, so a missing build
        // gives this one message instead of a failure for each table.
        ASSERT_TRUE(platform::Resources::shared().exists("OEPresetTypes.txt"))
            << "resources not built at " << qPrintable(platform::Resources::shared().root());
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of setup: the shared catalogues go before the
        // services they were used with.
        OELoadManager::resetShared();
        KestruneData::resetShared();
        env.reset();
    }
    std::unique_ptr<testing_support::ScopedServices> env;
    // The fatal check returns from this helper alone, so the calling loop goes on and one run
    // reports each missing image. Reading the whole image, not just its header, also catches
    // truncated or damaged files.
    void expectImage(const QString& name, const QString& where)
    {
        const QString path = platform::Resources::shared().path(name);
        ASSERT_FALSE(path.isEmpty()) << qPrintable(where) << ": no image " << qPrintable(name);
        QImageReader reader(path);
        EXPECT_FALSE(reader.read().isNull()) << qPrintable(where) << ": " << qPrintable(name) << " does not decode";
    }
};

} // namespace

TEST_F(ShippedCatalogueTest, TablesLoadWithContent)
{
    auto& m = OELoadManager::shared();
    m.loadData();
    EXPECT_GE(m.presetTypes.size(), 16);
    QSet<qint64> sections;
    for (const auto& p : m.presetTypes)
        sections.insert(p->categoryID);
    EXPECT_GE(sections.size(), 4);
    // One category per tab of the element library.
    const QList<std::pair<const char*, qint64>> categories = {
        {"SKIES", 2}, {"ELEMENTS", 3}, {"OVERLAYS", 1}, {"REFLECTION", 1}, {"TEXT", 2}};
    // These counts are exact, unlike the lower bounds around them, so adding a category to a group
    // means changing this list.
    for (const auto& [group, count] : categories)
        EXPECT_EQ(m.getCategoryCountByGroupType(group), count) << group;
    EXPECT_GE(m.controlTypes.size(), 46);
    EXPECT_TRUE(m.getControlHelpText("vignette"));

    auto& d = KestruneData::shared();
    d.loadBlurTypes();
    d.loadStyleTypes();
    d.loadPromptDetails();
    d.loadAdjustmentTypes();
    d.loadInspirationImages();
    d.loadRemixStyleTypes();
    d.loadVideoPresetTypes();
    ASSERT_GE(d.blurTypes.size(), 3);
    // IDs have to run 0, 1, 2 in row order without gaps, so that an ID and its position in the
    // list agree.
    for (qsizetype i = 0; i < d.blurTypes.size(); ++i)
        EXPECT_EQ(d.blurTypes[i].blurTypeID, i);
    EXPECT_FALSE(d.styleTypes.isEmpty());
    EXPECT_GE(d.remixStyleTypes.size(), 2);
    EXPECT_GE(d.videoPresetTypes.size(), 3);
    EXPECT_EQ(d.videoPresetTypes[1].presetID, 1);
    EXPECT_FALSE(d.InspirationImages.isEmpty());
    EXPECT_FALSE(d.adjustmentTypes.isEmpty());
    bool imageIdeas = false, videoIdeas = false;
    // The conditional picks the flag itself, not its value: category 0 sets imageIdeas and any
    // other category sets videoIdeas.
    for (const auto& p : d.promptDetails)
        (p.categoryID == 0 ? imageIdeas : videoIdeas) = true;
    EXPECT_TRUE(imageIdeas && videoIdeas);
}

TEST_F(ShippedCatalogueTest, EveryNamedImageExistsAndDecodes)
{
    auto& m = OELoadManager::shared();
    m.loadData();
    for (const auto& p : m.presetTypes) {
        expectImage(*p->LUTPath, "preset LUTPath");
        for (const auto& optional : {p->grainPath, p->colorMapPath, p->displacement})
            if (optional)
                expectImage(*optional, "preset image");
    }
    for (const auto& e : m.elementTypes) {
        for (const auto& optional : {e->iconPath, e->imagePath})
            if (optional)
                expectImage(*optional, "element " + e->name.value_or(""));
        // A reflection cell may be empty as well as absent. The icon and image above get no such
        // exception: once present, they must name a real file.
        for (const auto& optional : {e->reflectionNormal, e->reflectionOverlay})
            if (optional && !optional->isEmpty())
                expectImage(*optional, "reflection " + e->name.value_or(""));
    }
    auto& d = KestruneData::shared();
    d.loadBlurTypes();
    d.loadStyleTypes();
    d.loadAdjustmentTypes();
    d.loadInspirationImages();
    d.loadRemixStyleTypes();
    d.loadVideoPresetTypes();
    for (const auto& t : d.blurTypes) {
        expectImage(t.maskImage, "blur mask");
        expectImage(t.iconPath, "blur icon");
    }
    for (const auto& t : d.styleTypes) {
        expectImage(t.iconPath, "style icon");
        expectImage(t.imagePath, "style demo");
    }
    for (const auto& t : d.remixStyleTypes)
        expectImage(t.iconPath, "remix icon");
    for (const auto& t : d.videoPresetTypes)
        expectImage(t.iconPath, "video preset icon");
    for (const auto& t : d.InspirationImages) {
        expectImage(t.imagePath, "inspiration image");
        expectImage(t.iconPath, "inspiration icon");
    }
    for (const auto& t : d.adjustmentTypes)
        expectImage(t.iconPath, "adjustment icon");
    // These names are checked apart from the rows because code can fall back on them:
    // blurTypeIcon1 and styleTypeIcon1, for example, stand in when a table has no icon column.
    // Some have no extension, so path() must find their file without one.
    for (const char* fixed : {"original.png", "blankMask.png", "blankMask100x100", "defaultImage.jpg",
                              "documentIcon.png", "filmGrain4.png", "smoothNormal3.png", "oceanSurface5.png",
                              "filterIcon.jpg", "blurTypeIcon1", "styleTypeIcon1", "spice_none_demo",
                              "video_none.jpg", "icon-lensBlur.png"})
        expectImage(fixed, "fixed");

    const QImage identity = platform::Resources::shared().image("original.png");
    ASSERT_EQ(identity.size(), QSize(512, 512));
    // Blue picks the 64-pixel tile, red and green run inside it.
    EXPECT_EQ(identity.pixelColor(63, 63), QColor(255, 255, 0));
    // The 512-pixel image holds 8 by 8 tiles of 64 pixels. This pixel, (511, 448), is in the last
    // tile, so blue is 255; inside the tile it is at x 63 and y 0, so red is 255 and green 0.
    EXPECT_EQ(identity.pixelColor(7 * 64 + 63, 7 * 64), QColor(255, 0, 255));
    const QImage photo = platform::Resources::shared().image("defaultImage.jpg");
    EXPECT_GE(photo.width(), 1024);
    // The cast comes before the multiplication, so the pixel count is computed in 64 bits and
    // cannot overflow an int.
    EXPECT_LE(qint64(photo.width()) * photo.height(), 4'000'000);
}
