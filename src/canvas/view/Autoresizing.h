// How a child view follows its parent when the parent's bounds change size:
// each axis has a leading margin, a size and a trailing margin, and the flags
// say which of them may stretch. The parent's size change is shared among the
// flexible parts in proportion to their current lengths (equally when they are
// all zero). A child without flags keeps its frame.
#pragma once

#include <QFlags>
#include <QRectF>
#include <QSizeF>

enum class AutoresizingFlag {
    none = 0,
    flexibleLeftMargin = 1 << 0,
    flexibleWidth = 1 << 1,
    flexibleRightMargin = 1 << 2,
    flexibleTopMargin = 1 << 3,
    flexibleHeight = 1 << 4,
    flexibleBottomMargin = 1 << 5,
};
Q_DECLARE_FLAGS(AutoresizingMask, AutoresizingFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(AutoresizingMask)

namespace autoresizing {

// All six flags (the centre handle of an element uses them).
inline constexpr AutoresizingMask allFlags()
{
    return AutoresizingMask(0x3f);
}

// The child's new frame, in the parent's bounds coordinates (their origin at
// the parent's top left), when the parent's bounds size goes from `oldSize`
// to `newSize`.
QRectF resizedFrame(const QRectF& childFrame, const QSizeF& oldSize, const QSizeF& newSize, AutoresizingMask mask);

} // namespace autoresizing
