// The popup size (points): every generative tool screen, and every picker,
// editor and viewer such a screen opens, is a form sheet of this preferred
// size; the root tab bar takes it in its popup form too. The expand button
// switches a sheet between that size and the whole window: a preferred size
// larger than any window, which the presenter fits to the window's area and
// which keeps filling it as the window changes size.
#pragma once

#include "platform/ui/Presenter.h"

#include <QSize>

inline constexpr QSize kPopupContentSize(1500, 1200);
inline constexpr QSize kWholeWindowContentSize(16777215, 16777215);

// True for a preferred size beyond the popup size: the sheet is expanded.
inline bool isExpandedContentSize(const QSize& size)
{
    return size.width() > kPopupContentSize.width() || size.height() > kPopupContentSize.height();
}

// The popup form sheet, presented without animation.
inline platform::ui::PresentationOptions popupSheet()
{
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = kPopupContentSize;
    options.animated = false;
    return options;
}
