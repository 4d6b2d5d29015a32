// The masonry placement: items of differing length stacked into equal lines
// (columns of a vertical masonry, rows of a horizontal one), each item going
// to the line its placement mode picks and possibly spanning neighbours.
// Pure values and functions, no widgets: the containers in Masonry.h measure
// their children and hand the sizes in here.
#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

// How many lines; also an item's span.
struct MasonryLines {
    struct AdaptiveSizeConstraint {
        enum class Kind { min, max };
        Kind kind = Kind::min;
        double length = 0.0;
        bool operator==(const AdaptiveSizeConstraint&) const = default;
    };
    enum class Kind { adaptive, fixed };

    Kind kind = Kind::fixed;
    qint64 count = 1;                      // fixed
    AdaptiveSizeConstraint sizeConstraint; // adaptive

    // An integer is a fixed count, as the integer-taking container forms store it.
    MasonryLines(qint64 fixedCount = 1) : kind(Kind::fixed), count(fixedCount) {}
    static MasonryLines fixed(qint64 n) { return MasonryLines(n); }
    static MasonryLines adaptive(AdaptiveSizeConstraint constraint);
    static MasonryLines adaptiveMin(double length);
    static MasonryLines adaptiveMax(double length);

    bool operator==(const MasonryLines& other) const;
};

enum class MasonryPlacementMode { fill = 0, order = 1 };
inline constexpr MasonryPlacementMode allMasonryPlacementModes[] = {MasonryPlacementMode::fill,
                                                                   MasonryPlacementMode::order};

enum class MasonryAxis { horizontal, vertical };

// Clamps a comparable value into [lower, upper].
template <class T>
T clamped(const T& value, const T& lower, const T& upper)
{
    return value < lower ? lower : (upper < value ? upper : value);
}

// The state one layout pass shares between its items. A line end is kept as
// an alignment value: 0 at the start, falling as items stack, so its negation
// is the distance from the origin to the next free place on that line.
struct MasonryPlacementState {
    QList<double> lineEnds;
    qint64 currentLine = 0;
    qint64 currentSpan = 1;
    double currentTop = 0.0;

    void reset(qint64 lineCount, MasonryPlacementMode mode);
};

// What one placement step answers: the item's leading and top guides. The
// item's top-left corner is (-leading, -top) from the origin.
struct MasonryGuides {
    double leading = 0.0;
    double top = 0.0;
};

// One placement step for an item of `itemSize` (its framed, measured size).
MasonryGuides masonryPlacementStep(MasonryPlacementState& state, MasonryPlacementMode mode, MasonryAxis axis,
                                   qint64 lineCount, double lineSize, double horizontalSpacing,
                                   double verticalSpacing, QSizeF itemSize);

// Where a whole pass put the items, and the size of their union with the
// 1 × 1 reset marker at the origin.
struct MasonryPlacement {
    QList<QRectF> frames;
    QSizeF contentSize;
};

// The layout engine: the line model for an available size, and one pass.
struct MasonryLayout {
    MasonryAxis axis = MasonryAxis::vertical;
    double horizontalSpacing = 8.0;
    MasonryLines lines;
    QSizeF size;
    double verticalSpacing = 8.0;

    double crossLength() const;   // W
    double lineSpacing() const;   // s
    qint64 lineCount() const;     // n >= 1
    double lineSize() const;      // L >= 0

    // Places items of the given framed sizes, in order; a fresh state each pass.
    MasonryPlacement place(MasonryPlacementMode mode, const QList<QSizeF>& itemSizes) const;
};

// Frames the elements of a collection across the stacking direction by their span.
struct MasonryDynamicViewBuilder {
    MasonryAxis axis = MasonryAxis::vertical;
    double horizontalSpacing = 8.0;
    qint64 lineCount = 1;
    double lineSize = 0.0;
    std::function<std::optional<MasonryLines>(qsizetype)> lineSpan; // empty: one line each
    double verticalSpacing = 8.0;

    // The length an element takes across the stacking direction.
    double spanExtent(qsizetype index) const;
};
