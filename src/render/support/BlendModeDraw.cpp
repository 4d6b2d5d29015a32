// See BlendModeDraw.h.
#include "render/support/BlendModeDraw.h"

namespace blend_mode_draw {

// The two texts written here are the ones fromRawValue accepts, so a coded mode reads back as
// itself; change them together.
QString rawValue(BlendModeDraw mode)
{
    return mode == BlendModeDraw::clear ? QStringLiteral("clear") : QStringLiteral("normal");
}

std::optional<BlendModeDraw> fromRawValue(const QString& raw)
{
    if (raw == QLatin1String("normal"))
        return BlendModeDraw::normal;
    if (raw == QLatin1String("clear"))
        return BlendModeDraw::clear;
    return std::nullopt;
}

// On success `error` is left untouched, so callers should test the returned value, not the text. A
// null `error` skips the message.
std::optional<BlendModeDraw> decode(const QString& coded, QString* error)
{
    auto mode = fromRawValue(coded);
    if (!mode && error)
        *error = QStringLiteral("Cannot initialize BlendModeDraw from invalid String value %1").arg(coded);
    return mode;
}

// CompositionMode_Clear sets the covered pixels to transparent whatever colour the brush has.
QPainter::CompositionMode compositionMode(BlendModeDraw mode)
{
    return mode == BlendModeDraw::clear ? QPainter::CompositionMode_Clear
                                        : QPainter::CompositionMode_SourceOver;
}

} // namespace blend_mode_draw
