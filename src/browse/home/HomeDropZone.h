// The home screen's drop zone: a dashed rounded rectangle with a symbol and
// "Drop an Image or Click to Import". Its whole rectangle takes clicks (also
// the empty middle) and drops of local image files or image data; it shows
// no highlight while something is dragged over it. What a drop holds is
// judged by the home screen (`HomeView::dropItems`, `HomeView::handleDrop`).
#pragma once

#include <QList>
#include <QWidget>

#include <functional>

struct HomeDropItem;

class HomeDropZone : public QWidget {
    Q_OBJECT
public:
    HomeDropZone(bool tablet, QWidget* parent = nullptr);

    static constexpr int maximumWidth = 380;
    static constexpr int zoneHeight = 150;
    double cornerRadius() const { return tablet_ ? 40.0 : 20.0; }

    QSize sizeHint() const override { return QSize(maximumWidth, zoneHeight); }

    // Answers whether the drop is taken; set by the home screen.
    std::function<bool(const QList<HomeDropItem>&)> onDrop;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool tablet_;
    bool pressed_ = false;
};
