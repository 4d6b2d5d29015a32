/*
 * Does the arithmetic of a crop frame: placing the image in a view area, finding which part of the
 * frame a point grabs, moving the frame and turning it into whole pixels. The functions hold no
 * state, so the caller keeps the frame between calls. handleAt() compares values in the
 * coordinates of the shown frame, while dragged() and pixelRect() work in image units, so a
 * movement must be converted before it is passed on.
 */
#include "editor/crop/CropGeometry.h"

#include <QRect>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace crop_geometry {

QRectF fittedRect(const QSizeF& imageSize, const QRectF& area)
{
    // Also keeps the divisions below from meeting a zero side.
    if (imageSize.isEmpty() || area.isEmpty())
        return {};
    // The smaller ratio lets both sides fit: a 400x200 image in a 100x100 area scales by 0.25 to
    // 100x50.
    const double scale = std::min(area.width() / imageSize.width(), area.height() / imageSize.height());
    const QSizeF size = imageSize * scale;
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

Handle handleAt(const QRectF& shown, const QPointF& point, double reach)
{
    if (shown.isEmpty())
        return Handle::none;
    const auto near = [reach](double a, double b) { return std::abs(a - b) <= reach; };
    const bool nearLeft = near(point.x(), shown.left());
    const bool nearRight = near(point.x(), shown.right());
    const bool nearTop = near(point.y(), shown.top());
    const bool nearBottom = near(point.y(), shown.bottom());
    const bool acrossX = point.x() >= shown.left() - reach && point.x() <= shown.right() + reach;
    const bool acrossY = point.y() >= shown.top() - reach && point.y() <= shown.bottom() + reach;
    // Corners come first, since a point near one also passes the edge tests below.
    if (nearTop && nearLeft)
        return Handle::topLeft;
    if (nearTop && nearRight)
        return Handle::topRight;
    if (nearBottom && nearRight)
        return Handle::bottomRight;
    if (nearBottom && nearLeft)
        return Handle::bottomLeft;
    if (nearTop && acrossX)
        return Handle::top;
    if (nearBottom && acrossX)
        return Handle::bottom;
    if (nearLeft && acrossY)
        return Handle::left;
    if (nearRight && acrossY)
        return Handle::right;
    if (shown.contains(point))
        return Handle::inside;
    return Handle::none;
}

QRectF dragged(const QRectF& start, Handle handle, const QPointF& delta, const QSizeF& imageSize,
               double minimumSide)
{
    // An image smaller than the minimum lowers it, so the limits can still be met.
    const double minWidth = std::min(minimumSide, imageSize.width());
    const double minHeight = std::min(minimumSide, imageSize.height());
    double left = start.left();
    double top = start.top();
    double right = start.right();
    double bottom = start.bottom();
    if (handle == Handle::inside) {
        // Limits the movement, not the edges, so the size is kept: a frame from 10 to 60 in a
        // width of 100 moves by -10 to 40.
        const double dx = std::clamp(delta.x(), -left, imageSize.width() - right);
        const double dy = std::clamp(delta.y(), -top, imageSize.height() - bottom);
        return start.translated(dx, dy);
    }
    const bool movesLeft = handle == Handle::topLeft || handle == Handle::left || handle == Handle::bottomLeft;
    const bool movesRight = handle == Handle::topRight || handle == Handle::right || handle == Handle::bottomRight;
    const bool movesTop = handle == Handle::topLeft || handle == Handle::top || handle == Handle::topRight;
    const bool movesBottom = handle == Handle::bottomLeft || handle == Handle::bottom || handle == Handle::bottomRight;
    // The opposite edge stays fixed. With left 10, right 60 and minimum 20, a delta of 70 stops at
    // 40.
    if (movesLeft)
        left = std::clamp(left + delta.x(), 0.0, right - minWidth);
    if (movesRight)
        right = std::clamp(right + delta.x(), left + minWidth, imageSize.width());
    if (movesTop)
        top = std::clamp(top + delta.y(), 0.0, bottom - minHeight);
    if (movesBottom)
        bottom = std::clamp(bottom + delta.y(), top + minHeight, imageSize.height());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRect pixelRect(const QRectF& rect, const QSize& imageSize)
{
    const int left = int(std::lround(rect.left()));
    const int top = int(std::lround(rect.top()));
    const int right = int(std::lround(rect.right()));
    const int bottom = int(std::lround(rect.bottom()));
    // QRect includes its bottom-right point, hence the -1: edges 10 and 20 give pixels 10 to 19.
    const QRect whole(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return whole.intersected(QRect(QPoint(0, 0), imageSize));
}

} // namespace crop_geometry
