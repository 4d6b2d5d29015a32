// A transparent view that is never itself the target of a click: only its
// subviews are. Layers of the toast overlay are made of these.
#pragma once

#include <QWidget>

class PassthroughView : public QWidget {
public:
    explicit PassthroughView(QWidget* parent = nullptr);

    // The widget a click at `point` (in this view's coordinates) reaches
    // inside this view, or none when it would land on the view itself.
    QWidget* hitTest(const QPoint& point) const;
};
