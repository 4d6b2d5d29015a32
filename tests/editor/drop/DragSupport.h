// Drags for tests. The offscreen platform has no drag loop of its own (its
// QDrag::exec ends at once), so a drag is delivered the way the platform's
// loop delivers one: the window gets a drag enter and a drag move at the
// point, then, when the move was taken, the drop. Qt's widget layer finds the
// drop target under the point as it does on a desktop.
#pragma once

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace drop_test {

// Drags `data` over `target` at `point` (its coordinates) and drops it there;
// the answer is the action the drop target took (IgnoreAction when refused).
inline Qt::DropAction dragAndDrop(const QMimeData& data, QWidget* target, QPoint point,
                                  Qt::DropActions offered = Qt::CopyAction)
{
    QWindow* window = target->window()->windowHandle();
    if (!window)
        return Qt::IgnoreAction;
    const QPointF at = target->window()->mapFrom(target, point);
    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(at, offered, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

inline Qt::DropAction dragAndDrop(std::unique_ptr<QMimeData> data, QWidget* target, QPoint point)
{
    return dragAndDrop(*data, target, point);
}

// The drag a widget started last (QDrag::exec has ended, the drag object
// waits for its deletion), or nullptr.
inline QDrag* startedDrag(QObject* source)
{
    const auto drags = source->findChildren<QDrag*>(Qt::FindDirectChildrenOnly);
    return drags.isEmpty() ? nullptr : drags.last();
}

} // namespace drop_test
