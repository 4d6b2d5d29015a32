// See Autoresizing.h.
#include "canvas/view/Autoresizing.h"

namespace autoresizing {

namespace {

// One axis of a frame in the parent's coordinates. The trailing margin is not stored, since origin
// and size fix it once the parent's size is known.
struct Axis {
    double origin;
    double size;
};

// One axis: leading margin, size and trailing margin share `delta`.
Axis resizeAxis(double origin, double size, double oldParent, double newParent, bool flexLead, bool flexSize,
                bool flexTrail)
{
    const double delta = newParent - oldParent;
    const int count = int(flexLead) + int(flexSize) + int(flexTrail);
    // Returning here without flexible parts also keeps the division by `count` below away from
    // zero.
    if (count == 0 || delta == 0)
        return {origin, size};
    const double lead = origin;
    // Negative when the child reaches past the parent's far edge; it then enters `total` with its
    // sign.
    const double trail = oldParent - (origin + size);
    const double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    // Share of each flexible part: proportional to its length, equal when
    // there is no length to weigh by.
    auto share = [&](bool flexible, double length) {
        if (!flexible)
            return 0.0;
        // With all three parts flexible, a parent going from 100 to 150 and a child at 20 of size
        // 30, `total` is 100 and `delta` 50: the origin becomes 30, the size 45, and the trailing
        // margin takes the remaining 25.
        return total != 0 ? delta * length / total : delta / count;
    };
    return {origin + share(flexLead, lead), size + share(flexSize, size)};
}

} // namespace

QRectF resizedFrame(const QRectF& childFrame, const QSizeF& oldSize, const QSizeF& newSize, AutoresizingMask mask)
{
    const Axis x = resizeAxis(childFrame.x(), childFrame.width(), oldSize.width(), newSize.width(),
                              mask.testFlag(AutoresizingFlag::flexibleLeftMargin),
                              mask.testFlag(AutoresizingFlag::flexibleWidth),
                              mask.testFlag(AutoresizingFlag::flexibleRightMargin));
    const Axis y = resizeAxis(childFrame.y(), childFrame.height(), oldSize.height(), newSize.height(),
                              mask.testFlag(AutoresizingFlag::flexibleTopMargin),
                              mask.testFlag(AutoresizingFlag::flexibleHeight),
                              mask.testFlag(AutoresizingFlag::flexibleBottomMargin));
    return QRectF(x.origin, y.origin, x.size, y.size);
}

} // namespace autoresizing
