/*
 * Copies a property record, then walks the field table and repairs each marked member against a
 * default-constructed record. The mend overloads choose the repair by member type, and all of them
 * rest on the same finite test per number.
 */
#include "render/kernels/FiniteProperties.h"

#include "model/ImagePropertyFields.h"

#include <cmath>
#include <variant>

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
    // Origin and size are mended separately, so a rectangle with left 10 and a NaN width keeps 10
    // and takes the default's width.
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
    // The fields the chain reads are the ones the field table marks.
    for (const ImagePropertyField& row : imagePropertyFields()) {
        if (!row.has(repairedForRender))
            continue;
        std::visit(
            [&](auto pointer) {
                // A marked member whose type has no mend overload, such as an integer, compiles to
                // nothing here and keeps its value.
                if constexpr (requires { mend(f.*pointer, d.*pointer); })
                    mend(f.*pointer, d.*pointer);
            },
            row.member);
    }
    return f;
}
