#include "editor/EditorCategoryTabs.h"

#include "catalogue/OEElementType.h"
#include "catalogue/OEPreset.h"

namespace category_tabs {

QStringList elementCategoryTitles(GroupType group)
{
    switch (group) {
    case GroupType::skies: return {QStringLiteral("Skies"), QStringLiteral("Cities")};
    case GroupType::elements: return {QStringLiteral("Sky"), QStringLiteral("Birds"), QStringLiteral("Vantons")};
    case GroupType::overlays: return {QStringLiteral("Flares")};
    case GroupType::reflections: return {QStringLiteral("Water")};
    case GroupType::text: return {};
    }
    return {};
}

QStringList filterCategoryTitles()
{
    return {QStringLiteral("VINTAGE"), QStringLiteral("FILM"), QStringLiteral("B&W"), QStringLiteral("SURREAL"),
            QStringLiteral("NEON")};
}

int elementButtonForSection(qint64 section)
{
    return section >= 1 && section <= 5 ? int(section) : 0;
}

std::shared_ptr<OEElementType> elementTypeAt(const QList<std::shared_ptr<OEElementType>>& catalogue,
                                             qint64 section, qint64 item, qint64 group,
                                             const QList<std::shared_ptr<OEElementType>>& fallback)
{
    for (const auto& type : catalogue)
        if (type && type->categoryID == section && type->categoryItem == item && type->groupID == group)
            return type;
    return fallback.isEmpty() ? nullptr : fallback.first();
}

std::shared_ptr<OEPreset> presetAt(const QList<std::shared_ptr<OEPreset>>& catalogue, qint64 section, qint64 item,
                                   const QList<std::shared_ptr<OEPreset>>& fallback)
{
    for (const auto& preset : catalogue)
        if (preset && preset->categoryID == section && preset->categoryItem == item)
            return preset;
    return fallback.isEmpty() ? nullptr : fallback.first();
}

} // namespace category_tabs
