// The size the root tab bar takes in its popup form (points); the screens in
// it present their own screens at that size too.
#pragma once

#include <QSize>

inline constexpr QSize kPopupContentSize(1500, 1200);
