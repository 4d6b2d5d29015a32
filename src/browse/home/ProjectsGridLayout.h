// Where the projects browser puts its tiles: the grid is a row of independent
// columns, column c holding the rows at positions c, c + N, c + 2N, …, each
// tile as wide as its column (less the margins) and as tall as its thumbnail
// at that width, up to a maximum. Pure functions of the thumbnail sizes and
// the available width, so the layout is checked without widgets and the
// painted grid draws only the tiles inside the exposed rectangle.
#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

enum class ProjectsViewMode { grid2, grid3, list };

namespace projects_grid {

struct Metrics {
    int columns = 2;
    double tileSpacing = 8;   // between tiles of one column
    double columnMargin = 4;  // around the tiles of a column, every side
    double maxTileHeight = 250;
    double minTileWidth = 10;
};

// The metrics of `mode` on the tablet idiom or any other. `list`, which no
// control selects, lays out like `grid2`.
Metrics metricsFor(ProjectsViewMode mode, bool tablet);

struct Placement {
    // One rectangle per row position, in the grid's coordinates.
    QList<QRectF> tiles;
    // The height of the tallest column, margins included (0 without tiles).
    double height = 0;
};

// Places one tile per thumbnail size (in row order) across `width` points.
// An empty size gives a square tile.
Placement placeTiles(const QList<QSizeF>& thumbnailSizes, double width, const Metrics& metrics);

// The positions whose tiles meet `exposed`, in row order.
QList<int> tilesIn(const Placement& placement, const QRectF& exposed);

// The position of the tile under `point`, or -1.
int tileAt(const Placement& placement, const QPointF& point);

} // namespace projects_grid
