#include "browse/home/WindowSizeToggle.h"

#include "ai/image/KestruneDelegate.h"
#include "platform/log/Log.h"

#include <QSize>

namespace {

// The popup size of the sheets the tabs and classic screens present.
constexpr QSize kPopupSize(1500, 1200);

} // namespace

std::optional<bool> toggleWindowSize(KestruneDelegate* owner)
{
    if (!owner)
        return std::nullopt;
    const QSize size = owner->toggleWindowSize();
    const bool maximized = size.width() > kPopupSize.width() || size.height() > kPopupSize.height();
    platform::debugLog(maximized ? QStringLiteral("maximized") : QStringLiteral("popup size"));
    return maximized;
}
