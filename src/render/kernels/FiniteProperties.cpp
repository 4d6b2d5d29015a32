#include "render/kernels/FiniteProperties.h"

#include <cmath>

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

namespace {

void mend(float& value, float fallback) { value = finiteOr(value, fallback); }

void mend(QPointF& value, const QPointF& fallback)
{
    if (!std::isfinite(value.x()))
        value.setX(fallback.x());
    if (!std::isfinite(value.y()))
        value.setY(fallback.y());
}

void mend(QVector3D& value, const QVector3D& fallback)
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(value[k]))
            value[k] = fallback[k];
}

void mend(QRectF& value, const QRectF& fallback)
{
    QPointF origin = value.topLeft();
    QPointF size(value.width(), value.height());
    mend(origin, fallback.topLeft());
    mend(size, QPointF(fallback.width(), fallback.height()));
    value = QRectF(origin.x(), origin.y(), size.x(), size.y());
}

} // namespace

OEImageProperties finiteRenderProperties(const OEImageProperties& ip)
{
    static const OEImageProperties d;
    OEImageProperties f = ip;
    // Look-up table and grain.
    mend(f.filterIntensity, d.filterIntensity);
    mend(f.filmGrain, d.filmGrain);
    // Colour grading and the preset effects.
    mend(f.intensity, d.intensity);
    mend(f.gamma, d.gamma);
    mend(f.saturation, d.saturation);
    mend(f.exposure, d.exposure);
    mend(f.brightness, d.brightness);
    mend(f.contrast, d.contrast);
    mend(f.hueShift, d.hueShift);
    mend(f.scanLines, d.scanLines);
    mend(f.rgbSplit, d.rgbSplit);
    mend(f.edgeGlare, d.edgeGlare);
    mend(f.backgroundIntensity, d.backgroundIntensity);
    mend(f.negative, d.negative);
    mend(f.vignette, d.vignette);
    mend(f.topGradient, d.topGradient);
    // The built-in stages.
    mend(f.facebalance_inputOrigI, d.facebalance_inputOrigI);
    mend(f.facebalance_inputOrigQ, d.facebalance_inputOrigQ);
    mend(f.facebalance_inputStrength, d.facebalance_inputStrength);
    mend(f.facebalance_inputWarmth, d.facebalance_inputWarmth);
    mend(f.temperature, d.temperature);
    mend(f.tint, d.tint);
    mend(f.vibrance, d.vibrance);
    mend(f.tonecurve_inputPoint0, d.tonecurve_inputPoint0);
    mend(f.tonecurve_inputPoint1, d.tonecurve_inputPoint1);
    mend(f.tonecurve_inputPoint2, d.tonecurve_inputPoint2);
    mend(f.tonecurve_inputPoint3, d.tonecurve_inputPoint3);
    mend(f.tonecurve_inputPoint4, d.tonecurve_inputPoint4);
    mend(f.highlights, d.highlights);
    mend(f.shadows, d.shadows);
    mend(f.clarity, d.clarity);
    // Lens blur.
    mend(f.blur, d.blur);
    mend(f.blurMaskAngle, d.blurMaskAngle);
    mend(f.blurMaskOffset, d.blurMaskOffset);
    mend(f.blurMaskScale, d.blurMaskScale);
    mend(f.blurHighlights, d.blurHighlights);
    mend(f.distortion, d.distortion);
    mend(f.rimBoost, d.rimBoost);
    mend(f.lensTilt, d.lensTilt);
    mend(f.colorShift, d.colorShift);
    mend(f.blurAspect, d.blurAspect);
    mend(f.focusPoint, d.focusPoint);
    mend(f.focusDepth, d.focusDepth);
    mend(f.depthMin, d.depthMin);
    mend(f.depthMax, d.depthMax);
    mend(f.leftEyePosition, d.leftEyePosition);
    mend(f.rightEyePosition, d.rightEyePosition);
    mend(f.faceRect, d.faceRect);
    return f;
}
