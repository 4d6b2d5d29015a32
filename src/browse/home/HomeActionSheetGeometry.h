// Where the home action sheet's panel sits, as a pure function of which of
// its three positions is active and that position's drag offset, and where a
// released drag takes it. The panel hangs from the bottom edge of the view.
//
// - hidden: the panel lies just below the bottom edge, at its resting height;
// - displayed: the panel rests at its resting height; the position's constant
//   (minus the drag's downward translation) makes it shorter when negative
//   and taller when positive, never taller than the available height;
// - full height: the panel's top meets the top of the safe area; a positive
//   constant (the drag's downward translation) moves the top edge down.
// When more than one position is active, full height wins over displayed,
// and displayed over hidden (the displayed position takes over while the
// hidden one is still active during the entry).
#pragma once

#include <QRectF>
#include <QSizeF>

namespace home_sheet {

enum class Position { hidden, displayed, fullHeight };

struct Layout {
    QSizeF view;          // the sheet controller's view (points)
    double safeTop = 0;   // top inset of the safe area
    double restingHeight = 0;
    double maximumWidth = 0;  // the panel is centred; 0 takes the whole width

    // The height the panel may take: the view's height below the safe area.
    double availableHeight() const { return view.height() - safeTop; }
};

QRectF panelFrame(Position position, double constant, const Layout& layout);

// Whether a change of the drag applies: while the panel is shorter than the
// available height, or when the drag points down (t > 0).
bool dragChangeApplies(double availableHeight, double panelHeight, double translation);

// Where the panel goes when the drag ends at `panelHeight`: hidden at a
// quarter of the available height or less, back to displayed up to four
// fifths, full height above.
Position releasedPosition(double availableHeight, double panelHeight);

} // namespace home_sheet
