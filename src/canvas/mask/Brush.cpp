// See Brush.h.
#include "canvas/mask/Brush.h"

QString blendModeDrawRawValue(BlendModeDraw mode)
{
    return mode == BlendModeDraw::clear ? QStringLiteral("clear") : QStringLiteral("normal");
}

std::optional<BlendModeDraw> blendModeDrawFromRawValue(const QString& raw)
{
    if (raw == QLatin1String("normal"))
        return BlendModeDraw::normal;
    if (raw == QLatin1String("clear"))
        return BlendModeDraw::clear;
    return std::nullopt;
}

Brush::Brush(QColor color_, double width_, double opacity_, double adjustedWidthFactor_, BlendModeDraw blendMode_)
    : color(color_), _originalWidth(width_), width(width_), opacity(opacity_),
      adjustedWidthFactor(adjustedWidthFactor_), blendMode(blendMode_)
{
}

Brush Brush::presetBlack3() { return Brush(Qt::black, 3); }
Brush Brush::presetBlack2() { return Brush(Qt::black, 2); }
Brush Brush::presetBlack7() { return Brush(Qt::black, 7); }
Brush Brush::presetBlack10() { return Brush(Qt::black, 10); }

Brush Brush::presetHighlighter()
{
    return Brush(QColor::fromRgbF(0.9209534f, 0.44756097f, 0.47412485f, 1.f), 10, 0.3);
}

// With factor 5 the original width drops out for a pencil: 3 * (1 - 5 / 5) + 5 / altitude, which
// is 10 at 0.5 radians.
Brush Brush::presetEraser() { return Brush(Qt::black, 3, 1, 5, BlendModeDraw::clear); }

Brush Brush::presetClear() { return Brush(Qt::transparent, 1); }

// Starts from `_originalWidth` on each call, so repeated touches do not compound.
void Brush::applyPencilWidth(const PDLTouch& touch)
{
    // The negated comparison also turns away NaN, along with zero, by which the formula below
    // would divide.
    if (touch.type != PDLTouch::Type::pencil || !(touch.altitudeAngle > 0)) {
        width = _originalWidth;
        return;
    }
    // For width 3 and factor 1, an altitude of 0.5 gives 3 * 0.8 + 1 / 0.5 = 4.4; upright gives
    // about 3.04.
    width = _originalWidth * (1 - adjustedWidthFactor / 5) + adjustedWidthFactor / touch.altitudeAngle;
}
