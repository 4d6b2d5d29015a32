// The field table of the base photo's record: every field has one row, in
// the stored order, pointing at its own member; each field survives the
// property-list form through its row; a record stored before the table still
// decodes to the same values; the slider mappings and the render's finite
// repair follow the rows.
#include "RecordFieldTables.h"

#include "model/ImagePropertyFields.h"
#include "model/OEImageProperties.h"
#include "platform/plist/PlistValue.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

using platform::PlistDictionary;
using platform::PlistValue;

// Named, not anonymous: test sources are compiled in unity batches.
namespace image_property_fields_test {

// A record as the editor stored it before its fields were tabled: every field
// away from its default, and ten keys missing as in a record written before
// those fields existed.
constexpr const char* kStoredRecord = R"PLIST(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>presetID</key>
	<integer>4</integer>
	<key>intensity</key>
	<real>2.375</real>
	<key>model</key>
	<string>stored 4</string>
	<key>isFavorite</key>
	<true/>
	<key>brightness</key>
	<real>6.375</real>
	<key>contrast</key>
	<real>7.375</real>
	<key>gamma</key>
	<real>8.375</real>
	<key>saturation</key>
	<real>9.375</real>
	<key>vibrance</key>
	<real>10.375</real>
	<key>highlights</key>
	<real>11.375</real>
	<key>shadows</key>
	<real>12.375</real>
	<key>exposure</key>
	<real>13.375</real>
	<key>rgbSplit</key>
	<real>15.375</real>
	<key>hueShift</key>
	<real>16.375</real>
	<key>vignette</key>
	<real>17.375</real>
	<key>topGradient</key>
	<real>18.375</real>
	<key>negative</key>
	<real>19.375</real>
	<key>temperature</key>
	<real>20.375</real>
	<key>tint</key>
	<real>21.375</real>
	<key>clarity</key>
	<real>22.375</real>
	<key>facebalance_inputOrigI</key>
	<real>23.375</real>
	<key>facebalance_inputOrigQ</key>
	<real>24.375</real>
	<key>facebalance_inputStrength</key>
	<real>25.375</real>
	<key>facebalance_inputWarmth</key>
	<real>26.375</real>
	<key>tonecurve_inputPoint0</key>
	<real>27.375</real>
	<key>tonecurve_inputPoint1</key>
	<real>28.375</real>
	<key>tonecurve_inputPoint2</key>
	<real>29.375</real>
	<key>tonecurve_inputPoint3</key>
	<real>30.375</real>
	<key>tonecurve_inputPoint4</key>
	<real>31.375</real>
	<key>skyColorIntensity</key>
	<real>32.375</real>
	<key>horizonY</key>
	<real>33.375</real>
	<key>horizonFade</key>
	<real>34.375</real>
	<key>maskEdgeShift</key>
	<real>35.375</real>
	<key>reflectionID</key>
	<integer>109</integer>
	<key>reflectionNormal</key>
	<string>stored 37</string>
	<key>reflectionOverlay</key>
	<string>stored 38</string>
	<key>reflectionBlendMode</key>
	<integer>118</integer>
	<key>reflectionHorizon</key>
	<real>40.375</real>
	<key>reflectionDisplacement</key>
	<real>42.375</real>
	<key>reflectionFrame</key>
	<real>43.375</real>
	<key>reflectionFog</key>
	<real>44.375</real>
	<key>reflectionWaveBoost</key>
	<real>45.375</real>
	<key>reflectionStretch</key>
	<real>46.375</real>
	<key>reflectionShiftY</key>
	<real>47.375</real>
	<key>reflectionExposure</key>
	<real>48.375</real>
	<key>reflectionGamma</key>
	<real>49.375</real>
	<key>reflectionSaturation</key>
	<real>50.375</real>
	<key>backgroundIntensity</key>
	<real>51.375</real>
	<key>hasAlpha</key>
	<true/>
	<key>glow</key>
	<array>
		<real>53.125</real>
		<real>53.25</real>
	</array>
	<key>glowIntensity</key>
	<real>54.375</real>
	<key>glowColor</key>
	<array>
		<real>55.125</real>
		<real>55.25</real>
		<real>55.375</real>
		<real>55.5</real>
	</array>
	<key>aspectRatio</key>
	<real>56.375</real>
	<key>filterIntensity</key>
	<real>57.375</real>
	<key>lensFilterTypeID</key>
	<integer>175</integer>
	<key>filmGrain</key>
	<real>59.375</real>
	<key>edgeTexture</key>
	<real>60.375</real>
	<key>blurTypeID</key>
	<integer>184</integer>
	<key>blurMethod</key>
	<integer>187</integer>
	<key>lensID</key>
	<integer>190</integer>
	<key>blur</key>
	<real>64.375</real>
	<key>blurMaskTypeID</key>
	<integer>199</integer>
	<key>blurMaskCenter</key>
	<array>
		<real>67.125</real>
		<real>67.25</real>
	</array>
	<key>edgeBlur</key>
	<real>68.375</real>
	<key>edgeGlare</key>
	<real>69.375</real>
	<key>motionBlur</key>
	<array>
		<real>70.125</real>
		<real>70.25</real>
	</array>
	<key>blurMaskAngle</key>
	<real>71.375</real>
	<key>blurMaskScale</key>
	<real>72.375</real>
	<key>blurMaskOffset</key>
	<array>
		<real>73.125</real>
		<real>73.25</real>
	</array>
	<key>apertureType</key>
	<integer>223</integer>
	<key>blurAspect</key>
	<real>75.375</real>
	<key>apertureSides</key>
	<integer>229</integer>
	<key>distortion</key>
	<real>77.375</real>
	<key>distortionType</key>
	<integer>235</integer>
	<key>distortionCentered</key>
	<true/>
	<key>rimBoost</key>
	<real>80.375</real>
	<key>lightOverlay</key>
	<real>83.375</real>
	<key>touchPoint</key>
	<array>
		<real>84.125</real>
		<real>84.25</real>
	</array>
	<key>flareThreshold</key>
	<real>85.375</real>
	<key>flareIntensity</key>
	<real>86.375</real>
	<key>flareStretch</key>
	<real>87.375</real>
	<key>flareBrightness</key>
	<real>88.375</real>
	<key>flareColor</key>
	<array>
		<real>89.125</real>
		<real>89.25</real>
		<real>89.375</real>
	</array>
	<key>offsetX</key>
	<real>91.375</real>
	<key>offsetY</key>
	<real>92.375</real>
	<key>fog</key>
	<real>93.375</real>
	<key>scanLines</key>
	<real>94.375</real>
	<key>focusPoint</key>
	<array>
		<real>95.125</real>
		<real>95.25</real>
	</array>
	<key>focusDepth</key>
	<real>96.375</real>
	<key>customFocusDepth</key>
	<real>97.375</real>
	<key>depthMin</key>
	<real>98.375</real>
	<key>depthMax</key>
	<real>99.375</real>
	<key>hasDepthData</key>
	<true/>
	<key>invertDepthData</key>
	<true/>
	<key>depthContrast</key>
	<real>102.375</real>
	<key>lightIntensity</key>
	<real>103.375</real>
	<key>isCustomDepthMap</key>
	<true/>
	<key>faceDetected</key>
	<true/>
	<key>faceLight</key>
	<real>108.375</real>
	<key>faceSmooth</key>
	<real>109.375</real>
	<key>gazeCenter</key>
	<array>
		<real>110.125</real>
		<real>110.25</real>
	</array>
	<key>leftEyePosition</key>
	<array>
		<real>111.125</real>
		<real>111.25</real>
	</array>
	<key>leftEyeMin</key>
	<array>
		<real>112.125</real>
		<real>112.25</real>
	</array>
	<key>leftEyeMax</key>
	<array>
		<real>113.125</real>
		<real>113.25</real>
	</array>
	<key>rightEyePosition</key>
	<array>
		<real>114.125</real>
		<real>114.25</real>
	</array>
	<key>rightEyeMin</key>
	<array>
		<real>115.125</real>
		<real>115.25</real>
	</array>
	<key>rightEyeMax</key>
	<array>
		<real>116.125</real>
		<real>116.25</real>
	</array>
	<key>mouthCenterPosition</key>
	<array>
		<real>117.125</real>
		<real>117.25</real>
	</array>
	<key>mouthMin</key>
	<array>
		<real>118.125</real>
		<real>118.25</real>
	</array>
	<key>mouthMax</key>
	<array>
		<real>119.125</real>
		<real>119.25</real>
	</array>
	<key>polarScale</key>
	<real>120.375</real>
	<key>planetScale</key>
	<real>121.375</real>
	<key>repeats</key>
	<real>122.375</real>
	<key>blockOffset</key>
	<real>123.375</real>
	<key>rotate</key>
	<real>124.375</real>
	<key>invert</key>
	<true/>
	<key>inversionX</key>
	<real>126.375</real>
	<key>inversionY</key>
	<real>127.375</real>
	<key>melt</key>
	<real>128.375</real>
	<key>tiltShift</key>
	<real>129.375</real>
	<key>expand</key>
	<real>130.375</real>
	<key>spiral</key>
	<real>131.375</real>
</dict>
</plist>
)PLIST";

// Moves the member a row names away from its default (`n`, the row's
// position, picks the value) and returns the new value in its stored form.
PlistValue setDistinct(OEImageProperties& ip, const ImagePropertyField& row, int n)
{
    // row.member is a variant of pointers to members. The visitor is compiled once for each
    // pointer type, and T is the type of the field behind it, so one function can write fields of
    // different types.
    std::visit(
        [&](auto pointer) {
            using T = std::remove_reference_t<decltype(ip.*pointer)>;
            // A whole number plus 0.25 is exact in a float at these sizes, so the value survives
            // the trip through the property list's doubles and can be compared for equality. Row
            // 3, for example, gets 3.25 as a float, 503 as an integer, or the point (3.25, 3.75).
            const float f = float(n) + 0.25f;
            // A bool has no room for a value derived from n, so it is flipped instead. The last
            // branch assigns a QVector4D without testing for it: a new member type that cannot
            // take one stops the build here and needs its own branch.
            if constexpr (std::is_same_v<T, float>)
                ip.*pointer = f;
            else if constexpr (std::is_same_v<T, qint64>)
                ip.*pointer = 500 + n;
            else if constexpr (std::is_same_v<T, bool>)
                ip.*pointer = !(ip.*pointer);
            else if constexpr (std::is_same_v<T, QString>)
                ip.*pointer = QStringLiteral("row %1").arg(n);
            else if constexpr (std::is_same_v<T, QPointF>)
                ip.*pointer = QPointF(f, f + 0.5);
            else if constexpr (std::is_same_v<T, QRectF>)
                ip.*pointer = QRectF(f, f + 1, f + 2, f + 3);
            else if constexpr (std::is_same_v<T, QVector3D>)
                ip.*pointer = QVector3D(f, f + 1, f + 2);
            else
                ip.*pointer = QVector4D(f, f + 1, f + 2, f + 3);
        },
        row.member);
    // The value is read back from the encoded record under the row's key, not from the member. The
    // caller so gets the form that fromPlist expects, such as an array for a point.
    return ip.toPlist().toDictionary().value(row.key);
}

} // namespace image_property_fields_test

TEST(ImagePropertyFields, OneRowPerStoredKeyInTheStoredOrder)
{
    // The expected keys come from a separate table in the test support code, so a row that is
    // dropped, renamed or moved in the model does not change the expectation with it. A new field
    // has to be entered in both places.
    const auto& expected = record_tables::imagePropertiesFields();
    const QList<ImagePropertyField>& rows = imagePropertyFields();
    // Has to be fatal: the loop below indexes the expected table with positions taken from the
    // rows, and a shorter table would be read past its end.
    ASSERT_EQ(rows.size(), qsizetype(expected.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].key, QLatin1String(expected[size_t(i)].key));
        // Compares addresses, not contents. The lookup must answer the row inside the shared list,
        // and if two rows had the same key, at least one of them would fail to find itself.
        EXPECT_EQ(imagePropertyField(rows[i].key), &rows[i]);
    }
    EXPECT_EQ(imagePropertyField(QStringLiteral("unknown")), nullptr);
}

TEST(ImagePropertyFields, EveryFieldRoundTripsThroughItsRowAlone)
{
    const QList<ImagePropertyField>& rows = imagePropertyFields();
    // The encoded form of an untouched record is the baseline that shows which keys a change
    // moved.
    const PlistDictionary defaults = OEImageProperties().toPlist().toDictionary();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ImagePropertyField& row = rows[i];
        SCOPED_TRACE(row.key.toStdString());
        // Starts from a new record for each row, so changes made for earlier rows cannot hide in
        // the comparison.
        OEImageProperties changed;
        const PlistValue stored = image_property_fields_test::setDistinct(changed, row, int(i));
        // Guards the checks that follow. If the value chosen by setDistinct happened to equal the
        // default, a row pointing at the wrong member could go unnoticed.
        ASSERT_FALSE(changed == OEImageProperties()) << "the row's member did not change";
        // Only this row's key carries the new value: a row that named another
        // row's member would move that key as well.
        const PlistDictionary encoded = changed.toPlist().toDictionary();
        // The two conditions must agree: a value equals its default exactly when its key is not
        // the row's own. For the row under test this demands a difference, and for the other keys
        // it demands equality.
        for (const auto& [key, value] : encoded)
            EXPECT_EQ(value == defaults.value(key), key != row.key) << key.toStdString();
        // The key alone, decoded, gives back the same record.
        PlistDictionary alone;
        // A dictionary with a single entry stands for a record in which the other fields were not
        // stored, so decoding has to fill them in by itself.
        alone.insert(row.key, stored);
        // The expectation begins as the changed record and is then adjusted. Rows flagged
        // missingTakesZero decode to a zero value when their key is absent, not to the default of
        // a new record. The row under test is skipped because its key is present, and comparing
        // addresses works since both loops walk the same list.
        OEImageProperties expected = changed;
        // A record without the other keys takes their missing-key values.
        for (const ImagePropertyField& other : rows)
            if (&other != &row && other.has(missingTakesZero))
                std::visit([&](auto pointer) { expected.*pointer = {}; }, other.member);
        const std::optional<OEImageProperties> decoded = OEImageProperties::fromPlist(PlistValue(alone));
        ASSERT_TRUE(decoded);
        // Compares whole records, so it covers both the decoded field and what the absent keys
        // turned into.
        EXPECT_TRUE(*decoded == expected);
    }
}

TEST(ImagePropertyFields, ARecordStoredBeforeTheTableDecodesAsItDidThen)
{
    QString error;
    // The text is XML although the function is named for the binary form, so the test also depends
    // on that entry point accepting XML.
    const std::optional<OEImageProperties> record = OEImageProperties::fromBinaryPlist(
        QByteArray(image_property_fields_test::kStoredRecord), &error);
    ASSERT_TRUE(record) << error.toStdString();
    // The same text is parsed a second time without going through the record. This keeps the
    // stored values independent of the field table that is being tested.
    const PlistDictionary stored = PlistValue::parse(QByteArray(image_property_fields_test::kStoredRecord))
                                       ->toDictionary();
    const PlistDictionary decoded = record->toPlist().toDictionary();
    // What the editor decoded from this record before: the stored values,
    // and for each missing key the value it then took.
    using namespace record_tables;
    // Lists the keys that the stored text leaves out, with the value each takes on decoding. They
    // are not uniformly zero: tintOverlay and lensTilt take halves. They are not uniformly the
    // reset values either: blurHighlights reads as 0 here, while resetAdjustments sets it to 0.33.
    PlistDictionary missing;
    missing.insert(QStringLiteral("prompt"), S(""));
    missing.insert(QStringLiteral("tintOverlay"), V4(0.5, 0.5, 0.5, 1));
    missing.insert(QStringLiteral("reflectionOverlayOpacity"), R(0));
    missing.insert(QStringLiteral("blurHighlights"), R(0));
    missing.insert(QStringLiteral("lensTilt"), P(0.5, 0.5));
    missing.insert(QStringLiteral("colorShift"), V3(0, 0, 0));
    missing.insert(QStringLiteral("flareHue"), R(0));
    missing.insert(QStringLiteral("hasMatteImage"), B(false));
    missing.insert(QStringLiteral("faceRect"), RECT(0, 0, 0, 0));
    missing.insert(QStringLiteral("tunnel"), R(0));
    // The stored and the missing keys do not overlap, so their counts must add up to the full
    // record. A field added to the record later makes this fail until its missing-key value is
    // entered above.
    ASSERT_EQ(decoded.size(), stored.size() + missing.size());
    for (const auto& [key, value] : decoded) {
        SCOPED_TRACE(key.toStdString());
        // The stored value wins and the list of missing keys is the fallback. Exact equality works
        // because fractions such as .375 and .125 fit a float: 2.375 read as a double, kept in a
        // float member and written again is still 2.375.
        EXPECT_TRUE(value == (stored.contains(key) ? stored.value(key) : missing.value(key)));
    }
    // Written again and read back, it stays the same.
    const std::optional<OEImageProperties> again = OEImageProperties::fromBinaryPlist(record->toBinaryPlist());
    // This round goes through toBinaryPlist, so the reading side is exercised on what the record
    // writes itself as well as on the XML text.
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again == *record);
}

TEST(ImagePropertyFields, SetterNamesReachFloatFieldsAndMappingsRunBothWays)
{
    // Lives outside the loop so that a setter name claimed by two different rows is caught, not
    // just a repeat within one row.
    QSet<QString> seen;
    for (const ImagePropertyField& row : imagePropertyFields()) {
        SCOPED_TRACE(row.key.toStdString());
        // A row without setter names may hold a field of another type. Once it has one, floatIn
        // must find a float, because the setter has nothing else to write to.
        if (!row.setterKeys.isEmpty()) {
            OEImageProperties ip;
            EXPECT_NE(row.floatIn(ip), nullptr) << "the setter writes floats only";
        }
        for (const QString& name : row.setterKeys) {
            EXPECT_FALSE(seen.contains(name)) << name.toStdString();
            seen.insert(name);
            // Again an address comparison: the name has to lead back to this very row of the
            // shared list.
            EXPECT_EQ(imagePropertySetterField(name), &row);
        }
        // The slider value that shows a field maps back onto that field.
        for (const float value : {-1.f, -0.25f, 0.f, 0.5f, 1.f, 2.f}) {
            // Exact equality is possible because these values are small multiples of a quarter,
            // which adding or subtracting 1 or 2 does not round. With a mapping of one minus the
            // value, -0.25 becomes 1.25 and returns as -0.25.
            EXPECT_EQ(row.slider.fromField(row.slider.toField(value)), value);
            // A shift of 1 gives the mapping for a slider whose values lie one higher, so it takes
            // 1 off the value before mapping. One minus v becomes two minus v, and one plus v
            // becomes v itself.
            EXPECT_EQ(row.slider.shifted(1).fromField(row.slider.shifted(1).toField(value)), value);
        }
    }
    // No row claims this name, and the lookup reports that with a null pointer. Callers have to
    // check for it.
    EXPECT_EQ(imagePropertySetterField(QStringLiteral("opacity")), nullptr);
}

TEST(SliderMappings, PlainShiftedAndInvertedFormsComputeTheDirectExpressions)
{
    // Each direction against the expression the panels and tools wrote out
    // before (`1 − v` one way, `1 − gamma` back), bit for bit.
    struct Case {
        const char* name;
        // The first number is an offset and the second a factor: the field is offset plus factor
        // times value. {1, -1} turns 0.2 into 0.8, and empty braces leave the value as it is.
        SliderMapping mapping;
        float value;
        float field;
        // What fromField must give for the field column, which is not always the original value
        // bit for bit.
        float back;
    };
    const float f = 0.8f; // a field value
    // The expected columns are written as float expressions because decimals would miss the
    // rounding. 2.f - 0.1f is rounded to a coarser step than 0.1f has, so subtracting it from 2
    // again gives a number slightly off 0.1f.
    const Case cases[] = {
        {"plain", {}, 0.3f, 0.3f, 0.3f},
        {"plain keeps minus zero", {}, -0.f, -0.f, -0.f},
        {"plus one", {1.f, 1.f}, -0.7f, -0.7f + 1.f, (-0.7f + 1.f) - 1.f},
        {"one minus", {1.f, -1.f}, 0.2f, 1.f - 0.2f, 1.f - (1.f - 0.2f)},
        {"two minus", {2.f, -1.f}, 0.1f, 2.f - 0.1f, 2.f - (2.f - 0.1f)},
        {"one minus, shifted by one", SliderMapping{1.f, -1.f}.shifted(1.f), 0.1f, 2.f - 0.1f, 2.f - (2.f - 0.1f)},
        {"plus one, shifted by one", SliderMapping{1.f, 1.f}.shifted(1.f), 1.3f, 1.3f, 1.3f},
        {"one minus of a field", {1.f, -1.f}, 1.f - f, 1.f - (1.f - f), 1.f - (1.f - (1.f - f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float field = c.mapping.toField(c.value);
        EXPECT_EQ(field, c.field);
        // Equality treats 0 and -0 as the same, so the sign bit is compared separately. A plain
        // mapping that added an offset of 0 would turn -0 into +0 and be caught here.
        EXPECT_EQ(std::signbit(field), std::signbit(c.field));
        // Starts from the expected field, not from the one just computed, so an error in toField
        // cannot spill into the check of the way back.
        const float back = c.mapping.fromField(c.field);
        EXPECT_EQ(back, c.back);
        EXPECT_EQ(std::signbit(back), std::signbit(c.back));
    }
}
