#include "model/OEElementProperties.h"

#include "platform/plist/PlistValue.h"
#include "platform/plist/RecordCoder.h"

namespace {

const OEElementProperties& defaults()
{
    static const OEElementProperties record;
    return record;
}

} // namespace

void OEElementProperties::code(platform::RecordCoder& c)
{
    const OEElementProperties& d = defaults();
    c.field(QStringLiteral("presetID"), presetID, d.presetID);
    c.field(QStringLiteral("groupID"), groupID, d.groupID);
    c.field(QStringLiteral("opacity"), opacity, d.opacity);
    c.field(QStringLiteral("bottomFade"), bottomFade, d.bottomFade);
    c.field(QStringLiteral("videoLayer"), videoLayer, d.videoLayer);
    c.field(QStringLiteral("skyLayer"), skyLayer, d.skyLayer);
    c.field(QStringLiteral("enableRotate"), enableRotate, d.enableRotate);
    c.field(QStringLiteral("videoTime"), videoTime, d.videoTime);
    c.field(QStringLiteral("brightness"), brightness, d.brightness);
    c.field(QStringLiteral("contrast"), contrast, d.contrast);
    c.field(QStringLiteral("gamma"), gamma, d.gamma);
    c.field(QStringLiteral("saturation"), saturation, d.saturation);
    c.field(QStringLiteral("vibrance"), vibrance, d.vibrance);
    c.field(QStringLiteral("exposure"), exposure, d.exposure);
    c.field(QStringLiteral("hueShift"), hueShift, d.hueShift);
    c.field(QStringLiteral("temperature"), temperature, d.temperature);
    c.field(QStringLiteral("tint"), tint, d.tint);
    c.field(QStringLiteral("blendMode"), blendMode, d.blendMode);
    c.field(QStringLiteral("haze"), haze, d.haze);
    c.field(QStringLiteral("hazeColor"), hazeColor, d.hazeColor);
    c.field(QStringLiteral("bloom"), bloom, d.bloom);
    c.field(QStringLiteral("shadowOpacity"), shadowOpacity, d.shadowOpacity);
    c.field(QStringLiteral("shadowBlur"), shadowBlur, d.shadowBlur);
    c.field(QStringLiteral("shadowWarp"), shadowWarp, d.shadowWarp);
    c.field(QStringLiteral("reflectionOpacity"), reflectionOpacity, d.reflectionOpacity);
    c.field(QStringLiteral("reflectionBlur"), reflectionBlur, d.reflectionBlur);
    c.field(QStringLiteral("reflectionNoise"), reflectionNoise, d.reflectionNoise);
    c.field(QStringLiteral("reflectionFade"), reflectionFade, d.reflectionFade);
    c.field(QStringLiteral("reflectionMode"), reflectionMode, d.reflectionMode);
    c.field(QStringLiteral("clarity"), clarity, d.clarity);
    c.field(QStringLiteral("backgroundIntensity"), backgroundIntensity, d.backgroundIntensity);
    c.field(QStringLiteral("lensID"), lensID, d.lensID);
    c.field(QStringLiteral("blur"), blur, d.blur);
    c.field(QStringLiteral("blurHighlights"), blurHighlights, d.blurHighlights);
    c.field(QStringLiteral("blurMaskTypeID"), blurMaskTypeID, qint64(0));
    c.field(QStringLiteral("blurMaskCenter"), blurMaskCenter, d.blurMaskCenter);
    c.field(QStringLiteral("zoomBlur"), zoomBlur, d.zoomBlur);
    c.field(QStringLiteral("edgeBlur"), edgeBlur, d.edgeBlur);
    c.field(QStringLiteral("edgeGlare"), edgeGlare, d.edgeGlare);
    c.field(QStringLiteral("motionBlur"), motionBlur, d.motionBlur);
    c.field(QStringLiteral("blurMaskAngle"), blurMaskAngle, d.blurMaskAngle);
    c.field(QStringLiteral("blurMaskScale"), blurMaskScale, d.blurMaskScale);
    c.field(QStringLiteral("blurMaskOffset"), blurMaskOffset, d.blurMaskOffset);
    c.field(QStringLiteral("lightOverlay"), lightOverlay, d.lightOverlay);
    c.field(QStringLiteral("touchPoint"), touchPoint, d.touchPoint);
    c.field(QStringLiteral("scaleXY"), scaleXY, d.scaleXY);
    c.field(QStringLiteral("offsetX"), offsetX, d.offsetX);
    c.field(QStringLiteral("offsetY"), offsetY, d.offsetY);
    c.field(QStringLiteral("scanLines"), scanLines, d.scanLines);
    c.field(QStringLiteral("starFade"), starFade, d.starFade);
    c.field(QStringLiteral("starDust"), starDust, d.starDust);
}

std::shared_ptr<OEElementProperties> OEElementProperties::copy() const
{
    return std::make_shared<OEElementProperties>(*this);
}

platform::PlistValue OEElementProperties::toPlist() const
{
    return platform::encodeValue(*this);
}

std::optional<OEElementProperties> OEElementProperties::fromPlist(const platform::PlistValue& value,
                                                                  QString* error)
{
    return platform::decodeValue<OEElementProperties>(value, error);
}
