// The home screen's row of recent projects: one rounded square per row of
// the store, newest first, every row of the store (no limit), painted in one
// widget that the home screen scrolls horizontally. Only the squares inside
// the exposed rectangle are drawn. A click on a square reports its row.
#pragma once

#include "storage/DocumentStore.h"

#include <QRectF>
#include <QWidget>

class HomeRecentProjectsRow : public QWidget {
    Q_OBJECT
public:
    // `side`: the square's side; `spacing`: the gap between squares (points).
    HomeRecentProjectsRow(DocumentStore& store, double side, double spacing, QWidget* parent = nullptr);

    static constexpr double cornerRadius = 14.0;

    double side() const { return side_; }
    double spacing() const { return spacing_; }
    // The square of the store's row at `position`, in this widget.
    QRectF cellRect(int position) const;
    // The position under `point`, or -1 (the gaps belong to no square).
    int positionAt(const QPointF& point) const;
    // Squares drawn by the last paint.
    int lastPaintedCount() const { return lastPainted_; }

    QSize sizeHint() const override;

signals:
    void cellTapped(const DocumentRow& row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void relayout();

    DocumentStore& store_;
    double side_;
    double spacing_;
    int pressed_ = -1;
    int lastPainted_ = 0;
};
