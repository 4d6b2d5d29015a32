// Group operations on image properties: the two resets, the tool-name table,
// tone-curve points, automatic enhancement and the lens-blur type presets.
#include "FakeRenderCore.h"
#include "catalogue/BlurType.h"
#include "model/BlurTypeApplication.h"
#include "model/ImagePropertyOperations.h"
#include "model/OEImageProperties.h"
#include "platform/plist/PlistValue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Every field moved away from its default.
OEImageProperties changedRecord()
{
    OEImageProperties r;
    // Works on the encoded record, so a field added to the record later is changed as well without
    // an edit here.
    const auto encoded = r.toPlist().toDictionary();
    platform::PlistDictionary changed;
    for (const auto& [key, value] : encoded) {
        // The new value keeps the type of the old one, because the result has to decode again.
        // Numbers move by 7, flags flip and strings gain a letter, so a default of 0.5 becomes
        // 7.5.
        switch (value.type()) {
        case platform::PlistValue::Type::Integer:
            changed.insert(key, platform::PlistValue(value.toInt64() + 7));
            break;
        case platform::PlistValue::Type::Real:
            changed.insert(key, platform::PlistValue(value.toDouble() + 7));
            break;
        case platform::PlistValue::Type::Bool:
            changed.insert(key, platform::PlistValue(!value.toBool()));
            break;
        case platform::PlistValue::Type::String:
            changed.insert(key, platform::PlistValue(value.toString() + QStringLiteral("x")));
            break;
        default: {
            // What remains is arrays, either of numbers or of arrays of numbers. The outer loop
            // holds its items by reference, so changes land in the local copy that is inserted at
            // the end.
            platform::PlistArray array = value.toArray();
            for (auto& item : array) {
                if (item.isArray()) {
                    platform::PlistArray inner = item.toArray();
                    for (auto& v : inner)
                        v = platform::PlistValue(v.toDouble() + 7);
                    // inner is a separate array, so it has to be written back into the item, or
                    // the change would be lost.
                    item = platform::PlistValue(inner);
                } else {
                    item = platform::PlistValue(item.toDouble() + 7);
                }
            }
            changed.insert(key, platform::PlistValue(array));
        }
        }
    }
    // Relies on the decode succeeding. The keys and value types are those toPlist produced.
    return *OEImageProperties::fromPlist(platform::PlistValue(changed));
}

// The keys whose values differ between two records.
QStringList changedKeys(const OEImageProperties& a, const OEImageProperties& b)
{
    // Compares the encoded forms and walks the keys of a, which gives failures readable field
    // names. The result is sorted so that it can be compared with a hand-written list whatever the
    // order of the record.
    QStringList keys;
    const auto da = a.toPlist().toDictionary();
    const auto db = b.toPlist().toDictionary();
    for (const auto& [key, value] : da)
        if (!(value == db.value(key)))
            keys << key;
    keys.sort();
    return keys;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST(ImagePropertyResets, ResetLensBlurTouchesExactlyTheLensGroup)
{
    // Beginning with the fields off their defaults is what makes a reset visible: a field already
    // at its default would look untouched even if the reset wrote it.
    const OEImageProperties before = changedRecord();
    OEImageProperties after = before;
    after.resetLensBlur();
    // The comparison works both ways, so a field reset by mistake fails as much as one forgotten.
    // blurTypeID, blurMethod and the flare fields are absent: resetLensBlur leaves them, while
    // resetAdjustments(false) resets them.
    EXPECT_EQ(changedKeys(before, after),
              sorted({"filmGrain", "blur", "blurMaskAngle", "blurMaskScale", "blurMaskOffset", "apertureType",
                      "apertureSides", "distortion", "distortionType", "distortionCentered", "rimBoost", "lensTilt",
                      "lightOverlay", "touchPoint", "focusDepth", "customFocusDepth"}));
    // Each changed field is back at its default.
    const QStringList stillOff = changedKeys(after, OEImageProperties());
    for (const QString& key : changedKeys(before, after))
        EXPECT_FALSE(stillOff.contains(key)) << key.toStdString();
}

TEST(ImagePropertyResets, ResetAdjustmentsKeepsMetadataPresetAndOptionallyLens)
{
    // The fields that are reset whichever argument is passed. lightOverlay and touchPoint belong
    // here although resetLensBlur touches them too, so keeping the lens does not keep these two.
    const QStringList grading = {
        "brightness", "contrast", "gamma", "saturation", "vibrance", "highlights", "shadows", "exposure",
        "rgbSplit", "tintOverlay", "aspectRatio", "hueShift", "vignette", "topGradient", "negative",
        "temperature", "tint", "clarity", "facebalance_inputOrigI", "facebalance_inputOrigQ",
        "facebalance_inputStrength", "facebalance_inputWarmth", "tonecurve_inputPoint0",
        "tonecurve_inputPoint1", "tonecurve_inputPoint2", "tonecurve_inputPoint3", "tonecurve_inputPoint4",
        "skyColorIntensity", "horizonY", "horizonFade", "maskEdgeShift", "reflectionID", "reflectionHorizon",
        "reflectionOverlayOpacity", "reflectionDisplacement", "reflectionFrame", "reflectionFog",
        "reflectionBlendMode", "reflectionNormal", "reflectionOverlay", "reflectionWaveBoost",
        "reflectionStretch", "reflectionShiftY", "reflectionExposure", "reflectionGamma",
        "reflectionSaturation", "edgeTexture", "lightOverlay", "offsetX", "offsetY", "scanLines", "touchPoint",
        "motionBlur", "blurHighlights", "edgeBlur", "edgeGlare",
    };
    // The fields that the argument protects: true leaves them alone, false resets them along with
    // the grading list. The two lists share no key, so joining them below gives the full
    // expectation without duplicates.
    const QStringList lens = {
        "filmGrain", "blur", "blurTypeID", "blurMethod", "blurMaskAngle", "blurMaskScale", "blurMaskOffset",
        "distortion", "distortionType", "distortionCentered", "rimBoost", "lensTilt", "apertureType",
        "apertureSides", "focusDepth", "customFocusDepth", "flareThreshold", "flareIntensity", "flareStretch",
        "flareBrightness", "flareColor", "flareHue",
    };
    const OEImageProperties before = changedRecord();

    OEImageProperties keep = before;
    keep.resetAdjustments(true);
    EXPECT_EQ(changedKeys(before, keep), sorted(grading));
    EXPECT_EQ(keep.prompt, before.prompt);
    EXPECT_EQ(keep.model, before.model);
    EXPECT_EQ(keep.isFavorite, before.isFavorite);
    EXPECT_EQ(keep.presetID, before.presetID);
    EXPECT_EQ(keep.filterIntensity, before.filterIntensity);

    OEImageProperties all = before;
    all.resetAdjustments(false);
    EXPECT_EQ(changedKeys(before, all), sorted(grading + lens));
    // The key lists show that a value moved but not where it went, so a few reset values that are
    // not zero are checked by number.
    EXPECT_EQ(all.flareIntensity, 300.f);
    EXPECT_EQ(all.blurHighlights, 0.33f);
    EXPECT_EQ(all.reflectionNormal, QStringLiteral("smoothNormal3.png"));
}

// Gives each test its own render core, which holds no photo until installPhoto is called. The
// functions under test receive the core as an argument, so it need not be made the shared one.
class LiveRecordTest : public testing_support::ServicesTest {
protected:
    FakeRenderCore core;
};

TEST_F(LiveRecordTest, ToolNamesWriteTheirFields)
{
    struct Case {
        const char* tool;
        float value;
        // A pointer to member lets one loop read and write a different field for each row of the
        // table.
        float OEImageProperties::*field;
        float expected;
    };
    // Tool names need not match field names: color writes hueShift and grain writes filmGrain, and
    // filterIntensity is reached by two spellings. Three rows also convert the value: saturation
    // and topGradient add 1, so -1 gives 0 and 0.5 gives 1.5, while gamma is taken from 1, so 0.2
    // gives 0.8.
    const Case cases[] = {
        {"blur", 0.3f, &OEImageProperties::blur, 0.3f},
        {"distortion", 0.4f, &OEImageProperties::distortion, 0.4f},
        {"filterIntensity", 0.2f, &OEImageProperties::filterIntensity, 0.2f},
        {"filter_intensity", 0.6f, &OEImageProperties::filterIntensity, 0.6f},
        {"brightness", 1.2f, &OEImageProperties::brightness, 1.2f},
        {"contrast", 1.3f, &OEImageProperties::contrast, 1.3f},
        {"highlights", 0.7f, &OEImageProperties::highlights, 0.7f},
        {"shadows", 0.1f, &OEImageProperties::shadows, 0.1f},
        {"clarity", 0.5f, &OEImageProperties::clarity, 0.5f},
        {"saturation", -1.f, &OEImageProperties::saturation, 0.f},
        {"color", 0.25f, &OEImageProperties::hueShift, 0.25f},
        {"exposure", -0.5f, &OEImageProperties::exposure, -0.5f},
        {"gamma", 0.2f, &OEImageProperties::gamma, 0.8f},
        {"edgeGlare", 0.9f, &OEImageProperties::edgeGlare, 0.9f},
        {"rgb_split", 0.15f, &OEImageProperties::rgbSplit, 0.15f},
        {"temperature", 0.35f, &OEImageProperties::temperature, 0.35f},
        {"tint", -0.35f, &OEImageProperties::tint, -0.35f},
        {"vignette", 0.45f, &OEImageProperties::vignette, 0.45f},
        {"vibrance", 0.55f, &OEImageProperties::vibrance, 0.55f},
        {"grain", 0.65f, &OEImageProperties::filmGrain, 0.65f},
        {"negative", 1.f, &OEImageProperties::negative, 1.f},
        {"edge_blur", 0.75f, &OEImageProperties::edgeBlur, 0.75f},
        {"topGradient", 0.5f, &OEImageProperties::topGradient, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // A new photo for each row brings a record at its defaults, so the value written by the
        // previous row cannot show up in this one.
        OEImageProperties& ip = core.installPhoto();
        setImagePropertyValue(core, QString::fromLatin1(c.tool), c.value);
        EXPECT_FLOAT_EQ(ip.*c.field, c.expected);
        OEImageProperties expected;
        // Copies the value actually written, rounding included, so that the exact comparison of
        // whole records is left to judge the other fields.
        expected.*c.field = ip.*c.field;
        EXPECT_TRUE(ip == expected) << "another field changed";
    }
    // Names are matched with case, so Blur is as unknown as the empty name. Unknown names leave
    // the record as it was.
    for (const char* ignored : {"opacity", "Blur", "", "unknown"}) {
        OEImageProperties& ip = core.installPhoto();
        setImagePropertyValue(core, QString::fromLatin1(ignored), 0.9f);
        EXPECT_TRUE(ip == OEImageProperties()) << ignored;
    }
    // No base photo: nothing is written, not even to the photo that was there.
    const std::shared_ptr<OEImage> previous = core.baseImage;
    // Keeps a copy of the values, while previous keeps the photo itself alive after the core lets
    // go of it. Both are needed to see whether a late write still reached the old record.
    const OEImageProperties kept = *previous->ip;
    core.baseImage.reset();
    setImagePropertyValue(core, QStringLiteral("blur"), 0.5f);
    EXPECT_EQ(core.baseImage, nullptr);
    EXPECT_TRUE(*previous->ip == kept);
}

TEST_F(LiveRecordTest, ToneCurvePointsTakeTheFirstFiveValues)
{
    OEImageProperties& ip = core.installPhoto();
    // Six values are given for five points: the fifth, 0.9, goes to point 4 and the sixth is
    // dropped.
    setToneCurvePoints(core, {0.1, 0.2, 0.3, 0.4, 0.9, 0.6});
    EXPECT_FLOAT_EQ(ip.tonecurve_inputPoint0, 0.1f);
    EXPECT_FLOAT_EQ(ip.tonecurve_inputPoint3, 0.4f);
    EXPECT_FLOAT_EQ(ip.tonecurve_inputPoint4, 0.9f);
    // A short list writes just as many points as it has values. Here points 0 and 1 change, and
    // point 2 keeps the 0.3 from the call before.
    setToneCurvePoints(core, {0.0, 0.05});
    EXPECT_FLOAT_EQ(ip.tonecurve_inputPoint1, 0.05f);
    EXPECT_FLOAT_EQ(ip.tonecurve_inputPoint2, 0.3f);
}

namespace {
// Stands in for the image analysis: answers with the filters a test has put in and notes the
// arguments it was called with, so both sides of the exchange can be checked.
class ScriptedEnhancement : public AutoEnhancementProvider {
public:
    QList<AutoAdjustmentFilter> autoAdjustmentFilters(const QImage& image, bool redEye, bool level) override
    {
        seenSize = image.size();
        askedRedEye = redEye;
        askedLevel = level;
        return filters;
    }
    QList<AutoAdjustmentFilter> filters;
    QSize seenSize;
    // Both flags start as true so that finding false afterwards proves the call passed false.
    bool askedRedEye = true;
    bool askedLevel = true;
};
} // namespace

TEST_F(LiveRecordTest, AutomaticEnhancementCopiesTheSuggestedValues)
{
    OEImageProperties& ip = core.installPhoto(8, 6);
    ScriptedEnhancement provider;
    // Each point is a pair of position and height, and the height is what reaches the record. For
    // i = 4 the pair is (1.0, 0.45), so point 4 becomes 0.45.
    QVariantMap tone;
    for (int i = 0; i < 5; ++i)
        tone.insert(QStringLiteral("inputPoint%1").arg(i), QVariant::fromValue(QList<double>{i * 0.25, 0.1 * i + 0.05}));
    tone.insert(QStringLiteral("inputPoint2"), QVariant(0.5)); // not a vector: left alone
    // Two entries test what must be passed over. The shadow amount is text, so shadows stays at 0.
    // The red-eye filter uses the same inputAmount key as the vibrance filter, and its 9.0 must
    // not end up in vibrance.
    provider.filters = {
        {QStringLiteral("CIHighlightShadowAdjust"),
         {{QStringLiteral("inputHighlightAmount"), 0.8}, {QStringLiteral("inputShadowAmount"), QStringLiteral("x")}}},
        {QStringLiteral("CIVibrance"), {{QStringLiteral("inputAmount"), 0.3}}},
        {QStringLiteral("CIRedEyeCorrection"), {{QStringLiteral("inputAmount"), 9.0}}},
        {QStringLiteral("CIToneCurve"), tone},
    };
    autoAdjustImageProperties(core, provider);
    // The provider has to be shown the base photo itself, at its full 8 by 6 pixels.
    EXPECT_EQ(provider.seenSize, QSize(8, 6));
    EXPECT_FALSE(provider.askedRedEye);
    EXPECT_FALSE(provider.askedLevel);
    EXPECT_FLOAT_EQ(ip.highlights, 0.8f);
    EXPECT_FLOAT_EQ(ip.shadows, 0.f);
    EXPECT_FLOAT_EQ(ip.vibrance, 0.3f);
    EXPECT_FLOAT_EQ(ip.tonecurve_inputPoint0, 0.05f);
    EXPECT_FLOAT_EQ(ip.tonecurve_inputPoint1, 0.15f);
    EXPECT_FLOAT_EQ(ip.tonecurve_inputPoint2, 0.5f);
    EXPECT_FLOAT_EQ(ip.tonecurve_inputPoint4, 0.45f);
    // No face-balance filter: those fields keep their defaults.
    EXPECT_FLOAT_EQ(ip.facebalance_inputOrigI, 0.103905f);

    provider.filters = {{QStringLiteral("CIFaceBalance"),
                         {{QStringLiteral("inputOrigI"), 0.2}, {QStringLiteral("inputOrigQ"), 0.01},
                          {QStringLiteral("inputStrength"), 0.9}, {QStringLiteral("inputWarmth"), 0.4}}}};
    // Runs on the same record as before, now with a single filter whose four values each go to the
    // field of the matching name.
    autoAdjustImageProperties(core, provider);
    EXPECT_FLOAT_EQ(ip.facebalance_inputOrigI, 0.2f);
    EXPECT_FLOAT_EQ(ip.facebalance_inputOrigQ, 0.01f);
    EXPECT_FLOAT_EQ(ip.facebalance_inputStrength, 0.9f);
    EXPECT_FLOAT_EQ(ip.facebalance_inputWarmth, 0.4f);
}

namespace {
QList<BlurType> blurTable()
{
    QList<BlurType> rows(3);
    for (int i = 0; i < 3; ++i)
        rows[i].blurTypeID = i;
    // With the id different from the position, a test can tell which of the two the code uses to
    // find the row and which it stores.
    rows[1].blurTypeID = 7; // differs from its position
    rows[1].blur = 0.6f;
    rows[1].blurMethod = BlurMethod::prism;
    rows[1].rgbSplit = 0.1f;
    rows[1].blurAspect = 0.9f;
    rows[1].distortion = 0.2f;
    rows[1].distortionType = 3;
    rows[1].distortionCentered = false;
    rows[1].colorShift = QVector3D(1, 2, 3);
    rows[1].tiltShift = QPointF(0.2, 0.8);
    rows[1].rimBoost = 0.35f;
    rows[1].blurHighlights = 0.5f;
    rows[1].edgeGlare = 0.99f; // not applied
    rows[1].saturation = 0.1f; // not applied
    return rows;
}
} // namespace

TEST_F(LiveRecordTest, BlurTypeRowIsCopiedAndTheMaskPlacementReset)
{
    OEImageProperties& ip = core.installPhoto();
    // Puts the mask fields off their defaults first, since otherwise the reset of the placement
    // could not be seen.
    ip.blurMaskOffset = QPointF(0.3, 0.1);
    ip.blurMaskAngle = 45;
    ip.blurMaskScale = 2;
    ip.blurMaskTypeID = 4;
    // The last argument is a position in the table. Position 1 finds the row whose id is 7, and it
    // is the id that lands in blurTypeID.
    applyBlurType(core, blurTable(), 1);
    EXPECT_EQ(ip.blurTypeID, 7);
    EXPECT_EQ(ip.blurMaskTypeID, 1);
    EXPECT_EQ(ip.blurMaskOffset, QPointF(0, 0));
    EXPECT_EQ(ip.blurMaskAngle, 0.f);
    EXPECT_EQ(ip.blurMaskScale, 1.f);
    EXPECT_EQ(ip.blur, 0.6f);
    // The record holds the method as a plain integer, so the enum value prism arrives as 2.
    EXPECT_EQ(ip.blurMethod, 2);
    EXPECT_EQ(ip.rgbSplit, 0.1f);
    EXPECT_EQ(ip.blurAspect, 0.9f);
    EXPECT_EQ(ip.distortion, 0.2f);
    EXPECT_EQ(ip.distortionType, 3);
    EXPECT_FALSE(ip.distortionCentered);
    EXPECT_EQ(ip.colorShift, QVector3D(1, 2, 3));
    // The names differ on the two sides: the row's tiltShift is copied to the record's lensTilt.
    EXPECT_EQ(ip.lensTilt, QPointF(0.2, 0.8));
    EXPECT_EQ(ip.rimBoost, 0.35f);
    EXPECT_EQ(ip.blurHighlights, 0.5f);
    // The row has 0.99 for edgeGlare and 0.1 for saturation, yet the record keeps 0 and 1, because
    // applying a blur type leaves these two alone.
    EXPECT_EQ(ip.edgeGlare, 0.f);
    EXPECT_EQ(ip.saturation, 1.f);

    const OEImageProperties once = ip;
    // Applying the same row again must change nothing, so no value may be added to what is already
    // there.
    applyBlurType(core, blurTable(), 1);
    EXPECT_TRUE(ip == once);
}

TEST_F(LiveRecordTest, BlurNumbersOutsideTheTableChangeNothing)
{
    OEImageProperties& ip = core.installPhoto();
    // An angle off its default would be cleared if a number outside the table were applied after
    // all.
    ip.blurMaskAngle = 30;
    const OEImageProperties before = ip;
    // Three rows make 0 to 2 the valid positions. 3 is the first one past the end, and -1 checks
    // the lower bound.
    for (qint64 n : {qint64(-1), qint64(3), qint64(1000)})
        applyBlurType(core, blurTable(), n);
    // With an empty table even position 0 is out of range.
    applyBlurType(core, {}, 0);
    EXPECT_TRUE(ip == before);
    // No base photo: nothing is written, not even to the photo that was there.
    const std::shared_ptr<OEImage> previous = core.baseImage;
    core.baseImage.reset();
    applyBlurType(core, blurTable(), 1);
    EXPECT_EQ(core.baseImage, nullptr);
    EXPECT_TRUE(*previous->ip == before);
}
