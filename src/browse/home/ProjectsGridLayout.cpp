#include "browse/home/ProjectsGridLayout.h"

#include <algorithm>

namespace projects_grid {

Metrics metricsFor(ProjectsViewMode mode, bool tablet)
{
    Metrics m;
    const bool dense = mode == ProjectsViewMode::grid3;
    m.columns = tablet ? (dense ? 6 : 4) : (dense ? 3 : 2);
    m.tileSpacing = tablet ? 10 : 8;
    m.columnMargin = tablet ? 5 : 4;
    m.maxTileHeight = tablet ? 400 : 250;
    return m;
}

Placement placeTiles(const QList<QSizeF>& thumbnailSizes, double width, const Metrics& metrics)
{
    Placement placement;
    const int columns = std::max(1, metrics.columns);
    const double columnWidth = std::max(0.0, width) / columns;
    const double tileWidth = std::max(metrics.minTileWidth, columnWidth - 2 * metrics.columnMargin);
    QList<double> bottoms(columns, metrics.columnMargin);
    QList<bool> used(columns, false);
    placement.tiles.reserve(thumbnailSizes.size());
    for (qsizetype p = 0; p < thumbnailSizes.size(); ++p) {
        const int c = int(p % columns);
        const QSizeF size = thumbnailSizes[p];
        double height = tileWidth;
        if (size.width() > 0 && size.height() > 0)
            height = tileWidth * size.height() / size.width();
        height = std::min(height, metrics.maxTileHeight);
        if (used[c])
            bottoms[c] += metrics.tileSpacing;
        placement.tiles.append(QRectF(c * columnWidth + metrics.columnMargin, bottoms[c], tileWidth, height));
        bottoms[c] += height;
        used[c] = true;
    }
    for (int c = 0; c < columns; ++c)
        if (used[c])
            placement.height = std::max(placement.height, bottoms[c] + metrics.columnMargin);
    return placement;
}

QList<int> tilesIn(const Placement& placement, const QRectF& exposed)
{
    QList<int> positions;
    for (qsizetype p = 0; p < placement.tiles.size(); ++p)
        if (placement.tiles[p].intersects(exposed))
            positions.append(int(p));
    return positions;
}

int tileAt(const Placement& placement, const QPointF& point)
{
    for (qsizetype p = 0; p < placement.tiles.size(); ++p)
        if (placement.tiles[p].contains(point))
            return int(p);
    return -1;
}

} // namespace projects_grid
