// A scroll view with kinetic scrolling: a content offset in points (fractional,
// and below zero or past the end where the content insets allow), a content
// size and insets, dragged and flung with the mouse through QScroller.
//
// QScroller's states stand for the dragging and decelerating of a touch
// scroll view, and its state changes become the delegate calls of one:
// dragging starts -> willBeginDragging; dragging ends -> didEndDragging (with
// whether the content keeps moving); the moving content stops ->
// didEndDecelerating. Any change of the offset sends didScroll.
//
// The view paints nothing itself: its children read the offset and paint the
// content where it lies now.
#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QScroller>
#include <QSizeF>
#include <QWidget>

class KineticScrollView : public QWidget {
    Q_OBJECT
public:
    explicit KineticScrollView(QWidget* parent = nullptr);

    QPointF contentOffset() const { return offset_; }
    // Moves the content at once (no animation of its own); sends didScroll.
    void setContentOffset(const QPointF& offset);
    QSizeF contentSize() const { return contentSize_; }
    void setContentSize(const QSizeF& size) { contentSize_ = size; }
    QMarginsF contentInset() const { return inset_; }
    void setContentInset(const QMarginsF& inset) { inset_ = inset; }

    bool isDragging() const { return state_ == QScroller::Dragging; }
    bool isDecelerating() const { return state_ == QScroller::Scrolling; }
    QScroller* scroller() const;

    // The range the offset may take without overshooting.
    QRectF offsetRange() const;

signals:
    void didScroll();
    void willBeginDragging();
    void didEndDragging(bool willDecelerate);
    void didEndDecelerating();

protected:
    bool event(QEvent* event) override;

private:
    void onStateChanged(QScroller::State state);

    QPointF offset_;
    QSizeF contentSize_;
    QMarginsF inset_;
    QScroller::State state_ = QScroller::Inactive;
};
