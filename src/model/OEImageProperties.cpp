#include "model/OEImageProperties.h"

#include "platform/plist/PlistValue.h"
#include "platform/plist/RecordCoder.h"

namespace {

const OEImageProperties& defaults()
{
    static const OEImageProperties record;
    return record;
}

} // namespace

void OEImageProperties::code(platform::RecordCoder& c)
{
    const OEImageProperties& d = defaults();
    // Every key in declaration order. The flare keys are read back like the
    // others, so a stored flare survives reloads, copies and undo snapshots.
    c.field(QStringLiteral("presetID"), presetID, d.presetID);
    c.field(QStringLiteral("intensity"), intensity, d.intensity);
    c.field(QStringLiteral("prompt"), prompt, d.prompt);
    c.field(QStringLiteral("model"), model, d.model);
    c.field(QStringLiteral("isFavorite"), isFavorite, d.isFavorite);
    c.field(QStringLiteral("brightness"), brightness, d.brightness);
    c.field(QStringLiteral("contrast"), contrast, d.contrast);
    c.field(QStringLiteral("gamma"), gamma, d.gamma);
    c.field(QStringLiteral("saturation"), saturation, d.saturation);
    c.field(QStringLiteral("vibrance"), vibrance, d.vibrance);
    c.field(QStringLiteral("highlights"), highlights, d.highlights);
    c.field(QStringLiteral("shadows"), shadows, d.shadows);
    c.field(QStringLiteral("exposure"), exposure, d.exposure);
    c.field(QStringLiteral("tintOverlay"), tintOverlay, d.tintOverlay);
    c.field(QStringLiteral("rgbSplit"), rgbSplit, d.rgbSplit);
    c.field(QStringLiteral("hueShift"), hueShift, d.hueShift);
    c.field(QStringLiteral("vignette"), vignette, d.vignette);
    c.field(QStringLiteral("topGradient"), topGradient, d.topGradient);
    c.field(QStringLiteral("negative"), negative, d.negative);
    c.field(QStringLiteral("temperature"), temperature, d.temperature);
    c.field(QStringLiteral("tint"), tint, d.tint);
    c.field(QStringLiteral("clarity"), clarity, d.clarity);
    c.field(QStringLiteral("facebalance_inputOrigI"), facebalance_inputOrigI, d.facebalance_inputOrigI);
    c.field(QStringLiteral("facebalance_inputOrigQ"), facebalance_inputOrigQ, d.facebalance_inputOrigQ);
    c.field(QStringLiteral("facebalance_inputStrength"), facebalance_inputStrength, d.facebalance_inputStrength);
    c.field(QStringLiteral("facebalance_inputWarmth"), facebalance_inputWarmth, d.facebalance_inputWarmth);
    c.field(QStringLiteral("tonecurve_inputPoint0"), tonecurve_inputPoint0, d.tonecurve_inputPoint0);
    c.field(QStringLiteral("tonecurve_inputPoint1"), tonecurve_inputPoint1, d.tonecurve_inputPoint1);
    c.field(QStringLiteral("tonecurve_inputPoint2"), tonecurve_inputPoint2, d.tonecurve_inputPoint2);
    c.field(QStringLiteral("tonecurve_inputPoint3"), tonecurve_inputPoint3, d.tonecurve_inputPoint3);
    c.field(QStringLiteral("tonecurve_inputPoint4"), tonecurve_inputPoint4, d.tonecurve_inputPoint4);
    c.field(QStringLiteral("skyColorIntensity"), skyColorIntensity, d.skyColorIntensity);
    c.field(QStringLiteral("horizonY"), horizonY, d.horizonY);
    c.field(QStringLiteral("horizonFade"), horizonFade, d.horizonFade);
    c.field(QStringLiteral("maskEdgeShift"), maskEdgeShift, d.maskEdgeShift);
    c.field(QStringLiteral("reflectionID"), reflectionID, d.reflectionID);
    c.field(QStringLiteral("reflectionNormal"), reflectionNormal, d.reflectionNormal);
    c.field(QStringLiteral("reflectionOverlay"), reflectionOverlay, d.reflectionOverlay);
    c.field(QStringLiteral("reflectionBlendMode"), reflectionBlendMode, d.reflectionBlendMode);
    c.field(QStringLiteral("reflectionHorizon"), reflectionHorizon, d.reflectionHorizon);
    c.field(QStringLiteral("reflectionOverlayOpacity"), reflectionOverlayOpacity, 0.f);
    c.field(QStringLiteral("reflectionDisplacement"), reflectionDisplacement, d.reflectionDisplacement);
    c.field(QStringLiteral("reflectionFrame"), reflectionFrame, d.reflectionFrame);
    c.field(QStringLiteral("reflectionFog"), reflectionFog, d.reflectionFog);
    c.field(QStringLiteral("reflectionWaveBoost"), reflectionWaveBoost, d.reflectionWaveBoost);
    c.field(QStringLiteral("reflectionStretch"), reflectionStretch, d.reflectionStretch);
    c.field(QStringLiteral("reflectionShiftY"), reflectionShiftY, d.reflectionShiftY);
    c.field(QStringLiteral("reflectionExposure"), reflectionExposure, d.reflectionExposure);
    c.field(QStringLiteral("reflectionGamma"), reflectionGamma, d.reflectionGamma);
    c.field(QStringLiteral("reflectionSaturation"), reflectionSaturation, d.reflectionSaturation);
    c.field(QStringLiteral("backgroundIntensity"), backgroundIntensity, d.backgroundIntensity);
    c.field(QStringLiteral("hasAlpha"), hasAlpha, d.hasAlpha);
    c.field(QStringLiteral("glow"), glow, d.glow);
    c.field(QStringLiteral("glowIntensity"), glowIntensity, d.glowIntensity);
    c.field(QStringLiteral("glowColor"), glowColor, d.glowColor);
    c.field(QStringLiteral("aspectRatio"), aspectRatio, d.aspectRatio);
    c.field(QStringLiteral("filterIntensity"), filterIntensity, d.filterIntensity);
    c.field(QStringLiteral("lensFilterTypeID"), lensFilterTypeID, d.lensFilterTypeID);
    c.field(QStringLiteral("filmGrain"), filmGrain, d.filmGrain);
    c.field(QStringLiteral("edgeTexture"), edgeTexture, d.edgeTexture);
    c.field(QStringLiteral("blurTypeID"), blurTypeID, d.blurTypeID);
    c.field(QStringLiteral("blurMethod"), blurMethod, d.blurMethod);
    c.field(QStringLiteral("lensID"), lensID, d.lensID);
    c.field(QStringLiteral("blur"), blur, d.blur);
    c.field(QStringLiteral("blurHighlights"), blurHighlights, 0.f);
    c.field(QStringLiteral("blurMaskTypeID"), blurMaskTypeID, d.blurMaskTypeID);
    c.field(QStringLiteral("blurMaskCenter"), blurMaskCenter, d.blurMaskCenter);
    c.field(QStringLiteral("edgeBlur"), edgeBlur, d.edgeBlur);
    c.field(QStringLiteral("edgeGlare"), edgeGlare, d.edgeGlare);
    c.field(QStringLiteral("motionBlur"), motionBlur, d.motionBlur);
    c.field(QStringLiteral("blurMaskAngle"), blurMaskAngle, d.blurMaskAngle);
    c.field(QStringLiteral("blurMaskScale"), blurMaskScale, d.blurMaskScale);
    c.field(QStringLiteral("blurMaskOffset"), blurMaskOffset, d.blurMaskOffset);
    c.field(QStringLiteral("apertureType"), apertureType, d.apertureType);
    c.field(QStringLiteral("blurAspect"), blurAspect, d.blurAspect);
    c.field(QStringLiteral("apertureSides"), apertureSides, d.apertureSides);
    c.field(QStringLiteral("distortion"), distortion, d.distortion);
    c.field(QStringLiteral("distortionType"), distortionType, d.distortionType);
    c.field(QStringLiteral("distortionCentered"), distortionCentered, d.distortionCentered);
    c.field(QStringLiteral("rimBoost"), rimBoost, d.rimBoost);
    c.field(QStringLiteral("lensTilt"), lensTilt, d.lensTilt);
    c.field(QStringLiteral("colorShift"), colorShift, QVector3D(0.f, 0.f, 0.f));
    c.field(QStringLiteral("lightOverlay"), lightOverlay, d.lightOverlay);
    c.field(QStringLiteral("touchPoint"), touchPoint, d.touchPoint);
    c.field(QStringLiteral("flareThreshold"), flareThreshold, d.flareThreshold);
    c.field(QStringLiteral("flareIntensity"), flareIntensity, d.flareIntensity);
    c.field(QStringLiteral("flareStretch"), flareStretch, d.flareStretch);
    c.field(QStringLiteral("flareBrightness"), flareBrightness, d.flareBrightness);
    c.field(QStringLiteral("flareColor"), flareColor, d.flareColor);
    c.field(QStringLiteral("flareHue"), flareHue, d.flareHue);
    c.field(QStringLiteral("offsetX"), offsetX, d.offsetX);
    c.field(QStringLiteral("offsetY"), offsetY, d.offsetY);
    c.field(QStringLiteral("fog"), fog, d.fog);
    c.field(QStringLiteral("scanLines"), scanLines, d.scanLines);
    c.field(QStringLiteral("focusPoint"), focusPoint, d.focusPoint);
    c.field(QStringLiteral("focusDepth"), focusDepth, d.focusDepth);
    c.field(QStringLiteral("customFocusDepth"), customFocusDepth, d.customFocusDepth);
    c.field(QStringLiteral("depthMin"), depthMin, d.depthMin);
    c.field(QStringLiteral("depthMax"), depthMax, d.depthMax);
    c.field(QStringLiteral("hasDepthData"), hasDepthData, d.hasDepthData);
    c.field(QStringLiteral("invertDepthData"), invertDepthData, d.invertDepthData);
    c.field(QStringLiteral("depthContrast"), depthContrast, d.depthContrast);
    c.field(QStringLiteral("lightIntensity"), lightIntensity, d.lightIntensity);
    c.field(QStringLiteral("isCustomDepthMap"), isCustomDepthMap, d.isCustomDepthMap);
    c.field(QStringLiteral("hasMatteImage"), hasMatteImage, d.hasMatteImage);
    c.field(QStringLiteral("faceDetected"), faceDetected, d.faceDetected);
    c.field(QStringLiteral("faceRect"), faceRect, d.faceRect);
    c.field(QStringLiteral("faceLight"), faceLight, d.faceLight);
    c.field(QStringLiteral("faceSmooth"), faceSmooth, d.faceSmooth);
    c.field(QStringLiteral("gazeCenter"), gazeCenter, d.gazeCenter);
    c.field(QStringLiteral("leftEyePosition"), leftEyePosition, d.leftEyePosition);
    c.field(QStringLiteral("leftEyeMin"), leftEyeMin, d.leftEyeMin);
    c.field(QStringLiteral("leftEyeMax"), leftEyeMax, d.leftEyeMax);
    c.field(QStringLiteral("rightEyePosition"), rightEyePosition, d.rightEyePosition);
    c.field(QStringLiteral("rightEyeMin"), rightEyeMin, d.rightEyeMin);
    c.field(QStringLiteral("rightEyeMax"), rightEyeMax, d.rightEyeMax);
    c.field(QStringLiteral("mouthCenterPosition"), mouthCenterPosition, d.mouthCenterPosition);
    c.field(QStringLiteral("mouthMin"), mouthMin, d.mouthMin);
    c.field(QStringLiteral("mouthMax"), mouthMax, d.mouthMax);
    c.field(QStringLiteral("polarScale"), polarScale, d.polarScale);
    c.field(QStringLiteral("planetScale"), planetScale, d.planetScale);
    c.field(QStringLiteral("repeats"), repeats, d.repeats);
    c.field(QStringLiteral("blockOffset"), blockOffset, d.blockOffset);
    c.field(QStringLiteral("rotate"), rotate, d.rotate);
    c.field(QStringLiteral("invert"), invert, d.invert);
    c.field(QStringLiteral("inversionX"), inversionX, d.inversionX);
    c.field(QStringLiteral("inversionY"), inversionY, d.inversionY);
    c.field(QStringLiteral("melt"), melt, d.melt);
    c.field(QStringLiteral("tiltShift"), tiltShift, d.tiltShift);
    c.field(QStringLiteral("expand"), expand, d.expand);
    c.field(QStringLiteral("spiral"), spiral, d.spiral);
    c.field(QStringLiteral("tunnel"), tunnel, d.tunnel);
}

std::shared_ptr<OEImageProperties> OEImageProperties::copy() const
{
    return std::make_shared<OEImageProperties>(*this);
}

void OEImageProperties::resetLensBlur()
{
    const OEImageProperties& d = defaults();
    filmGrain = d.filmGrain;
    blur = d.blur;
    blurMaskAngle = d.blurMaskAngle;
    blurMaskScale = d.blurMaskScale;
    blurMaskOffset = d.blurMaskOffset;
    apertureType = d.apertureType;
    apertureSides = d.apertureSides;
    distortion = d.distortion;
    distortionType = d.distortionType;
    distortionCentered = d.distortionCentered;
    rimBoost = d.rimBoost;
    lensTilt = d.lensTilt;
    lightOverlay = d.lightOverlay;
    touchPoint = d.touchPoint;
    focusDepth = d.focusDepth;
    customFocusDepth = d.customFocusDepth;
}

void OEImageProperties::resetAdjustments(bool keepLensSettings)
{
    const OEImageProperties& d = defaults();
    // The project's generation metadata (prompt, model, favourite mark) is not
    // part of the grading and stays as it is.
    brightness = d.brightness;
    contrast = d.contrast;
    gamma = d.gamma;
    saturation = d.saturation;
    vibrance = d.vibrance;
    highlights = d.highlights;
    shadows = d.shadows;
    exposure = d.exposure;
    rgbSplit = d.rgbSplit;
    tintOverlay = d.tintOverlay;
    aspectRatio = d.aspectRatio;
    hueShift = d.hueShift;
    vignette = d.vignette;
    topGradient = d.topGradient;
    negative = d.negative;
    temperature = d.temperature;
    tint = d.tint;
    clarity = d.clarity;
    facebalance_inputOrigI = d.facebalance_inputOrigI;
    facebalance_inputOrigQ = d.facebalance_inputOrigQ;
    facebalance_inputStrength = d.facebalance_inputStrength;
    facebalance_inputWarmth = d.facebalance_inputWarmth;
    tonecurve_inputPoint0 = d.tonecurve_inputPoint0;
    tonecurve_inputPoint1 = d.tonecurve_inputPoint1;
    tonecurve_inputPoint2 = d.tonecurve_inputPoint2;
    tonecurve_inputPoint3 = d.tonecurve_inputPoint3;
    tonecurve_inputPoint4 = d.tonecurve_inputPoint4;
    skyColorIntensity = d.skyColorIntensity;
    horizonY = d.horizonY;
    horizonFade = d.horizonFade;
    maskEdgeShift = d.maskEdgeShift;
    reflectionID = d.reflectionID;
    reflectionHorizon = d.reflectionHorizon;
    reflectionOverlayOpacity = d.reflectionOverlayOpacity;
    reflectionDisplacement = d.reflectionDisplacement;
    reflectionFrame = d.reflectionFrame;
    reflectionFog = d.reflectionFog;
    reflectionBlendMode = d.reflectionBlendMode;
    reflectionNormal = d.reflectionNormal;
    reflectionOverlay = d.reflectionOverlay;
    reflectionWaveBoost = d.reflectionWaveBoost;
    reflectionStretch = d.reflectionStretch;
    reflectionShiftY = d.reflectionShiftY;
    reflectionExposure = d.reflectionExposure;
    reflectionGamma = d.reflectionGamma;
    reflectionSaturation = d.reflectionSaturation;
    edgeTexture = d.edgeTexture;
    lightOverlay = d.lightOverlay;
    offsetX = d.offsetX;
    offsetY = d.offsetY;
    scanLines = d.scanLines;
    touchPoint = d.touchPoint;
    motionBlur = d.motionBlur;
    blurHighlights = d.blurHighlights;
    edgeBlur = d.edgeBlur;
    edgeGlare = d.edgeGlare;
    if (keepLensSettings)
        return;
    filmGrain = d.filmGrain;
    blur = d.blur;
    blurTypeID = d.blurTypeID;
    blurMethod = d.blurMethod;
    blurMaskAngle = d.blurMaskAngle;
    blurMaskScale = d.blurMaskScale;
    blurMaskOffset = d.blurMaskOffset;
    distortion = d.distortion;
    distortionType = d.distortionType;
    distortionCentered = d.distortionCentered;
    rimBoost = d.rimBoost;
    lensTilt = d.lensTilt;
    apertureType = d.apertureType;
    apertureSides = d.apertureSides;
    focusDepth = d.focusDepth;
    customFocusDepth = d.customFocusDepth;
    flareThreshold = d.flareThreshold;
    flareIntensity = d.flareIntensity;
    flareStretch = d.flareStretch;
    flareBrightness = d.flareBrightness;
    flareColor = d.flareColor;
    flareHue = d.flareHue;
}

platform::PlistValue OEImageProperties::toPlist() const
{
    return platform::encodeValue(*this);
}

std::optional<OEImageProperties> OEImageProperties::fromPlist(const platform::PlistValue& value, QString* error)
{
    return platform::decodeValue<OEImageProperties>(value, error);
}

QByteArray OEImageProperties::toBinaryPlist(QString* error) const
{
    return platform::encodeToBinary(*this, error);
}

std::optional<OEImageProperties> OEImageProperties::fromBinaryPlist(const QByteArray& data, QString* error)
{
    return platform::decodeFromBinary<OEImageProperties>(data, error);
}
