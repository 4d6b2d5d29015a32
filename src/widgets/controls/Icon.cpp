/*
 * Resolves an icon to its normal and highlighted images and compares icons. A named icon holds
 * only its name, so the shared resources are asked again on each call, and comparing two named
 * icons loads nothing.
 */
#include "widgets/controls/Icon.h"

#include "platform/resources/Resources.h"

namespace {

std::optional<QImage> asset(const QString& name)
{
    QImage image = platform::Resources::shared().image(name);
    if (image.isNull())
        return std::nullopt;
    return image;
}

// Copies of a QImage share their key until one is modified, while separately built images differ
// even with equal pixels.
bool sameImage(const QImage& a, const QImage& b) { return a.cacheKey() == b.cacheKey(); }

} // namespace

std::optional<QImage> Icon::image() const
{
    if (const auto* named = std::get_if<Named>(&value_))
        return asset(named->name);
    // A null image given directly is passed on as it is; only a failed name lookup becomes
    // nullopt.
    if (const auto* single = std::get_if<Image>(&value_))
        return single->image;
    return std::get<Images>(value_).normal;
}

std::optional<QImage> Icon::highlightedImage() const
{
    if (const auto* named = std::get_if<Named>(&value_))
        return asset(named->name + QStringLiteral("-highlighted"));
    if (std::holds_alternative<Image>(value_))
        return std::nullopt;
    return std::get<Images>(value_).highlighted;
}

bool operator==(const Icon& a, const Icon& b)
{
    // Equal indices are what make the std::get calls on b below valid.
    if (a.value_.index() != b.value_.index())
        return false;
    if (const auto* named = std::get_if<Icon::Named>(&a.value_))
        return named->name == std::get<Icon::Named>(b.value_).name;
    if (const auto* single = std::get_if<Icon::Image>(&a.value_))
        return sameImage(single->image, std::get<Icon::Image>(b.value_).image);
    const auto& x = std::get<Icon::Images>(a.value_);
    const auto& y = std::get<Icon::Images>(b.value_);
    return sameImage(x.normal, y.normal) && sameImage(x.highlighted, y.highlighted);
}
