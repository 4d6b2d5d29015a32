#include "browse/home/ProjectsGrid.h"

#include "platform/ui/SystemSymbol.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <cmath>

ProjectsGrid::ProjectsGrid(DocumentStore& store, bool tablet, QWidget* parent)
    : QWidget(parent), store_(store), tablet_(tablet), metrics_(projects_grid::metricsFor(mode_, tablet))
{
    setObjectName(QStringLiteral("projectsGrid"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    playSymbol_ = platform::ui::systemSymbolPixmap(QStringLiteral("arrowtriangle.right.circle"), 30, Qt::white);
    connect(&store_, &DocumentStore::documentsChanged, this, [this] {
        scaled_.clear();
        relayout();
    });
}

void ProjectsGrid::setMode(ProjectsViewMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    metrics_ = projects_grid::metricsFor(mode, tablet_);
    relayout();
}

QList<QSizeF> ProjectsGrid::thumbnailSizes() const
{
    QList<QSizeF> sizes;
    sizes.reserve(store_.documents().size());
    for (const DocumentRow& row : store_.documents())
        sizes.append(QSizeF(row->thumbnail().size()));
    return sizes;
}

void ProjectsGrid::relayout()
{
    placement_ = projects_grid::placeTiles(thumbnailSizes(), width(), metrics_);
    const int height = int(std::ceil(placement_.height));
    if (minimumHeight() != height || maximumHeight() != height) {
        setFixedHeight(height);
        emit heightChanged(height);
    }
    update();
}

QSize ProjectsGrid::sizeHint() const { return QSize(width(), int(std::ceil(placement_.height))); }

DocumentRow ProjectsGrid::rowAt(const QPointF& point) const
{
    const int p = projects_grid::tileAt(placement_, point);
    return p >= 0 && p < store_.documents().size() ? store_.documents()[p] : nullptr;
}

QRectF ProjectsGrid::tileRect(int position) const
{
    return position >= 0 && position < placement_.tiles.size() ? placement_.tiles[position] : QRectF();
}

void ProjectsGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        relayout();
}

const QPixmap& ProjectsGrid::scaledThumbnail(const DocumentProxy2& row, const QSize& size)
{
    auto it = scaled_.find(row.id());
    if (it != scaled_.end() && it->size() == size)
        return *it;
    // Fill the tile keeping the aspect ratio; what overflows is cropped.
    const QImage filled = row.thumbnail().scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop(QPoint((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2), size);
    return *scaled_.insert(row.id(), QPixmap::fromImage(filled.copy(crop)));
}

void ProjectsGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    painted_ = projects_grid::tilesIn(placement_, event->rect());
    const QList<DocumentRow>& rows = store_.documents();
    for (int p : std::as_const(painted_)) {
        if (p >= rows.size())
            break;
        const DocumentProxy2& row = *rows[p];
        const QRectF tile = placement_.tiles[p];
        const QSize pixels = tile.size().toSize();
        if (pixels.isEmpty())
            continue;
        QPainterPath clip;
        clip.addRoundedRect(tile, 8, 8);
        painter.save();
        painter.setClipPath(clip);
        painter.drawPixmap(tile.topLeft(), scaledThumbnail(row, pixels));
        painter.restore();
        if (!row.videoFilename().isEmpty())
            painter.drawPixmap(tile.topLeft() + QPointF(20, 20), playSymbol_);
    }
}

void ProjectsGrid::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton ? projects_grid::tileAt(placement_, event->position()) : -1;
    QWidget::mousePressEvent(event);
}

void ProjectsGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int p = event->button() == Qt::LeftButton ? projects_grid::tileAt(placement_, event->position()) : -1;
    if (p >= 0 && p == pressed_ && p < store_.documents().size())
        emit tileTapped(store_.documents()[p]);
    pressed_ = -1;
    QWidget::mouseReleaseEvent(event);
}

void ProjectsGrid::contextMenuEvent(QContextMenuEvent* event)
{
    if (DocumentRow row = rowAt(event->pos()))
        emit tileMenuRequested(row, event->globalPos());
}
