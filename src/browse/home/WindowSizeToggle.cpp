/*
 * Lets the owner switch first and then sorts the size it returns, so the answer describes the
 * window after the switch, not before it.
 */
#include "browse/home/WindowSizeToggle.h"

#include "ai/image/KestruneDelegate.h"
#include "platform/log/Log.h"
#include "platform/ui/PopupContentSize.h"

#include <QSize>

std::optional<bool> toggleWindowSize(KestruneDelegate* owner)
{
    if (!owner)
        return std::nullopt;
    const QSize size = owner->toggleWindowSize();
    const bool maximized = isExpandedContentSize(size);
    platform::debugLog(maximized ? QStringLiteral("maximized") : QStringLiteral("popup size"));
    return maximized;
}
