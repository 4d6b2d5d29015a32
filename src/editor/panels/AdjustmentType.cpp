#include "editor/panels/AdjustmentType.h"

#include <QHashFunctions>
#include <QList>

#include <array>
#include <utility>

namespace {

using Entry = std::pair<AdjustmentType, const char*>;

constexpr std::array<Entry, 18> kTypes = {{
    {AdjustmentType::exposure, "exposure"},
    {AdjustmentType::contrast, "contrast"},
    {AdjustmentType::clarity, "clarity"},
    {AdjustmentType::highlights, "highlights"},
    {AdjustmentType::shadows, "shadows"},
    {AdjustmentType::gamma, "gamma"},
    {AdjustmentType::saturation, "saturation"},
    {AdjustmentType::vibrance, "vibrance"},
    {AdjustmentType::temperature, "temperature"},
    {AdjustmentType::tint, "tint"},
    {AdjustmentType::grain, "grain"},
    {AdjustmentType::vignette, "vignette"},
    {AdjustmentType::rgb_split, "rgb_split"},
    {AdjustmentType::filter_intensity, "filter_intensity"},
    {AdjustmentType::edge_blur, "edge_blur"},
    {AdjustmentType::blur, "blur"},
    {AdjustmentType::distortion, "distortion"},
    {AdjustmentType::edgeGlare, "edgeGlare"},
}};

} // namespace

QString rawValue(AdjustmentType type)
{
    for (const auto& [kind, name] : kTypes)
        if (kind == type)
            return QString::fromLatin1(name);
    return {};
}

std::optional<AdjustmentType> adjustmentTypeFromRawValue(const QString& raw)
{
    for (const auto& [kind, name] : kTypes)
        if (raw == QLatin1String(name))
            return kind;
    return std::nullopt;
}

const QList<AdjustmentType>& allAdjustmentTypes()
{
    static const QList<AdjustmentType> all = [] {
        QList<AdjustmentType> list;
        for (const auto& entry : kTypes)
            list << entry.first;
        return list;
    }();
    return all;
}

size_t qHash(AdjustmentType type, size_t seed) noexcept { return qHash(rawValue(type), seed); }
