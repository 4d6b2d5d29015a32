/*
 * Draws a horizontal strip of square document thumbnails and reports a tap on one of them. The
 * store is read afresh for each size, paint and hit test, and its change signal resizes and
 * repaints the strip. Painting and hit testing share one cell geometry, so a change to it moves
 * both. A press remembers a position, and the release emits the tap only when it lands on the same
 * one.
 */
#include "browse/home/HomeRecentProjectsRow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

HomeRecentProjectsRow::HomeRecentProjectsRow(DocumentStore& store, double side, double spacing, QWidget* parent)
    : QWidget(parent), store_(store), side_(side), spacing_(spacing)
{
    setObjectName(QStringLiteral("homeRecentProjects"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The store is held by reference, so it must outlive this widget.
    connect(&store_, &DocumentStore::changed, this, &HomeRecentProjectsRow::relayout);
    relayout();
}

QSize HomeRecentProjectsRow::sizeHint() const
{
    const int count = store_.documents().size();
    // Gaps lie only between cells: three cells of side 120 with spacing 10 give 380. The zero case
    // keeps an empty strip from getting a negative width.
    const double width = count ? count * side_ + (count - 1) * spacing_ : 0.0;
    return QSize(int(std::ceil(width)), int(std::ceil(side_)));
}

void HomeRecentProjectsRow::relayout()
{
    setFixedSize(sizeHint());
    // A change that keeps the count leaves the size as it was, so the repaint has to be requested
    // here.
    update();
}

QRectF HomeRecentProjectsRow::cellRect(int position) const
{
    return QRectF(position * (side_ + spacing_), 0, side_, side_);
}

int HomeRecentProjectsRow::positionAt(const QPointF& point) const
{
    if (point.y() < 0 || point.y() >= side_ || point.x() < 0)
        return -1;
    // The division also counts the gap after a cell: with side 120 and spacing 10, x = 125 gives
    // 0, and the rectangle test below then rejects it.
    const int position = int(point.x() / (side_ + spacing_));
    if (position >= store_.documents().size() || !cellRect(position).contains(point))
        return -1;
    return position;
}

void HomeRecentProjectsRow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QList<DocumentRow>& rows = store_.documents();
    const QRect exposed = event->rect();
    const double pitch = side_ + spacing_;
    const int first = std::max(0, int(exposed.left() / pitch));
    const int last = std::min(int(rows.size()) - 1, int(exposed.right() / pitch));
    lastPainted_ = 0;
    for (int position = first; position <= last; ++position) {
        const QRectF cell = cellRect(position);
        // The first candidate may touch the exposed area only with its trailing gap.
        if (!cell.intersects(exposed))
            continue;
        ++lastPainted_;
        QPainterPath clip;
        clip.addRoundedRect(cell, cornerRadius, cornerRadius);
        // Saved and restored per cell so that one cell's clip does not cut off the next.
        painter.save();
        painter.setClipPath(clip);
        const QImage& thumbnail = rows[position]->thumbnail();
        if (thumbnail.isNull()) {
            painter.fillRect(cell, QColor(255, 255, 255, 20));
        } else {
            // Aspect fill: the picture's middle part, as large as the square.
            const QSizeF size = QSizeF(thumbnail.size()).scaled(cell.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(cell.center().x() - size.width() / 2, cell.center().y() - size.height() / 2,
                                size.width(), size.height());
            painter.drawImage(target, thumbnail);
        }
        painter.restore();
    }
}

void HomeRecentProjectsRow::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton ? positionAt(event->position()) : -1;
    event->accept();
}

void HomeRecentProjectsRow::mouseReleaseEvent(QMouseEvent* event)
{
    const int position = positionAt(event->position());
    const bool tap = pressed_ >= 0 && position == pressed_ && event->button() == Qt::LeftButton;
    pressed_ = -1;
    event->accept();
    if (tap && position < store_.documents().size())
        emit cellTapped(store_.documents()[position]);
}
