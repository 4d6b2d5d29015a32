// The AI catalogue tables: strict cell rules, fallbacks, error lines and the
// blur-mask lookup.
#include "catalogue/CatalogueCells.h"
#include "catalogue/KestruneData.h"
#include "catalogue/RoundingPrecision.h"
#include "catalogue/SliderValueRange.h"
#include "platform/resources/Resources.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes small tables and images into a temporary folder, loads them through a catalogue built on
// that folder, and checks how odd cells, missing columns and missing files turn into values. A
// test writes its files first, then calls data(), then the loaders. Separate tests without the
// fixture cover the strict number parsers, raw enumeration values and rounding.
class DataTest : public ::testing::Test {
protected:
    void write(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The catalogue is built from *resources, so resources has to be assigned first. Each call
    // replaces both objects, which makes a reference returned earlier invalid.
    KestruneData& data()
    {
        resources = std::make_unique<platform::Resources>(dir.path());
        catalogue = std::make_unique<KestruneData>(*resources);
        return *catalogue;
    }
    // Members are destroyed in reverse order, so the catalogue goes first, then the resources it
    // was built on, and the folder last.
    QTemporaryDir dir;
    std::unique_ptr<platform::Resources> resources;
    std::unique_ptr<KestruneData> catalogue;
};

} // namespace

TEST(AICellRulesTest, NumbersMustBeTheWholeCell)
{
    using namespace catalogue_cells;
    // The whole cell must be an optional sign and ASCII digits: spaces, a decimal point and the
    // Arabic digit U+0661 are refused. The largest 64-bit value passes, and one more gives no
    // value instead of wrapping.
    const QList<std::pair<QString, std::optional<qint64>>> integers = {
        {"12", 12}, {"+3", 3}, {"-7", -7}, {"", std::nullopt}, {"1.0", std::nullopt}, {"1 ", std::nullopt},
        {" 1", std::nullopt}, {"+", std::nullopt}, {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", std::nullopt}, {"\u0661", std::nullopt}};
    for (const auto& [cell, value] : integers)
        EXPECT_EQ(strictInteger(cell), value) << qPrintable(cell);
    const QList<std::pair<QString, std::optional<double>>> floats = {
        {"0.25", 0.25}, {"-1e3", -1000.0}, {"0x10", 16.0}, {"+.5", 0.5}, {"", std::nullopt},
        {"0.5 ", std::nullopt}, {" 0.5", std::nullopt}, {"abc", std::nullopt}, {"1,5", std::nullopt}};
    for (const auto& [cell, value] : floats)
        EXPECT_EQ(strictFloat(cell), value) << qPrintable(cell);
    EXPECT_TRUE(std::isinf(*strictFloat("inf")));
    // NaN does not equal itself, so it cannot go in the table above and needs its own check.
    EXPECT_TRUE(std::isnan(*strictFloat("nan")));
}

TEST_F(DataTest, BlurTypesFollowTheCellRules)
{
    // The literal is split after the byte order mark because the b of blurTypeID is a hex digit
    // and would be read as part of the escape. Row 1 has a method outside the known values and row
    // 2 one that is no number; both fall back to lensfilter. The quoted "0.5 " keeps its trailing
    // space, fails the strict parse and gives 0.4.
    write("blur_types_data.txt",
          "\xEF\xBB\xBF" "blurTypeID\tname\tblurMethod\tblurAspect\tdistortionCentered\tmaskImage\tuseMask\ttiltShiftX\n"
          "0\tLens\t3\t0.25\t1\tmask0.png\t1\t0.2\n"
          "1\tOdd\t9\tabc\ttrue\tnone.png\t\t\n"
          "2\tSpace\tx\t\"0.5 \"\tyes\t\t0\t 0.7\n"
          "3\tLead\t7\t 0.5\t\n");
    write("mask0.png", {});
    QImage mask(4, 4, QImage::Format_Grayscale8);
    mask.fill(200);
    ASSERT_TRUE(mask.save(dir.filePath("mask0.png")));
    // Size and brightness differ from the mask above, so the lookups below show which of the two
    // files was returned.
    QImage blank(2, 2, QImage::Format_Grayscale8);
    blank.fill(0);
    ASSERT_TRUE(blank.save(dir.filePath("blankMask.png")));

    auto& d = data();
    d.loadBlurTypes();
    ASSERT_EQ(d.blurTypes.size(), 4);
    const auto& t = d.blurTypes;
    EXPECT_EQ(t[0].blurTypeID, 0);  // the BOM is not part of the first column name
    EXPECT_EQ(t[0].blurMethod, BlurMethod::focusDrift);
    EXPECT_FLOAT_EQ(t[0].blurAspect, 0.25f);
    EXPECT_TRUE(t[0].distortionCentered);
    EXPECT_DOUBLE_EQ(t[0].tiltShift.x(), 0.2);
    EXPECT_DOUBLE_EQ(t[0].tiltShift.y(), 0.5);     // missing column
    EXPECT_EQ(t[0].iconPath, "blurTypeIcon1");     // missing column
    EXPECT_EQ(t[1].blurMethod, BlurMethod::lensfilter);
    EXPECT_FLOAT_EQ(t[1].blurAspect, 0.4f);
    // The flag is set by the 1 in row 0, but not by the word true here.
    EXPECT_FALSE(t[1].distortionCentered);
    EXPECT_FALSE(t[1].useMask);
    EXPECT_EQ(t[2].blurMethod, BlurMethod::lensfilter);
    EXPECT_FLOAT_EQ(t[2].blurAspect, 0.4f);        // space after the digits
    EXPECT_DOUBLE_EQ(t[2].tiltShift.x(), 0.7);     // the reader drops the leading space
    EXPECT_EQ(t[2].maskImage, "");
    EXPECT_EQ(t[3].blurMethod, BlurMethod::filmStretch);
    EXPECT_FLOAT_EQ(t[3].blurAspect, 0.5f);

    EXPECT_EQ(d.blurMaskImage(0).pixelColor(0, 0).red(), 200);
    EXPECT_EQ(d.blurMaskImage(1).size(), QSize(2, 2));   // names no image
    EXPECT_EQ(d.blurMaskImage(4).size(), QSize(2, 2));   // past the end
    EXPECT_EQ(d.blurMaskImage(-1).size(), QSize(2, 2));
    QFile::remove(dir.filePath("blankMask.png"));
    // A new resources object cannot hold on to the blank mask loaded earlier, so with the file
    // gone the lookup has nothing to return but a null image.
    platform::Resources fresh(dir.path());
    EXPECT_TRUE(KestruneData(fresh).blurMaskImage(9).isNull());
}

TEST_F(DataTest, FallbacksAndLoadersAreRepeatable)
{
    write("style_types_data.txt", "styleID\tname\timagePath\tweight\n1\tPhoto\t\t0.5\n2\tInk\tink.jpg\t\n");
    write("inspiration_data.txt", "ID\tmodel\tmodelID\n0\t\t\n1\tDALL-E\t0\n");
    write("adjustment_types_data.txt", "ID\tname\tvisible\n0\ta\t0\n1\tb\t1\n2\tc\t\n3\td\tyes\n");
    write("adjustment_types_data_novis.txt", "");
    write("prompt_details_data.txt", "detailID\tcategoryID\tdetail\n0\t0\tgolden hour\n0\t1\tslow motion\n\n");
    write("video_presets_data.txt", "presetID\tname\n0\tNone\n1\tCustom\n");
    auto& d = data();
    // The second pass must replace the rows of the first. If a loader appended, the sizes checked
    // below would double.
    for (int pass = 0; pass < 2; ++pass) {
        d.loadBlurTypes();
        d.loadStyleTypes();
        d.loadPromptDetails();
        d.loadAdjustmentTypes();
        d.loadInspirationImages();
        d.loadRemixStyleTypes();
        d.loadVideoPresetTypes();
    }
    EXPECT_TRUE(d.blurTypes.isEmpty());      // missing table
    EXPECT_TRUE(d.remixStyleTypes.isEmpty());
    EXPECT_TRUE(d.spiceTypes.isEmpty());
    ASSERT_EQ(d.styleTypes.size(), 2);
    // An empty text cell is a value and is kept, while a column absent from the header gives the
    // default. Numbers differ: the empty weight of the second row becomes 1.
    EXPECT_EQ(d.styleTypes[0].imagePath, "");          // empty cell stays empty
    EXPECT_EQ(d.styleTypes[0].iconPath, "styleTypeIcon1"); // missing column
    EXPECT_FLOAT_EQ(d.styleTypes[0].weight, 0.5f);
    EXPECT_FLOAT_EQ(d.styleTypes[1].weight, 1.0f);
    ASSERT_EQ(d.InspirationImages.size(), 2);
    // An empty cell gives 2, but the written 0 of the next row is kept, so zero does not count as
    // missing.
    EXPECT_EQ(d.InspirationImages[0].modelID, 2);
    EXPECT_EQ(d.InspirationImages[0].model, "");
    EXPECT_EQ(d.InspirationImages[1].modelID, 0);
    // Four rows were written and three remain: the one whose visible cell is 0 is left out. The
    // others stay in order, and of their cells 1, empty and yes, the 1 alone sets the flag.
    ASSERT_EQ(d.adjustmentTypes.size(), 3);
    EXPECT_TRUE(d.adjustmentTypes[0].visible);
    EXPECT_FALSE(d.adjustmentTypes[1].visible);
    EXPECT_FALSE(d.adjustmentTypes[2].visible);
    EXPECT_EQ(d.adjustmentTypes[0].title, "Blur");     // missing column fallback
    // Two final line breaks: one extra row of empty cells.
    ASSERT_EQ(d.promptDetails.size(), 3);
    EXPECT_EQ(d.promptDetails[2].detail, "");
    EXPECT_EQ(d.videoPresetTypes.size(), 2);
    EXPECT_EQ(d.videoPresetTypes[0].iconPath, "video_none.jpg");
}

TEST(AIRecordsTest, EnumerationsAndRounding)
{
    EXPECT_EQ(sliderValueRangeFromRawValue(11), SliderValueRange::none);
    EXPECT_EQ(sliderValueRangeFromRawValue(12), std::nullopt);
    EXPECT_EQ(sliderValueRangeFromRawValue(-1), std::nullopt);
    EXPECT_EQ(blurMethodFromRawValue(3), BlurMethod::focusDrift);
    EXPECT_EQ(blurMethodFromRawValue(8), std::nullopt);
    // Halves round away from zero, in both directions. The inputs are exact in binary, so the ties
    // are real: 1.25 times 10 is 12.5, which becomes 13 and then 1.3.
    EXPECT_FLOAT_EQ(roundedValue(2.5f, RoundingPrecision::ones), 3.0f);
    EXPECT_FLOAT_EQ(roundedValue(-2.5f, RoundingPrecision::ones), -3.0f);
    EXPECT_FLOAT_EQ(roundedValue(1.25f, RoundingPrecision::tenths), 1.3f);
    EXPECT_FLOAT_EQ(roundedValue(0.125f, RoundingPrecision::hundredths), 0.13f);
    // Each new record gets an id of its own, so two default records differ even though their other
    // fields start out alike.
    EXPECT_NE(BlurType().id, BlurType().id);
    EXPECT_EQ(AdjustmentProperties().iconPath, "icon-lensBlur.png");
}
