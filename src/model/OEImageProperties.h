// The settings of a project's base photo: preset, colour, face balance, tone
// curve, sky, water reflection, glow, lens blur with its aperture, mask and
// distortion, image-wide flare, focus and depth, face landmarks, distortion
// effects and the generation metadata of an AI-made image.
//
// A plain value record. The one live instance of the base photo is held by
// `std::shared_ptr` in `OEImage::ip`, and the session store keeps that same
// pointer; every other holder keeps its own copy. Persisted as a property-list
// dictionary keyed by the field names.
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector3D>
#include <QVector4D>

#include <memory>
#include <optional>

namespace platform {
class PlistValue;
class RecordCoder;
}

struct OEImageProperties {

    // Preset and generation
    qint64 presetID = 0;
    float intensity = 1.f;
    QString prompt = {};
    QString model = QStringLiteral("flux");
    bool isFavorite = false;

    // Colour adjustments
    float brightness = 1.f;
    float contrast = 1.f;
    float gamma = 1.f;
    float saturation = 1.f;
    float vibrance = 0.f;
    float highlights = 1.f;
    float shadows = 0.f;
    float exposure = 0.f;
    QVector4D tintOverlay = QVector4D(0.5f, 0.5f, 0.5f, 1.f);
    float rgbSplit = 0.f;
    float hueShift = 0.f;
    float vignette = 0.f;
    float topGradient = 0.f;
    float negative = 0.f;
    float temperature = 0.f;
    float tint = 0.f;
    float clarity = 0.f;

    // Face balance
    float facebalance_inputOrigI = 0.103905f;
    float facebalance_inputOrigQ = 0.0176465f;
    float facebalance_inputStrength = 0.5f;
    float facebalance_inputWarmth = 0.5f;

    // Tone curve
    float tonecurve_inputPoint0 = 0.f;
    float tonecurve_inputPoint1 = 0.25f;
    float tonecurve_inputPoint2 = 0.5f;
    float tonecurve_inputPoint3 = 0.75f;
    float tonecurve_inputPoint4 = 1.f;

    // Sky and horizon
    float skyColorIntensity = 0.f;
    float horizonY = 0.5f;
    float horizonFade = 0.f;
    float maskEdgeShift = 0.f;

    // Water reflection
    qint64 reflectionID = 0;
    QString reflectionNormal = QStringLiteral("smoothNormal3.png");
    QString reflectionOverlay = QStringLiteral("oceanSurface5.png");
    qint64 reflectionBlendMode = 0;
    float reflectionHorizon = 0.f;
    float reflectionOverlayOpacity = 1.f;
    float reflectionDisplacement = 0.5f;
    float reflectionFrame = 0.f;
    float reflectionFog = 0.f;
    float reflectionWaveBoost = 1.f;
    float reflectionStretch = 0.f;
    float reflectionShiftY = 0.f;
    float reflectionExposure = 1.f;
    float reflectionGamma = 1.f;
    float reflectionSaturation = 1.f;

    // Background and glow
    float backgroundIntensity = 1.f;
    bool hasAlpha = false;
    QPointF glow = QPointF(0, 0);
    float glowIntensity = 0.f;
    QVector4D glowColor = QVector4D(0.f, 0.f, 0.f, 0.f);

    // Preset filter and texture
    float aspectRatio = 1.f;
    float filterIntensity = 1.f;
    qint64 lensFilterTypeID = 0;
    float filmGrain = 0.f;
    float edgeTexture = 0.f;

    // Lens blur, aperture, blur mask and distortion
    qint64 blurTypeID = 0;
    qint64 blurMethod = 0;
    qint64 lensID = 0;
    float blur = 0.f;
    float blurHighlights = 0.33f;
    qint64 blurMaskTypeID = 1;
    QPointF blurMaskCenter = QPointF(0.5, 0.5);
    float edgeBlur = 0.f;
    float edgeGlare = 0.f;
    QPointF motionBlur = QPointF(0, 0);
    float blurMaskAngle = 0.f;
    float blurMaskScale = 1.f;
    QPointF blurMaskOffset = QPointF(0, 0);
    qint64 apertureType = 1;
    float blurAspect = 0.4f;
    qint64 apertureSides = 0;
    float distortion = 0.f;
    qint64 distortionType = 1;
    bool distortionCentered = false;
    float rimBoost = 0.f;
    QPointF lensTilt = QPointF(0.5, 0.5);
    QVector3D colorShift = QVector3D(0.f, 5.f, 0.f);
    float lightOverlay = 0.f;
    QPointF touchPoint = QPointF(0.5, 0.5);

    // Image-wide flare
    float flareThreshold = 1.f;
    float flareIntensity = 300.f;
    float flareStretch = 0.3f;
    float flareBrightness = 0.06f;
    QVector3D flareColor = QVector3D(0.2f, 0.1f, 1.f);
    float flareHue = 0.f;

    // Offsets, fog and scan lines
    float offsetX = 0.f;
    float offsetY = 0.f;
    float fog = 0.f;
    float scanLines = 0.f;

    // Focus and depth
    QPointF focusPoint = QPointF(0.5, 0.5);
    float focusDepth = 0.f;
    float customFocusDepth = 0.f;
    float depthMin = 0.f;
    float depthMax = 1.f;
    bool hasDepthData = false;
    bool invertDepthData = false;
    float depthContrast = 1.f;
    float lightIntensity = 1.f;
    bool isCustomDepthMap = false;
    bool hasMatteImage = false;

    // Face
    bool faceDetected = false;
    QRectF faceRect = QRectF(0, 0, 0, 0);
    float faceLight = 0.f;
    float faceSmooth = 0.f;
    QPointF gazeCenter = QPointF(0.5, 0.6);
    QPointF leftEyePosition = QPointF(0, 0);
    QPointF leftEyeMin = QPointF(0, 0);
    QPointF leftEyeMax = QPointF(0, 0);
    QPointF rightEyePosition = QPointF(0, 0);
    QPointF rightEyeMin = QPointF(0, 0);
    QPointF rightEyeMax = QPointF(0, 0);
    QPointF mouthCenterPosition = QPointF(0, 0);
    QPointF mouthMin = QPointF(0, 0);
    QPointF mouthMax = QPointF(0, 0);

    // Distortion effects
    float polarScale = 6.f;
    float planetScale = 1.f;
    float repeats = 1.f;
    float blockOffset = 0.f;
    float rotate = 0.f;
    bool invert = false;
    float inversionX = 0.f;
    float inversionY = 0.f;
    float melt = 0.f;
    float tiltShift = 0.f;
    float expand = 1.f;
    float spiral = 0.f;
    float tunnel = 0.f;

    bool operator==(const OEImageProperties&) const = default;

    // A new, independent record holding the same values (flare fields and
    // non-finite numbers included). Never fails.
    std::shared_ptr<OEImageProperties> copy() const;

    // Resets the lens group (film grain, blur amount, blur-mask placement,
    // aperture, distortion, rim boost, lens tilt, light overlay, touch point,
    // focus depths); leaves the blur type, method and lens alone.
    void resetLensBlur();
    // Resets the colour grading, sky, reflection, offsets and the smaller
    // lens touches; with `keepLensSettings` false also the lens group and the
    // flare fields. The generation metadata (prompt, model, favourite mark)
    // and the preset stay.
    void resetAdjustments(bool keepLensSettings);

    // Field-by-field coding under the field names, all 132 keys. A missing
    // key takes the field's default, except `reflectionOverlayOpacity` 0,
    // `blurHighlights` 0 and `colorShift` (0, 0, 0); a present key of the
    // wrong type fails the whole record.
    void code(platform::RecordCoder& coder);

    platform::PlistValue toPlist() const;
    static std::optional<OEImageProperties> fromPlist(const platform::PlistValue& value,
                                                      QString* error = nullptr);
    // The binary property list with the record's dictionary at its root.
    QByteArray toBinaryPlist(QString* error = nullptr) const;
    static std::optional<OEImageProperties> fromBinaryPlist(const QByteArray& data,
                                                            QString* error = nullptr);
};
