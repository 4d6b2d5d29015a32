// The row of page dots under the onboarding pages: one dot per page, the
// current one in the current-page tint. A click on a dot makes that page the
// current one; a click beside the row steps one page towards it. Every click
// is reported (`touched`), also one on the dot already current.
#pragma once

#include <QColor>
#include <QWidget>

class OnboardPageControl : public QWidget {
    Q_OBJECT
public:
    explicit OnboardPageControl(QWidget* parent = nullptr);

    int numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(int count);
    int currentPage() const { return currentPage_; }
    // Kept within 0 … numberOfPages − 1 (0 without pages).
    void setCurrentPage(int page);

    QColor pageIndicatorTintColor() const { return indicatorTint_; }
    void setPageIndicatorTintColor(const QColor& colour);
    QColor currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(const QColor& colour);

    static constexpr int dotDiameter = 7;
    static constexpr int dotPitch = 16;
    // Centre of dot `index` in this control.
    QPointF dotCentre(int index) const;
    // The page a click at `x` asks for.
    int pageForClick(double x) const;

signals:
    void touched();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    QColor indicatorTint_{Qt::lightGray};
    QColor currentTint_{Qt::white};
};
