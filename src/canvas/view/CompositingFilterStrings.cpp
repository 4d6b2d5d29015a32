// See CompositingFilterStrings.h.
#include "canvas/view/CompositingFilterStrings.h"

namespace compositing {

namespace {

// Keeps a filter, its raw value and its QPainter mode in one row, so the lookups by case and by
// name below read the same data.
struct Entry {
    CompositingFilterStrings filter;
    const char* name;
    QPainter::CompositionMode mode;
};

// Row order must match the declaration order of the enum, because entry() uses a case's integer
// value as the row index: multiplyBlendMode is 2 and reads the third row. A case inserted in the
// enum without a row at the same place would shift the names and modes of the cases after it.
constexpr Entry kEntries[] = {
    {CompositingFilterStrings::normalBlendMode, "normalBlendMode", QPainter::CompositionMode_SourceOver},
    {CompositingFilterStrings::darkenBlendMode, "darkenBlendMode", QPainter::CompositionMode_Darken},
    {CompositingFilterStrings::multiplyBlendMode, "multiplyBlendMode", QPainter::CompositionMode_Multiply},
    {CompositingFilterStrings::colorBurnBlendMode, "colorBurnBlendMode", QPainter::CompositionMode_ColorBurn},
    {CompositingFilterStrings::lightenBlendMode, "lightenBlendMode", QPainter::CompositionMode_Lighten},
    {CompositingFilterStrings::screenBlendMode, "screenBlendMode", QPainter::CompositionMode_Screen},
    {CompositingFilterStrings::colorDodgeBlendMode, "colorDodgeBlendMode", QPainter::CompositionMode_ColorDodge},
    {CompositingFilterStrings::overlayBlendMode, "overlayBlendMode", QPainter::CompositionMode_Overlay},
    {CompositingFilterStrings::softLightBlendMode, "softLightBlendMode", QPainter::CompositionMode_SoftLight},
    {CompositingFilterStrings::hardLightBlendMode, "hardLightBlendMode", QPainter::CompositionMode_HardLight},
    {CompositingFilterStrings::differenceBlendMode, "differenceBlendMode", QPainter::CompositionMode_Difference},
    {CompositingFilterStrings::exclusionBlendMode, "exclusionBlendMode", QPainter::CompositionMode_Exclusion},
    {CompositingFilterStrings::hueBlendMode, "hueBlendMode", QPainter::CompositionMode_SourceOver},
    {CompositingFilterStrings::saturationBlendMode, "saturationBlendMode", QPainter::CompositionMode_SourceOver},
    {CompositingFilterStrings::colorBlendMode, "colorBlendMode", QPainter::CompositionMode_SourceOver},
    {CompositingFilterStrings::luminosityBlendMode, "luminosityBlendMode", QPainter::CompositionMode_SourceOver},
};

// Precondition: the filter is a declared case, with a value from 0 to 15. An integer cast from
// outside that range would index past the table.
const Entry& entry(CompositingFilterStrings filter)
{
    return kEntries[static_cast<int>(filter)];
}

} // namespace

const QList<CompositingFilterStrings>& allFilters()
{
    // Built from the table on the first call and then shared, so the returned reference stays
    // valid until the program exits.
    static const QList<CompositingFilterStrings> all = [] {
        QList<CompositingFilterStrings> list;
        for (const Entry& e : kEntries)
            list.append(e.filter);
        return list;
    }();
    return all;
}

QString rawValue(CompositingFilterStrings filter)
{
    return QString::fromLatin1(entry(filter).name);
}

std::optional<CompositingFilterStrings> fromRawValue(const QString& raw)
{
    for (const Entry& e : kEntries) {
        if (raw == QLatin1String(e.name))
            return e.filter;
    }
    return std::nullopt;
}

// Stored numbers are unrelated to enum positions: 3 selects multiplyBlendMode, whose enum value is
// 2, so casting a number to the enum would pick the wrong filter. Darken, lighten, soft light,
// hard light and exclusion have a composition mode but no number here; they are reached by case or
// by name.
CompositingFilterStrings filterForBlendMode(int blendMode)
{
    switch (blendMode) {
    case 1:
        return CompositingFilterStrings::screenBlendMode;
    case 3:
        return CompositingFilterStrings::multiplyBlendMode;
    case 4:
        return CompositingFilterStrings::colorBurnBlendMode;
    case 6:
        return CompositingFilterStrings::colorDodgeBlendMode;
    case 7:
        return CompositingFilterStrings::overlayBlendMode;
    case 10:
        return CompositingFilterStrings::differenceBlendMode;
    default:
        return CompositingFilterStrings::normalBlendMode;
    }
}

QString filterNameForBlendMode(int blendMode)
{
    return rawValue(filterForBlendMode(blendMode));
}

QPainter::CompositionMode compositionMode(CompositingFilterStrings filter)
{
    return entry(filter).mode;
}

// The text must be a raw value: "multiplyBlendMode" gives Multiply, while "Multiply" matches no
// row and falls back to SourceOver.
QPainter::CompositionMode compositionMode(const QString& filterName)
{
    const auto filter = fromRawValue(filterName);
    return filter ? compositionMode(*filter) : QPainter::CompositionMode_SourceOver;
}

} // namespace compositing
