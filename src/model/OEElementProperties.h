// The adjustment record of one canvas element (a sky, an overlay, a cut-out,
// a text image, a lens flare): identity, opacity, colour, haze, shadow,
// reflection, lens and blur-mask settings, light overlay, offsets, scan lines
// and stars. A passive value record: it validates and clamps nothing.
// Persisted as a property-list dictionary keyed by the field names.
#pragma once

#include <QPointF>
#include <QVector3D>
#include <QtGlobal>

#include <memory>
#include <optional>

class QString;

namespace platform {
class PlistValue;
class RecordCoder;
}

struct OEElementProperties {
    qint64 presetID = 0;
    qint64 groupID = 0;
    float opacity = 1.f;
    float bottomFade = 0.f;
    bool videoLayer = false;
    bool skyLayer = false;
    bool enableRotate = true;
    float videoTime = 0.f;
    float brightness = 0.f;
    float contrast = 1.f;
    float gamma = 1.f;
    float saturation = 1.f;
    float vibrance = 0.f;
    float exposure = 0.f;
    float hueShift = 0.f;
    float temperature = 0.f;
    float tint = 0.f;
    qint64 blendMode = 0;
    float haze = 0.f;
    QVector3D hazeColor = QVector3D(0.f, 0.f, 0.f);
    float bloom = 0.f;
    float shadowOpacity = 0.2f;
    float shadowBlur = 0.6f;
    QPointF shadowWarp = QPointF(0.5, 1.2);
    float reflectionOpacity = 0.5f;
    float reflectionBlur = 0.4f;
    float reflectionNoise = 0.3f;
    float reflectionFade = 0.f;
    qint64 reflectionMode = 1;
    float clarity = 0.f;
    float backgroundIntensity = 1.f;
    qint64 lensID = 0;
    float blur = 0.f;
    float blurHighlights = 0.33f;
    qint64 blurMaskTypeID = 1;
    QPointF blurMaskCenter = QPointF(0.5, 0.5);
    float zoomBlur = 0.f;
    float edgeBlur = 0.f;
    float edgeGlare = 0.f;
    QPointF motionBlur = QPointF(0, 0);
    float blurMaskAngle = 0.f;
    float blurMaskScale = 1.f;
    QPointF blurMaskOffset = QPointF(0, 0);
    float lightOverlay = 0.f;
    QPointF touchPoint = QPointF(0.5, 0.5);
    float scaleXY = 1.f;
    float offsetX = 0.f;
    float offsetY = 0.f;
    float scanLines = 0.f;
    float starFade = 0.f;
    float starDust = 0.f;

    bool operator==(const OEElementProperties&) const = default;

    // A new, independent record holding the same values (non-finite numbers
    // included). Never fails.
    std::shared_ptr<OEElementProperties> copy() const;

    // Field-by-field coding under the field names, all 51 keys. A missing key
    // takes the field's default, except `blurMaskTypeID`, which takes 0; a
    // present key of the wrong type fails the whole record.
    void code(platform::RecordCoder& coder);

    platform::PlistValue toPlist() const;
    static std::optional<OEElementProperties> fromPlist(const platform::PlistValue& value,
                                                        QString* error = nullptr);
};
