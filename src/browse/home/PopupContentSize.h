// The size the root tab bar takes in its popup form (points); the screens in
// it present their own screens at that size too. The expand button switches a
// sheet between that size and the whole window: a preferred size larger than
// any window, which the presenter fits to the window's area and which keeps
// filling it as the window changes size.
#pragma once

#include <QSize>

inline constexpr QSize kPopupContentSize(1500, 1200);
inline constexpr QSize kWholeWindowContentSize(16777215, 16777215);

// True for a preferred size beyond the popup size: the sheet is expanded.
inline bool isExpandedContentSize(const QSize& size)
{
    return size.width() > kPopupContentSize.width() || size.height() > kPopupContentSize.height();
}
