// The toast overlay: a transparent layer above the application's window
// (or, with no window to sit in, a frameless window over the screen) that
// lets every click outside the toast fall through to what lies below.
// Its hit-test rules decide the click region; the region becomes the
// widget's mask, so Qt routes every other click to the widgets underneath.
#pragma once

#include <QPointer>
#include <QWidget>

class PassthroughWindow : public QWidget {
public:
    explicit PassthroughWindow(QWidget* hitTestView);
    ~PassthroughWindow() override;

    QPointer<QWidget> hitTestView;

    // The widget a click at `point` (window coordinates) reaches, or none.
    QWidget* hitTest(const QPoint& point) const;
    // Recomputes the click region from the widgets the hit test can reach.
    void refreshHitRegion();
    QRegion hitRegion() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class ShadowLayer;
    QPointer<ShadowLayer> shadow_;
};
