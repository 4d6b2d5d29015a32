// One row of the preset catalogue "OEPresetTypes.txt": a named look offered by
// the editor's filter collection and applied to the base photo by the render
// core. Catalogue records are shared; consumers change only a `copy()`.
#pragma once

#include <QString>

#include <memory>
#include <optional>

class OEPreset {
public:
    OEPreset() = default;

    // A new, independent record with every field of this one.
    std::shared_ptr<OEPreset> copy() const { return std::make_shared<OEPreset>(*this); }

    qint64 presetID = 0;
    std::optional<QString> name;
    bool visible = false;
    std::optional<QString> category;
    qint64 categoryID = 0;
    qint64 categoryItem = 0;
    std::optional<QString> subCategory;
    std::optional<QString> filterGroup;
    std::optional<QString> displacement;
    std::optional<QString> displacement2;
    float direction = 2.0f;
    float eyeStripe = 0;
    std::optional<QString> texture;
    qint64 blendMode = 0;
    qint64 zigzagMode = 0;
    float hueShift = 0;
    bool flipX = false;
    std::optional<QString> pixelSortTexture;
    float pixelSortType = 0;
    float intensity = 0;
    float edgeBlur = 0;
    float useMask = 0;
    qint64 maskType = 3;
    float faceSplit = 0;
    float rgbSplit = 0;
    float rgbSplitType = 0;
    float negative = 0;
    float scanLines = 0;
    float grain = 0;
    std::optional<QString> grainPath;
    float clarity = 0;
    float blur = 0.5f;
    float distortion = 0;
    qint64 distortionType = 1;
    bool distortionCentered = false;
    float rimBoost = 0;
    qint64 apertureType = 1;
    float blurAspect = 0.4f;
    float colorShiftR = 0;
    float colorShiftG = 0;
    float colorShiftB = 0;
    float gamma = 1.0f;
    float saturation = 1.0f;
    qint64 lightOverlayType = 0;
    float vignette = 0;
    qint64 filterID = 0;
    std::optional<QString> colorMapPath;
    std::optional<QString> LUTPath;
    float filterIntensity = 1.0f;
    std::optional<QString> glarePath;
    float edgeGlare = 0;
    float lightIntensity = 0;
    std::optional<QString> notes;
    qint64 meshMode = 0;
    float meshDepth = 0.22f;
    qint64 meshWhite = 0;
    qint64 meshInvert = 0;
    bool meshEyeMask = false;
    float meshScale = 0.5f;
    float meshBright = 0.5f;
    float meshBlur = 2.0f;
    bool meshBlurEnabled = false;
    bool meshCreated = false;
};
