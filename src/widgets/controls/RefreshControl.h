// Pull to refresh for a scroll area (a collection view, usually). With the
// content at its top, scrolling further up pulls: once the pull reaches 60
// points the control starts refreshing and sends valueChanged(). F5 starts
// it as well while the scroll area (or something inside it) has the focus.
// While refreshing, a row with a spinner sits above the content, which moves
// down to make room, until the owner calls endRefreshing(); further pulls and
// F5 do nothing meanwhile.
//
// How a pull is measured: a trackpad's pixel deltas count as they are; a
// mouse wheel notch (120 units of angle) counts as 30 points, so a single
// overshoot when scrolling up to the top does not refresh but two deliberate
// turns do. Only scrolling that arrives with the content already at its top
// counts, and a pull is dropped when the content moves down, the scroll turns
// back, a trackpad gesture ends or starts anew, or no wheel turn follows
// within half a second (on the dispatch clock). The momentum phase after a
// trackpad flick never pulls.
//
// The control is the spinner row itself: attaching it to a scroll area makes
// it a child of the area, placed in a top margin of the viewport while it
// refreshes and hidden otherwise. Main thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QMargins>
#include <QPointer>
#include <QWidget>

class QWheelEvent;

namespace feedback_detail {
class ActivityIndicatorView;
}

class RefreshControl : public QWidget {
    Q_OBJECT
public:
    // Points of pull that start a refresh.
    static constexpr double pullThreshold = 60;
    // Points one wheel notch pulls.
    static constexpr double pointsPerNotch = 30;
    // A pull not continued within this many seconds is dropped.
    static constexpr double pullPause = 0.5;
    // Height of the spinner row, in points.
    static constexpr int rowHeight = 50;

    explicit RefreshControl(QAbstractScrollArea* scrollArea = nullptr);
    ~RefreshControl() override;

    // Attaches the control to `scrollArea` (detaching it from an earlier one);
    // nullptr detaches it.
    void setScrollArea(QAbstractScrollArea* scrollArea);
    QAbstractScrollArea* scrollArea() const { return area_; }

    bool isRefreshing() const { return refreshing_; }
    // Shows the spinner row as if a pull had started a refresh, without
    // sending valueChanged().
    void beginRefreshing();
    // Hides the row and gives the content its room back; nothing when not refreshing.
    void endRefreshing();

    // The pull gathered so far, in points (0 when none is under way).
    double pullDistance() const { return pull_; }

    QColor tintColor() const;
    void setTintColor(const QColor& color);
    feedback_detail::ActivityIndicatorView* spinner() const { return spinner_; }

signals:
    // A refresh started by the user: a pull past the threshold or F5.
    void valueChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // True when the wheel event was taken as a pull.
    bool handleWheel(QWheelEvent* event);
    void dropPull();
    void startFromUser();
    void showRow(bool show);
    void placeRow();
    bool contentAtTop() const;

    QPointer<QAbstractScrollArea> area_;
    feedback_detail::ActivityIndicatorView* spinner_ = nullptr;
    bool refreshing_ = false;
    double pull_ = 0;
    // Counts wheel turns, so that a pause timer only drops the pull it was set for.
    quint64 pullGeneration_ = 0;
    // The viewport margins the area had before the row took its top margin.
    QMargins savedMargins_;
    bool rowShown_ = false;
};
