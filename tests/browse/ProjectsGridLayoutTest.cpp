// Tile placement of the projects grid: rows go round the columns in list
// order, each column stacks its own tiles, tiles take their thumbnail's shape
// up to the maximum height, and only tiles meeting a rectangle are chosen.
#include "browse/home/ProjectsGridLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace projects_grid;

TEST(ProjectsGridLayout, MetricsByModeAndIdiom)
{
    struct Row {
        ProjectsViewMode mode;
        bool tablet;
        int columns;
        double spacing, margin, maxHeight;
    };
    const QList<Row> rows = {
        {ProjectsViewMode::grid2, true, 4, 10, 5, 400},
        {ProjectsViewMode::grid3, true, 6, 10, 5, 400},
        {ProjectsViewMode::grid2, false, 2, 8, 4, 250},
        {ProjectsViewMode::grid3, false, 3, 8, 4, 250},
        {ProjectsViewMode::list, true, 4, 10, 5, 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.mode) << (row.tablet ? " tablet" : " phone"));
        const Metrics m = metricsFor(row.mode, row.tablet);
        EXPECT_EQ(m.columns, row.columns);
        EXPECT_EQ(m.tileSpacing, row.spacing);
        EXPECT_EQ(m.columnMargin, row.margin);
        EXPECT_EQ(m.maxTileHeight, row.maxHeight);
    }
}

TEST(ProjectsGridLayout, FiveProjectsOnTheTabletFillFourColumnsInListOrder)
{
    const Metrics m = metricsFor(ProjectsViewMode::grid2, true);
    const QList<QSizeF> sizes(5, QSizeF(100, 100));
    const Placement p = placeTiles(sizes, 1000, m);
    ASSERT_EQ(p.tiles.size(), 5);
    // 250-point columns, 5-point margins: 240-point square tiles.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(p.tiles[k], QRectF(k * 250 + 5, 5, 240, 240)) << k;
    EXPECT_EQ(p.tiles[4], QRectF(5, 5 + 240 + 10, 240, 240));
    EXPECT_EQ(p.height, 5 + 240 + 10 + 240 + 5);
}

TEST(ProjectsGridLayout, TilesTakeTheirThumbnailShapeUpToTheMaximumAndColumnsStackAlone)
{
    const Metrics m = metricsFor(ProjectsViewMode::grid2, false); // two columns, 8 / 4, at most 250
    const QList<QSizeF> sizes = {QSizeF(200, 100), QSizeF(100, 400), QSizeF(100, 100), QSizeF(), QSizeF(300, 150)};
    const Placement p = placeTiles(sizes, 208, m); // 104-point columns, 96-point tiles
    ASSERT_EQ(p.tiles.size(), 5);
    EXPECT_EQ(p.tiles[0], QRectF(4, 4, 96, 48));
    EXPECT_EQ(p.tiles[1], QRectF(108, 4, 96, 250));     // 384 capped
    EXPECT_EQ(p.tiles[2], QRectF(4, 4 + 48 + 8, 96, 96)); // under its own column's tile only
    EXPECT_EQ(p.tiles[3], QRectF(108, 4 + 250 + 8, 96, 96)); // no size: square
    EXPECT_EQ(p.tiles[4], QRectF(4, 60 + 96 + 8, 96, 48));
    EXPECT_EQ(p.height, 262 + 96 + 4);
    EXPECT_EQ(placeTiles({}, 208, m).height, 0);
}

TEST(ProjectsGridLayout, OnlyTilesMeetingTheRectangleAreChosen)
{
    const Metrics m = metricsFor(ProjectsViewMode::grid2, false);
    const Placement p = placeTiles(QList<QSizeF>(40, QSizeF(100, 100)), 208, m); // 20 rows of two 96-point tiles
    EXPECT_EQ(tilesIn(p, QRectF(0, 0, 208, 50)), QList<int>({0, 1}));
    EXPECT_EQ(tilesIn(p, QRectF(0, 110, 100, 10)), QList<int>({2}));
    EXPECT_TRUE(tilesIn(p, QRectF(0, 10000, 208, 100)).isEmpty());
    EXPECT_EQ(tileAt(p, QPointF(150, 120)), 3);
    EXPECT_EQ(tileAt(p, QPointF(102, 50)), -1); // between the columns
}

} // namespace
