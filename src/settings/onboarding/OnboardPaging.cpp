/*
 * Stateless functions that turn scroll offsets and widget sizes into page numbers, alphas, colours
 * and rectangles. Offsets are divided by the page width first, so the paging rules work in units
 * of pages and hold at any size. Widths that cannot be divided by are caught before the division.
 */
#include "settings/onboarding/OnboardPaging.h"

#include <algorithm>
#include <cmath>

namespace OnboardPaging {

double position(double offsetX, double boundsWidth)
{
    // Written as a negated comparison so that NaN is caught as well as zero and negative widths.
    if (!(boundsWidth > 0.0))
        return 0.0;
    return offsetX / boundsWidth;
}

int currentPage(double offsetX, double boundsWidth)
{
    return int(std::trunc(position(offsetX, boundsWidth)));
}

int roundedPage(double position)
{
    // std::round rounds halves away from zero.
    return int(std::round(position));
}

double pageAlpha(double offsetX, int index, double pageWidth)
{
    if (!(pageWidth > 0.0))
        return 1.0;
    // At offset 300 and width 400, slot 0 gets 0.25 and slot 1 gets 0.75.
    return 1.0 - std::abs(offsetX - double(index) * pageWidth) / pageWidth;
}

QColor blend(const QColor& from, const QColor& to, double fraction)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    // The clamp keeps each channel within 0 to 1 even for a fraction outside that range.
    auto mix = [fraction](double x, double y) { return std::clamp(x + (y - x) * fraction, 0.0, 1.0); };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), 1.0f);
}

int snapPage(double startOffsetX, double offsetX, double pageWidth, int pageCount)
{
    if (!(pageWidth > 0.0) || pageCount <= 0)
        return 0;
    const double at = offsetX / pageWidth;
    const double start = std::round(startOffsetX / pageWidth);
    const double moved = at - start;
    double target;
    // Counted from where the drag is now, not from its start. With width 400 and a start at 400,
    // offset 480 is 1.2 pages, moved 0.2, and settles on 2; offset 320 is 0.8 and settles on 0;
    // offset 440 moved only 0.1 and returns to 1.
    if (moved > snapThreshold)
        target = std::floor(at) + 1.0;
    else if (moved < -snapThreshold)
        target = std::ceil(at) - 1.0;
    else
        target = std::round(at);
    return int(std::clamp(target, 0.0, double(pageCount - 1)));
}

PageFrames pageFrames(const QSize& size)
{
    const QRect guide = QRect(QPoint(0, 0), size).adjusted(layoutMargin, layoutMargin, -layoutMargin, -layoutMargin);
    PageFrames f;
    const int left = guide.left() + 30;
    const int width = std::max(0, guide.width() - 60);
    // Stacked downwards: a 400 × 800 page has its picture at y 18 with height 392, the title at
    // 420 and the subtitle at 470.
    f.image = QRect(left, guide.top() + 10, width, int(std::lround(0.5 * std::max(0, guide.height()))));
    f.title = QRect(left, f.image.y() + f.image.height() + 10, width, 50);
    f.subTitle = QRect(left, f.title.y() + f.title.height(), width, 100);
    return f;
}

OverlayFrames overlayFrames(const QSize& size)
{
    const QRect guide = QRect(QPoint(0, 0), size).adjusted(layoutMargin, layoutMargin, -layoutMargin, -layoutMargin);
    // `QRect::right()` and `bottom()` lie one short of the edge, so the edges are computed from
    // position plus size.
    const int guideRight = guide.left() + guide.width();
    const int guideBottom = guide.top() + guide.height();
    OverlayFrames f;
    f.pageControl = QRect(guide.left() + 10, guideBottom - 10 - 15, std::max(0, guide.width() - 20), 15);
    // Stacked upwards from the bottom edge: at 400 × 800 the dots are at y 767 and the button at
    // 687.
    f.continueButton = QRect((size.width() - 200) / 2, f.pageControl.y() - 40 - 40, 200, 40);
    f.skipButton = QRect(guide.left() + 10, guide.top() + 10, std::max(0, guideRight - 20 - (guide.left() + 10)), 20);
    return f;
}

} // namespace OnboardPaging
