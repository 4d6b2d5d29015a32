// The blend mode of a painting brush: `normal` paints, `clear` erases. Coded
// as its raw text value.
#pragma once
#include <QPainter>
#include <QString>
#include <optional>

enum class BlendModeDraw { normal, clear };

namespace blend_mode_draw {

QString rawValue(BlendModeDraw mode);
// "normal" or "clear", compared exactly; any other text gives no value.
std::optional<BlendModeDraw> fromRawValue(const QString& raw);
// Decoding a coded value: the raw value, or a data-corruption error text in
// `error` (and no value) for anything else.
std::optional<BlendModeDraw> decode(const QString& coded, QString* error);
// The composition a stroke of this brush is drawn with.
QPainter::CompositionMode compositionMode(BlendModeDraw mode);

} // namespace blend_mode_draw
