// The tone-curve editor: five points at the fixed inputs 0, 0.25, 0.5, 0.75
// and 1, whose outputs the user drags up and down. It edits the curve of a
// PanelModel (whose change counter rises with every edit; the model writes
// the curve into the image properties) and keeps nothing of its own between
// gestures.
//
// In the curve area, W × H points, point i of n sits at x = i × W / (n − 1),
// y = (1 − value) × H. The grid is five vertical lines at quarters of W; the
// curve joins the points with straight lines; each point has a 30-point
// round handle, a later one above an earlier one. A press on a handle that
// moves 10 points drags its value to 1 − y / H (y held inside the area),
// applying every move; a double-click on a handle puts the point back to
// its default; the reset button straightens the whole curve.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class PanelModel;
class QLabel;
class QToolButton;

class ToneCurveView : public QWidget {
    Q_OBJECT
public:
    static constexpr double areaHeight = 200;
    static constexpr double handleSize = 30;
    static constexpr double dragStartDistance = 10;

    ToneCurveView(PanelModel& model, QList<double> pointsDefault, bool isExpanded, QStringList labels,
                  QWidget* parent = nullptr);

    // Point `index` follows a drag at `y` (curve-area coordinates).
    void dragPoint(int index, double y);
    // Point `index` back to its default.
    void restorePoint(int index);
    // The straight curve 0, 0.25, 0.5, 0.75, 1.
    void reset();

    // Called when the user has finished an edit of the curve: the end of a
    // drag, a point put back by a double-click, the reset button.
    std::function<void()> onEdited;

    // Where point `index` of `count` with `value` is drawn in a W × H area.
    static QPointF pointPosition(int index, int count, double value, QSizeF area);
    // The value a drag at `y` gives in an area `height` high.
    static double valueAt(double y, double height);
    // The drawn curve of `points` in an area of `size`.
    static QPainterPath curvePath(const QList<double>& points, QSizeF size);
    // The x of the grid lines in an area `width` wide.
    static QList<double> gridLines(double width);

    // The curve area in this widget's coordinates; empty while collapsed.
    QRectF curveRect() const;
    bool isExpanded() const { return isExpanded_; }
    const QList<double>& pointsDefault() const { return pointsDefault_; }
    QToolButton* resetButton() const { return resetButton_; }
    QList<QLabel*> captionLabels() const { return captions_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The handle under `position` (widget coordinates), the topmost first.
    std::optional<int> handleAt(QPointF position) const;
    void layoutCaptions();

    PanelModel& model_;
    QList<double> pointsDefault_;
    bool isExpanded_ = true;
    QLabel* title_ = nullptr;
    QToolButton* resetButton_ = nullptr;
    QList<QLabel*> captions_;

    std::optional<int> pressedHandle_;
    QPointF pressPosition_;
    bool dragging_ = false;
};
