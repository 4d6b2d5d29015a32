/*
 * Describes the base photo's fields as one constant table and answers lookups into it. Each row
 * ties a stored key to a member pointer, its rules, its setter names and a linear slider mapping.
 * Two hash maps, filled from the table on first use, find a row by stored key or by setter name. A
 * caller takes the row, asks it for the address of the float in a given record and converts the
 * value with the row's mapping, so no code has to name the field.
 */
#include "model/ImagePropertyFields.h"

#include <QHash>

// With offset 1 and sign −1, as for gamma, a slider at 0.25 gives 1 − 0.25 = 0.75; with offset 1
// and sign 1, as for saturation, it gives 1.25. Only whether `sign` is negative matters here, it
// is not multiplied in, so it has to be 1 or −1 for the formula in the header to hold.
float SliderMapping::toField(float value) const
{
    // A plain mapping hands the value on untouched (a −0 stays −0).
    if (sign < 0.f)
        return offset - value;
    return offset == 0.f ? value : offset + value;
}

// Inverse of `toField`. The negative case has the same form in both directions: a gamma field of
// 0.75 reads back as 1 − 0.75 = 0.25. The positive case subtracts the offset, so a saturation
// field of 1.25 also reads back as 0.25.
float SliderMapping::fromField(float field) const
{
    if (sign < 0.f)
        return offset - field;
    return offset == 0.f ? field : field - offset;
}

// The new slider value is the old one plus `shift`, so the offset must absorb sign × shift to
// leave the field unchanged. Shifting {0, 1} by 1 gives {−1, 1}, where a slider at 1 yields field
// 0. Shifting {1, −1} by 1 gives {2, −1}, where a slider at 1 yields field 1, just as 0 did
// before.
SliderMapping SliderMapping::shifted(float shift) const
{
    return {offset - sign * shift, sign};
}

// The result points into `ip` itself, so writing through it changes the record, and it must not be
// used after that record is gone.
float* ImagePropertyField::floatIn(OEImageProperties& ip) const
{
    // `get_if` gives null when the row's member has another type, which is how non-float rows are
    // told apart. In the return below, the inner star reads the member pointer out of the variant
    // and `.*` applies it to the record.
    const auto* pointer = std::get_if<float OEImageProperties::*>(&member);
    return pointer ? &(ip.**pointer) : nullptr;
}

const float* ImagePropertyField::floatIn(const OEImageProperties& ip) const
{
    // Same lookup for a read-only record; the pointer to const keeps callers from writing through
    // it.
    const auto* pointer = std::get_if<float OEImageProperties::*>(&member);
    return pointer ? &(ip.**pointer) : nullptr;
}

const QList<ImagePropertyField>& imagePropertyFields()
{
    using P = OEImageProperties;
    // Short names so that a row's rules fit on its line. They add up: `L | B | R` on filmGrain
    // puts it in both the lens-settings and the lens-blur reset and has the render repair it. A
    // row with 0 belongs to no reset, is not repaired and takes its default when its key is
    // missing.
    constexpr unsigned G = resetWithGrading, L = resetWithLensSettings, B = resetWithLensBlur, R = repairedForRender,
                       Z = missingTakesZero;
    // Declaration order, which is the order of the stored keys. The flare
    // keys are read back like the others, so a stored flare survives
    // reloads, copies and undo snapshots.
    static const QList<ImagePropertyField> rows = {
        {"presetID", &P::presetID, 0},
        {"intensity", &P::intensity, R},
        {"prompt", &P::prompt, 0},
        {"model", &P::model, 0},
        {"isFavorite", &P::isFavorite, 0},
        {"brightness", &P::brightness, G | R, {"brightness"}},
        {"contrast", &P::contrast, G | R, {"contrast"}},
        {"gamma", &P::gamma, G | R, {"gamma"}, {1.f, -1.f}},
        {"saturation", &P::saturation, G | R, {"saturation"}, {1.f, 1.f}},
        {"vibrance", &P::vibrance, G | R, {"vibrance"}},
        {"highlights", &P::highlights, G | R, {"highlights"}},
        {"shadows", &P::shadows, G | R, {"shadows"}},
        {"exposure", &P::exposure, G | R, {"exposure"}},
        {"tintOverlay", &P::tintOverlay, G},
        {"rgbSplit", &P::rgbSplit, G | R, {"rgb_split"}},
        {"hueShift", &P::hueShift, G | R, {"color"}},
        {"vignette", &P::vignette, G | R, {"vignette"}},
        {"topGradient", &P::topGradient, G | R, {"topGradient"}, {2.f, -1.f}},
        {"negative", &P::negative, G | R, {"negative"}},
        {"temperature", &P::temperature, G | R, {"temperature"}},
        {"tint", &P::tint, G | R, {"tint"}},
        {"clarity", &P::clarity, G | R, {"clarity"}},
        {"facebalance_inputOrigI", &P::facebalance_inputOrigI, G | R},
        {"facebalance_inputOrigQ", &P::facebalance_inputOrigQ, G | R},
        {"facebalance_inputStrength", &P::facebalance_inputStrength, G | R},
        {"facebalance_inputWarmth", &P::facebalance_inputWarmth, G | R},
        {"tonecurve_inputPoint0", &P::tonecurve_inputPoint0, G | R},
        {"tonecurve_inputPoint1", &P::tonecurve_inputPoint1, G | R},
        {"tonecurve_inputPoint2", &P::tonecurve_inputPoint2, G | R},
        {"tonecurve_inputPoint3", &P::tonecurve_inputPoint3, G | R},
        {"tonecurve_inputPoint4", &P::tonecurve_inputPoint4, G | R},
        {"skyColorIntensity", &P::skyColorIntensity, G},
        {"horizonY", &P::horizonY, G},
        {"horizonFade", &P::horizonFade, G},
        {"maskEdgeShift", &P::maskEdgeShift, G},
        {"reflectionID", &P::reflectionID, G},
        {"reflectionNormal", &P::reflectionNormal, G},
        {"reflectionOverlay", &P::reflectionOverlay, G},
        {"reflectionBlendMode", &P::reflectionBlendMode, G},
        {"reflectionHorizon", &P::reflectionHorizon, G},
        {"reflectionOverlayOpacity", &P::reflectionOverlayOpacity, G | Z},
        {"reflectionDisplacement", &P::reflectionDisplacement, G},
        {"reflectionFrame", &P::reflectionFrame, G},
        {"reflectionFog", &P::reflectionFog, G},
        {"reflectionWaveBoost", &P::reflectionWaveBoost, G},
        {"reflectionStretch", &P::reflectionStretch, G},
        {"reflectionShiftY", &P::reflectionShiftY, G},
        {"reflectionExposure", &P::reflectionExposure, G},
        {"reflectionGamma", &P::reflectionGamma, G, {}, {2.f, -1.f}},
        {"reflectionSaturation", &P::reflectionSaturation, G},
        {"backgroundIntensity", &P::backgroundIntensity, R},
        {"hasAlpha", &P::hasAlpha, 0},
        {"glow", &P::glow, 0},
        {"glowIntensity", &P::glowIntensity, 0},
        {"glowColor", &P::glowColor, 0},
        {"aspectRatio", &P::aspectRatio, G},
        {"filterIntensity", &P::filterIntensity, R, {"filterIntensity", "filter_intensity"}},
        {"lensFilterTypeID", &P::lensFilterTypeID, 0},
        {"filmGrain", &P::filmGrain, L | B | R, {"grain"}},
        {"edgeTexture", &P::edgeTexture, G},
        {"blurTypeID", &P::blurTypeID, L},
        {"blurMethod", &P::blurMethod, L},
        {"lensID", &P::lensID, 0},
        {"blur", &P::blur, L | B | R, {"blur"}},
        {"blurHighlights", &P::blurHighlights, G | R | Z},
        {"blurMaskTypeID", &P::blurMaskTypeID, 0},
        {"blurMaskCenter", &P::blurMaskCenter, 0},
        {"edgeBlur", &P::edgeBlur, G, {"edge_blur"}},
        {"edgeGlare", &P::edgeGlare, G | R, {"edgeGlare"}},
        {"motionBlur", &P::motionBlur, G},
        {"blurMaskAngle", &P::blurMaskAngle, L | B | R},
        {"blurMaskScale", &P::blurMaskScale, L | B | R},
        {"blurMaskOffset", &P::blurMaskOffset, L | B | R},
        {"apertureType", &P::apertureType, L | B},
        {"blurAspect", &P::blurAspect, R},
        {"apertureSides", &P::apertureSides, L | B},
        {"distortion", &P::distortion, L | B | R, {"distortion"}},
        {"distortionType", &P::distortionType, L | B},
        {"distortionCentered", &P::distortionCentered, L | B},
        {"rimBoost", &P::rimBoost, L | B | R},
        {"lensTilt", &P::lensTilt, L | B | R},
        {"colorShift", &P::colorShift, R | Z},
        {"lightOverlay", &P::lightOverlay, G | B},
        {"touchPoint", &P::touchPoint, G | B},
        {"flareThreshold", &P::flareThreshold, L},
        {"flareIntensity", &P::flareIntensity, L},
        {"flareStretch", &P::flareStretch, L},
        {"flareBrightness", &P::flareBrightness, L},
        {"flareColor", &P::flareColor, L},
        {"flareHue", &P::flareHue, L},
        {"offsetX", &P::offsetX, G},
        {"offsetY", &P::offsetY, G},
        {"fog", &P::fog, 0},
        {"scanLines", &P::scanLines, G | R},
        {"focusPoint", &P::focusPoint, R},
        {"focusDepth", &P::focusDepth, L | B | R},
        {"customFocusDepth", &P::customFocusDepth, L | B},
        {"depthMin", &P::depthMin, R},
        {"depthMax", &P::depthMax, R},
        {"hasDepthData", &P::hasDepthData, 0},
        {"invertDepthData", &P::invertDepthData, 0},
        {"depthContrast", &P::depthContrast, 0},
        {"lightIntensity", &P::lightIntensity, 0},
        {"isCustomDepthMap", &P::isCustomDepthMap, 0},
        {"hasMatteImage", &P::hasMatteImage, 0},
        {"faceDetected", &P::faceDetected, 0},
        {"faceRect", &P::faceRect, R},
        {"faceLight", &P::faceLight, 0},
        {"faceSmooth", &P::faceSmooth, 0},
        {"gazeCenter", &P::gazeCenter, 0},
        {"leftEyePosition", &P::leftEyePosition, R},
        {"leftEyeMin", &P::leftEyeMin, 0},
        {"leftEyeMax", &P::leftEyeMax, 0},
        {"rightEyePosition", &P::rightEyePosition, R},
        {"rightEyeMin", &P::rightEyeMin, 0},
        {"rightEyeMax", &P::rightEyeMax, 0},
        {"mouthCenterPosition", &P::mouthCenterPosition, 0},
        {"mouthMin", &P::mouthMin, 0},
        {"mouthMax", &P::mouthMax, 0},
        {"polarScale", &P::polarScale, 0},
        {"planetScale", &P::planetScale, 0},
        {"repeats", &P::repeats, 0},
        {"blockOffset", &P::blockOffset, 0},
        {"rotate", &P::rotate, 0},
        {"invert", &P::invert, 0},
        {"inversionX", &P::inversionX, 0},
        {"inversionY", &P::inversionY, 0},
        {"melt", &P::melt, 0},
        {"tiltShift", &P::tiltShift, 0},
        {"expand", &P::expand, 0},
        {"spiral", &P::spiral, 0},
        {"tunnel", &P::tunnel, 0},
    };
    // The list is built once and is constant, so the addresses of its rows stay valid for later
    // calls. Both maps below store such addresses and depend on this.
    return rows;
}

// The map is built on the first call and only read afterwards. Keys have to be unique in the
// table, since a later row with the same key would replace the earlier one in the map.
const ImagePropertyField* imagePropertyField(const QString& key)
{
    static const QHash<QString, const ImagePropertyField*> byKey = [] {
        QHash<QString, const ImagePropertyField*> map;
        // Iterating by reference matters: `&row` must be the address of the table's own row, not
        // of a loop copy that dies with each pass.
        for (const ImagePropertyField& row : imagePropertyFields())
            map.insert(row.key, &row);
        return map;
    }();
    return byKey.value(key, nullptr);
}

// Setter names are a separate namespace from the stored keys and may differ from them: "color"
// finds hueShift, "grain" finds filmGrain and "rgb_split" finds rgbSplit.
const ImagePropertyField* imagePropertySetterField(const QString& setterKey)
{
    static const QHash<QString, const ImagePropertyField*> bySetterKey = [] {
        QHash<QString, const ImagePropertyField*> map;
        // A row may be entered several times, as filterIntensity is under "filterIntensity" and
        // "filter_intensity", or not at all when it lists no names. A name may belong to one row
        // only, because a second insert would take it over.
        for (const ImagePropertyField& row : imagePropertyFields())
            for (const QString& name : row.setterKeys)
                map.insert(name, &row);
        return map;
    }();
    // An unknown name gives null, which `setImagePropertyValue` takes as nothing to write.
    return bySetterKey.value(setterKey, nullptr);
}
