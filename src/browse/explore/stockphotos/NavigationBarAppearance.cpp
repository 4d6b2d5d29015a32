// See NavigationBarAppearance.h.
#include "browse/explore/stockphotos/NavigationBarAppearance.h"

namespace {
QColor& tint()
{
    // Built on the first call, so even a read during static initialisation gets white.
    static QColor colour(Qt::white);
    return colour;
}
} // namespace

QColor navigationBarTintColor() { return tint(); }

void setNavigationBarTintColor(const QColor& color) { tint() = color; }
