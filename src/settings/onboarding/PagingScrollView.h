// The horizontally paging scroll view under the onboarding pages. Its pages
// are children of `contentView`, which moves with the content offset.
//
// Input: a mouse drag moves the content with the pointer (kept within the
// content, no bounce) and on release settles on a page; a click without a
// drag is a tap. A trackpad swipe moves the content continuously and settles
// on the nearest page once it pauses; a wheel notch and the arrow keys go one
// page on. With scrolling disabled only the offset setter moves the content.
//
// Settling and animated offset changes run on the dispatch clock, so they end
// deterministically under the virtual clock. `didScroll` follows every change
// of the offset; `didEndDecelerating` follows a settle the user started (not
// an animated offset change asked for in code).
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QWidget>

namespace feedback_anim {
class DispatchTween;
}

class PagingScrollView : public QWidget {
    Q_OBJECT
public:
    explicit PagingScrollView(QWidget* parent = nullptr);

    QWidget* contentView() const { return content_; }

    QPointF contentOffset() const { return offset_; }
    // Animated changes take `animationSeconds`; a new change or a drag stops
    // a running one where it is.
    void setContentOffset(const QPointF& offset, bool animated = false);
    QSizeF contentSize() const { return contentSize_; }
    void setContentSize(const QSizeF& size);

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

    bool isAnimating() const;
    int pageCount() const;

    static constexpr double animationSeconds = 0.3;
    // A trackpad swipe settles once no scroll event came for this long.
    static constexpr double swipeSettleSeconds = 0.15;

signals:
    void didScroll();
    void didEndDecelerating();
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double maxOffsetX() const;
    void applyOffset(const QPointF& offset);
    void animateTo(const QPointF& target, bool userStarted);
    void settleOnPage(int page);
    void stepPage(int step);

    QWidget* content_ = nullptr;
    feedback_anim::DispatchTween* tween_ = nullptr;
    QPointF offset_;
    QSizeF contentSize_;
    bool scrollEnabled_ = true;

    bool pressed_ = false;
    bool dragging_ = false;
    bool moved_ = false;
    QPointF pressPosition_;
    double dragStartOffsetX_ = 0.0;

    bool swiping_ = false;
    double swipeStartOffsetX_ = 0.0;
    unsigned swipeGeneration_ = 0;
    int wheelAngle_ = 0;
};
