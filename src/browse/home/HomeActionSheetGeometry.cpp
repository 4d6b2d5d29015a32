/*
 * Computes the panel's rectangle and the outcome of a drag from plain numbers, without widgets or
 * stored state.
 */
#include "browse/home/HomeActionSheetGeometry.h"

#include <algorithm>

namespace home_sheet {

QRectF panelFrame(Position position, double constant, const Layout& layout)
{
    const double viewWidth = layout.view.width();
    const double viewHeight = layout.view.height();
    const double width = layout.maximumWidth > 0 ? std::min(viewWidth, layout.maximumWidth) : viewWidth;
    const double x = (viewWidth - width) / 2;
    switch (position) {
    case Position::hidden:
        return QRectF(x, viewHeight, width, layout.restingHeight);
    case Position::displayed: {
        // With a view 800 high, a safe top of 50 and a resting height of 248, a constant of −100
        // gives 148, and 600 is held at 750. The inner maximum keeps the clamp's bounds in order
        // when the view is still smaller than the inset.
        const double height = std::clamp(layout.restingHeight + constant, 0.0, std::max(0.0, layout.availableHeight()));
        return QRectF(x, viewHeight - height, width, height);
    }
    case Position::fullHeight: {
        const double top = std::clamp(layout.safeTop + constant, layout.safeTop, viewHeight);
        return QRectF(x, top, width, viewHeight - top);
    }
    }
    return {};
}

bool dragChangeApplies(double availableHeight, double panelHeight, double translation)
{
    return availableHeight > panelHeight || translation > 0;
}

Position releasedPosition(double availableHeight, double panelHeight)
{
    if (panelHeight <= 0.25 * availableHeight)
        return Position::hidden;
    // With 750 available, up to 187.5 hides the panel, and up to 600 returns it to rest.
    if (panelHeight <= availableHeight * 4 / 5)
        return Position::displayed;
    return Position::fullHeight;
}

} // namespace home_sheet
