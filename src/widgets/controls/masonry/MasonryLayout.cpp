// Masonry line model and placement. Counts are 64-bit; quotients that have no
// finite value count as 0 where a count is asked for, and an item or span that
// measures to no line at all counts as one line (an empty range of lines has
// no lowest end to stack on).
#include "widgets/controls/masonry/MasonryLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The largest count a quotient may give; far beyond any real layout, and
// small enough to stay exact in a double and to index a list.
constexpr double countLimit = 1 << 20;

// NaN, infinity and anything at or below zero give 0, so an infinite quotient does not become
// `countLimit`. The cast drops the fraction (2.9 gives 2), which is why callers apply floor, ceil
// or round first.
qint64 countFrom(double quotient)
{
    if (!std::isfinite(quotient) || quotient <= 0.0)
        return 0;
    return static_cast<qint64>(std::min(quotient, countLimit));
}

// Ends are negated distances, so the minimum belongs to the line that reaches farthest: ends 0,
// -50 and -20 give -50. An empty range gives +infinity, so callers keep spans at one line or more.
double lowestEnd(const QList<double>& ends, qint64 from, qint64 to)
{
    double lowest = std::numeric_limits<double>::infinity();
    for (qint64 j = from; j < to; ++j)
        lowest = std::min(lowest, ends[j]);
    return lowest;
}

} // namespace

MasonryLines MasonryLines::adaptive(AdaptiveSizeConstraint constraint)
{
    MasonryLines lines;
    lines.kind = Kind::adaptive;
    lines.count = 0;
    lines.sizeConstraint = constraint;
    return lines;
}

MasonryLines MasonryLines::adaptiveMin(double length)
{
    return adaptive({AdaptiveSizeConstraint::Kind::min, length});
}

MasonryLines MasonryLines::adaptiveMax(double length)
{
    return adaptive({AdaptiveSizeConstraint::Kind::max, length});
}

// Compares only the field its kind uses; the unused count of an adaptive value, or the unused
// constraint of a fixed one, has no effect.
bool MasonryLines::operator==(const MasonryLines& other) const
{
    if (kind != other.kind)
        return false;
    return kind == Kind::fixed ? count == other.count : sizeConstraint == other.sizeConstraint;
}

void MasonryPlacementState::reset(qint64 lineCount, MasonryPlacementMode mode)
{
    lineEnds = QList<double>(std::max<qint64>(lineCount, 1), 0.0);
    currentLine = mode == MasonryPlacementMode::order ? -1 : 0;
    currentSpan = 1;
    currentTop = 0.0;
}

// Picks the item's start line by mode, then puts the item past everything on the lines it covers
// and moves those lines' ends. The state must come from `reset` with the same mode and be passed
// on from item to item, since each choice depends on the ends, line and span left by the previous
// one.
MasonryGuides masonryPlacementStep(MasonryPlacementState& state, MasonryPlacementMode mode, MasonryAxis axis,
                                   qint64 lineCount, double lineSize, double horizontalSpacing,
                                   double verticalSpacing, QSizeF itemSize)
{
    const qint64 n = std::max<qint64>(lineCount, 1);
    if (state.lineEnds.size() != n)
        state.lineEnds.resize(n, 0.0);
    const bool vertical = axis == MasonryAxis::vertical;
    const double s = vertical ? horizontalSpacing : verticalSpacing;
    const double measured = vertical ? itemSize.width() : itemSize.height();

    const auto measureSpan = [&] {
        // An item over k lines measures k * lineSize + (k - 1) * s, so adding one gap makes it a
        // multiple of lineSize + s. With lines of 100 and gaps of 8, a width of 208 gives 216 /
        // 108 = 2 lines.
        const double quotient = std::round((measured + s) / (lineSize + s));
        state.currentSpan = std::max<qint64>(countFrom(quotient), 1);
        return state.currentSpan;
    };

    if (mode == MasonryPlacementMode::order) {
        state.currentLine += state.currentSpan;
        const qint64 span = measureSpan();
        if (n < state.currentLine + span)
            state.currentLine = 0;
    } else {
        const qint64 span = measureSpan();
        // The start whose lines reach least far wins; ties go to the lowest
        // start, and a start that runs past the last line only when none fits.
        qint64 best = 0;
        double bestValue = -std::numeric_limits<double>::infinity();
        for (qint64 t = 0; t < n; ++t) {
            const double candidate = t + span > n ? -std::numeric_limits<double>::infinity()
                                                  : lowestEnd(state.lineEnds, t, t + span);
            if (candidate > bestValue) {
                bestValue = candidate;
                best = t;
            }
        }
        state.currentLine = best;
    }

    const qint64 line = std::clamp<qint64>(state.currentLine, 0, n - 1);
    // A span wider than the masonry is cut at the last line, which keeps the loops below inside
    // `lineEnds`.
    const qint64 end = std::min(n, line + state.currentSpan);
    // The item starts after the farthest of its lines, and all of them then share one end, so
    // space left on the shorter ones is not filled later. Ends 0 and -58 with a height of 40 and
    // spacing 8 put the top at 58 and both ends at -106.
    const double v = lowestEnd(state.lineEnds, line, end);
    MasonryGuides guides;
    if (vertical) {
        state.currentTop = v;
        for (qint64 j = line; j < end; ++j)
            state.lineEnds[j] = v - itemSize.height() - verticalSpacing;
        guides.leading = -double(line) * (lineSize + horizontalSpacing);
    } else {
        state.currentTop = -double(line) * (lineSize + verticalSpacing);
        for (qint64 j = line; j < end; ++j)
            state.lineEnds[j] = v - itemSize.width() - horizontalSpacing;
        guides.leading = v;
    }
    guides.top = state.currentTop;
    return guides;
}

double MasonryLayout::crossLength() const
{
    return axis == MasonryAxis::vertical ? size.width() : size.height();
}

double MasonryLayout::lineSpacing() const
{
    return axis == MasonryAxis::vertical ? horizontalSpacing : verticalSpacing;
}

// For a width of 320 and spacing 8, an adaptive minimum of 100 gives floor(328 / 108) = 3 lines
// and a maximum of 100 gives ceil, so 4. The cap is ceil(328 / 9) = 37, which also limits a fixed
// count of 50. Both sides are raised to 1, so callers can divide by the result.
qint64 MasonryLayout::lineCount() const
{
    const double w = crossLength();
    const double s = lineSpacing();
    // Lines of one point each: the most there can be (the line size may still come out below a point).
    const qint64 cap = countFrom(std::ceil((w + s) / (1.0 + s)));
    qint64 requested = 0;
    if (lines.kind == MasonryLines::Kind::fixed) {
        requested = lines.count;
    } else {
        // A negative length counts as 0. If the spacing is 0 too, the quotient is not finite and
        // the request falls back to one line.
        const double r = std::max(lines.sizeConstraint.length, 0.0);
        const double quotient = (w + s) / (s + r);
        requested = countFrom(lines.sizeConstraint.kind == MasonryLines::AdaptiveSizeConstraint::Kind::min
                                  ? std::floor(quotient)
                                  : std::ceil(quotient));
    }
    return std::min(std::max<qint64>(cap, 1), std::max<qint64>(requested, 1));
}

double MasonryLayout::lineSize() const
{
    const qint64 n = lineCount();
    // n lines have n - 1 gaps between them: 320 wide with 3 lines and spacing 8 gives 304 / 3,
    // about 101.3. Gaps that use up the whole length give 0 rather than a negative size.
    const double size = (crossLength() - lineSpacing() * double(n - 1)) / double(n);
    return std::isfinite(size) && size > 0.0 ? size : 0.0;
}

MasonryPlacement MasonryLayout::place(MasonryPlacementMode mode, const QList<QSizeF>& itemSizes) const
{
    const qint64 n = lineCount();
    const double lineLength = lineSize();
    MasonryPlacementState state;
    state.reset(n, mode);
    MasonryPlacement placement;
    // It also makes the content at least 1 × 1, even with no items.
    QRectF bounds(0, 0, 1, 1); // the reset marker sits at the origin
    placement.frames.reserve(itemSizes.size());
    for (const QSizeF& item : itemSizes) {
        const MasonryGuides guides = masonryPlacementStep(state, mode, axis, n, lineLength, horizontalSpacing,
                                                          verticalSpacing, item);
        // Guides are zero or negative offsets, so negating them gives the position. Frames leave
        // out the spacing added to the line ends, so no trailing gap enters the content size.
        const QRectF frame(QPointF(-guides.leading, -guides.top), item);
        placement.frames.append(frame);
        bounds = bounds.united(frame);
    }
    placement.contentSize = QSizeF(bounds.right(), bounds.bottom());
    return placement;
}

// Gives k lines plus the k - 1 gaps between them: 2 lines of 100 with spacing 8 give 2 * 108 - 8 =
// 208, which `masonryPlacementStep` rounds back to a span of 2.
double MasonryDynamicViewBuilder::spanExtent(qsizetype index) const
{
    if (!(lineSize > 0.0))
        return 0.0;
    const double s = axis == MasonryAxis::vertical ? horizontalSpacing : verticalSpacing;
    qint64 k = 1;
    if (lineSpan) {
        if (const std::optional<MasonryLines> span = lineSpan(index)) {
            if (span->kind == MasonryLines::Kind::fixed) {
                k = span->count;
            } else {
                // Divides by the bare line size, without spacing: a length of 250 over lines of
                // 100 spans 2 as a minimum and 3 as a maximum.
                const double quotient = span->sizeConstraint.length / lineSize;
                k = countFrom(span->sizeConstraint.kind == MasonryLines::AdaptiveSizeConstraint::Kind::min
                                  ? std::floor(quotient)
                                  : std::ceil(quotient));
            }
        }
    }
    k = std::max<qint64>(k, 1);
    // The span is held to the line count, so an element never asks for more than the full cross
    // length.
    return double(std::min(lineCount, k)) * (lineSize + s) - s;
}
