// The painted grid of the projects browser: one widget as tall as the
// tallest column, placed by projects_grid::placeTiles, that draws only the
// tiles meeting the exposed rectangle, so a long library costs what the
// visible tiles cost. Thumbnails are scaled once per tile size and kept.
#pragma once

#include "browse/home/ProjectsGridLayout.h"
#include "storage/DocumentStore.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class ProjectsGrid : public QWidget {
    Q_OBJECT
public:
    ProjectsGrid(DocumentStore& store, bool tablet, QWidget* parent = nullptr);

    void setMode(ProjectsViewMode mode);
    ProjectsViewMode mode() const { return mode_; }
    const projects_grid::Metrics& metrics() const { return metrics_; }
    const projects_grid::Placement& placement() const { return placement_; }
    // Tiles drawn by the last paint, in row order.
    const QList<int>& paintedTiles() const { return painted_; }

    // The row whose tile is under `point` (grid coordinates), or null.
    DocumentRow rowAt(const QPointF& point) const;
    QRectF tileRect(int position) const;

    // Recomputes the placement from the store's rows and this width.
    void relayout();

    QSize sizeHint() const override;

signals:
    // The placement changed; `height` is the grid's new height.
    void heightChanged(int height);
    void tileTapped(const DocumentRow& row);
    void tileMenuRequested(const DocumentRow& row, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QList<QSizeF> thumbnailSizes() const;
    const QPixmap& scaledThumbnail(const DocumentProxy2& row, const QSize& size);

    DocumentStore& store_;
    bool tablet_;
    ProjectsViewMode mode_ = ProjectsViewMode::grid2;
    projects_grid::Metrics metrics_;
    projects_grid::Placement placement_;
    QList<int> painted_;
    QHash<QUuid, QPixmap> scaled_;
    QPixmap playSymbol_;
    int pressed_ = -1;
};
