// Makes a view zoomable and pannable: a pinch (trackpad or touchscreen) or
// Ctrl+wheel zooms about the pointer or the fingers, a drag pans while zoomed, a double click zooms in about
// the clicked point or back out. When a gesture ends the content springs back
// so that it always covers its own frame, and a zoom below the minimum snaps
// back to the unzoomed state. Unzoomed, a drag is left to the enclosing view
// (a pager or scroll area).
//
// The wrapper holds the content as its child at its own size and draws it
// through the shown transform; only scale and translation enter transforms.
#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

class QNativeGestureEvent;

namespace feedback_anim {
class DispatchTween;
}

class ZoomableBackdrop;
class ZoomableModifier;
ZoomableModifier* zoomable(QWidget* view, double minZoomScale, double doubleTapZoomScale);
ZoomableBackdrop* zoomable(QWidget* view, double minZoomScale, double doubleTapZoomScale, const QColor& background);

class ZoomableModifier : public QWidget {
public:
    // Takes `content` as its child.
    ZoomableModifier(QWidget* content, double minZoomScale, double doubleTapZoomScale, QWidget* parent = nullptr);
    ~ZoomableModifier() override;

    const double minZoomScale;
    const double doubleTapZoomScale;

    // The transform at the end of the last gesture.
    QTransform lastTransform() const { return lastTransform_; }
    // The transform the view is heading for now (what the gestures set).
    QTransform transform() const { return transform_; }
    // What is drawn at this moment, on its way to `transform` while an animation runs.
    QTransform shownTransform() const { return shown_; }
    // The content's size, taken once when the view first comes on screen (zero until then).
    QSizeF contentSize() const { return contentSize_; }
    QWidget* content() const { return content_; }
    bool isAnimating() const;

    static double scaleX(const QTransform& t);
    static double scaleY(const QTransform& t);
    // Identity when either scale is below `minZoomScale`; otherwise the offset
    // is held so that the scaled content covers [0, contentSize].
    static QTransform limitTransform(const QTransform& t, double minZoomScale, const QSizeF& contentSize);
    QTransform limitTransform(const QTransform& t) const { return limitTransform(t, minZoomScale, contentSize_); }

    // The gesture steps, in the view's coordinates; the input handlers call them.
    // `translation` is the pointer's movement since the drag began.
    void dragChanged(const QPointF& translation);
    void dragEnded();
    // `magnification` since the pinch began, about `unitAnchor` (fractions of the content size).
    void magnifyChanged(double magnification, const QPointF& unitAnchor);
    void magnifyEnded();
    void doubleTapEnded(const QPointF& location);

    // A drag starts once the pointer has moved this far.
    static constexpr double dragMinimumDistance = 10;
    // One wheel notch (120 units) zooms by this factor.
    static constexpr double wheelStepFactor = 1.25;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Motion { followSpring, settleSpring, linear };
    void animateTo(const QTransform& target, Motion motion);
    void setShown(const QTransform& t);
    void takeContentSize();
    bool handleGesture(QNativeGestureEvent* gesture);
    // A touchscreen pinch: its state, the fingers' centre now (the view's
    // coordinates; the first one is the anchor) and its scale since it began.
    void handlePinch(Qt::GestureState state, const QPointF& centre, double totalScale);
    void adopt(QWidget* content);
    friend ZoomableModifier* zoomable(QWidget*, double, double);
    friend ZoomableBackdrop* zoomable(QWidget*, double, double, const QColor&);

    class ZoomEffect;
    QPointer<QWidget> content_;
    ZoomEffect* effect_ = nullptr;
    feedback_anim::DispatchTween* tween_;
    QTransform lastTransform_;
    QTransform transform_;
    QTransform shown_;
    QSizeF contentSize_;
    bool sizeTaken_ = false;

    // Pointer state of a press that may become a pan.
    bool pressTracked_ = false;
    bool dragging_ = false;
    QPointF pressPosition_;
    // Pinch state.
    bool pinching_ = false;
    double magnification_ = 1;
    QPointF pinchAnchor_;
    bool anchorTaken_ = false;
};

// Wraps `view` in a zoom-and-pan modifier (which takes it as its child) and
// returns the wrapper for the caller to place.
ZoomableModifier* zoomable(QWidget* view, double minZoomScale, double doubleTapZoomScale);

// The second form: a ground of one colour that takes all the room it is
// given, with the view made zoomable centred in front of it (as large as
// the view may grow, never larger than the ground).
class ZoomableBackdrop : public QWidget {
public:
    ZoomableBackdrop(QWidget* view, double minZoomScale, double doubleTapZoomScale, const QColor& background,
                     QWidget* parent = nullptr);

    ZoomableModifier* zoom() const { return zoom_; }
    QColor background() const { return background_; }
    // Centres the zoomable view again (after a resize, or a new view).
    void centreZoom();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:

    ZoomableModifier* zoom_ = nullptr;
    QColor background_;
};

// Puts `view` zoomable on a ground of `background` in the view's place and
// returns the ground.
ZoomableBackdrop* zoomable(QWidget* view, double minZoomScale, double doubleTapZoomScale, const QColor& background);
