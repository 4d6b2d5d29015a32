// The two looks of the onboarding pager: `light` draws white text and
// controls (for dark backgrounds), `dark` draws black ones.
#pragma once

#include <QColor>

enum class OnboardStyle { light = 0, dark = 1 };

inline QColor onboardForeground(OnboardStyle style)
{
    return style == OnboardStyle::light ? QColor(Qt::white) : QColor(Qt::black);
}
