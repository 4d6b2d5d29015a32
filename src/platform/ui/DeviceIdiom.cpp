#include "platform/ui/DeviceIdiom.h"

namespace platform::ui {

namespace {
std::optional<DeviceIdiom> g_override;
}

DeviceIdiom currentIdiom()
{
    return g_override.value_or(DeviceIdiom::pad);
}

void setIdiomOverride(std::optional<DeviceIdiom> idiom)
{
    g_override = idiom;
}

ScopedIdiomOverride::ScopedIdiomOverride(DeviceIdiom idiom)
    : previous_(g_override)
{
    g_override = idiom;
}

ScopedIdiomOverride::~ScopedIdiomOverride()
{
    g_override = previous_;
}

} // namespace platform::ui
