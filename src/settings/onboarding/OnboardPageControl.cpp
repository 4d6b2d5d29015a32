/*
 * Paints a centred row of dots and turns a released click into a page choice. Painting and hit
 * testing both get their geometry from `dotCentre`, so the clickable cells stay aligned with the
 * drawn dots. A click stores the new page before `touched` goes out, so a listener can read it
 * from `currentPage()`.
 */
#include "settings/onboarding/OnboardPageControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

OnboardPageControl::OnboardPageControl(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void OnboardPageControl::setNumberOfPages(int count)
{
    numberOfPages_ = std::max(0, count);
    // Clamps the current page to the new count: page 4 becomes 2 when three pages remain.
    setCurrentPage(currentPage_);
    update();
}

void OnboardPageControl::setCurrentPage(int page)
{
    const int kept = numberOfPages_ > 0 ? std::clamp(page, 0, numberOfPages_ - 1) : 0;
    if (kept == currentPage_)
        return;
    currentPage_ = kept;
    update();
}

void OnboardPageControl::setPageIndicatorTintColor(const QColor& colour)
{
    indicatorTint_ = colour;
    update();
}

void OnboardPageControl::setCurrentPageIndicatorTintColor(const QColor& colour)
{
    currentTint_ = colour;
    update();
}

QPointF OnboardPageControl::dotCentre(int index) const
{
    // Three dots in a width of 100 span 32, which puts their centres at 34, 50 and 66.
    const double rowWidth = double(std::max(0, numberOfPages_ - 1)) * dotPitch;
    return QPointF((width() - rowWidth) / 2.0 + double(index) * dotPitch, height() / 2.0);
}

int OnboardPageControl::pageForClick(double x) const
{
    if (numberOfPages_ <= 0)
        return 0;
    const double first = dotCentre(0).x() - dotPitch / 2.0;
    const double last = dotCentre(numberOfPages_ - 1).x() + dotPitch / 2.0;
    // Each dot owns a cell of one pitch. In that example the cells run from 26 to 74, so a click
    // at 45 gives floor(19 / 16) = page 1.
    if (x < first)
        return std::max(0, currentPage_ - 1);
    if (x >= last)
        return std::min(numberOfPages_ - 1, currentPage_ + 1);
    return std::clamp(int(std::floor((x - first) / dotPitch)), 0, numberOfPages_ - 1);
}

void OnboardPageControl::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void OnboardPageControl::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Dragging off the control before letting go cancels the click.
    if (!rect().contains(event->position().toPoint()))
        return;
    setCurrentPage(pageForClick(event->position().x()));
    emit touched();
}

void OnboardPageControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < numberOfPages_; ++i) {
        painter.setBrush(i == currentPage_ ? currentTint_ : indicatorTint_);
        painter.drawEllipse(dotCentre(i), dotDiameter / 2.0, dotDiameter / 2.0);
    }
}
