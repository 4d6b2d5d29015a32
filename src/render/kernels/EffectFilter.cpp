#include "render/kernels/EffectFilter.h"

EffectFilter::EffectFilter(const QString& functionName, const KernelRegistry& library)
    : KernelFilter(functionName, library)
{
}

std::optional<double> EffectFilter::valueForKey(const QString& key) const
{
    const auto it = published_.constFind(key);
    if (it == published_.constEnd())
        return std::nullopt;
    return std::visit([](auto* field) { return double(*field); }, *it);
}

bool EffectFilter::setValueForKey(const QString& key, double value)
{
    const auto it = published_.constFind(key);
    if (it == published_.constEnd())
        return false;
    std::visit([value](auto* field) { *field = std::remove_pointer_t<decltype(field)>(value); }, *it);
    return true;
}
