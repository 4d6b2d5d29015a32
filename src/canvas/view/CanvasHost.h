// The editor's canvas container: a scene that holds only the canvas subtree,
// shown by a raster graphics view without scroll bars, without a view
// transform and without item caching, so that scene coordinates are viewport
// pixels. Its root view fills the viewport and lays out its subviews by their
// autoresizing masks when the widget is resized. A press that no canvas item
// takes stays with the host (for the canvas gestures).
#pragma once

#include <QGraphicsView>

class CanvasView;
class QGraphicsScene;

class CanvasHost : public QGraphicsView {
    Q_OBJECT
public:
    explicit CanvasHost(QWidget* parent = nullptr);
    ~CanvasHost() override;

    QGraphicsScene* canvasScene() const { return scene_; }
    // Fills the viewport; its coordinates are viewport pixels.
    CanvasView* rootView() const { return root_; }
    // The view under a viewport point by the view tree's rules.
    CanvasView* hitTest(const QPointF& viewportPoint) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QGraphicsScene* scene_;
    CanvasView* root_;
};
