// The arithmetic of the onboarding pager, apart from its widgets: where a
// scroll offset lies in pages, how opaque each page is while the user swipes,
// the background blended between two page colours, the page a drag or a
// trackpad swipe settles on, and where the page and overlay controls go.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

#include <optional>

namespace OnboardPaging {

// The scroll position in pages (fractional). A view of no width has no pages
// to divide by: its position is 0.
double position(double offsetX, double boundsWidth);

// The whole page the offset lies on (the position truncated towards zero).
int currentPage(double offsetX, double boundsWidth);

// The position rounded to the nearest whole page, halves away from zero.
int roundedPage(double position);

// The alpha of the page in slot `index` of width `pageWidth` at scroll offset
// `offsetX`: 1 on its own slot, falling to 0 one page away and below 0 beyond
// (invisible). A page of no width is fully opaque.
double pageAlpha(double offsetX, int index, double pageWidth);

// The background between the colours of two neighbouring pages, `fraction`
// of the way from `from` to `to`, alpha 1.
QColor blend(const QColor& from, const QColor& to, double fraction);

// The page a drag settles on: one page on in the drag's direction once it
// has gone more than `threshold` of a page from where it started, otherwise
// the nearest page; always within 0 … pageCount − 1.
constexpr double snapThreshold = 0.15;
int snapPage(double startOffsetX, double offsetX, double pageWidth, int pageCount);

// The layout margins a view keeps around its content (points on each side).
constexpr int layoutMargin = 8;

// Frames of a page's picture, title and subtitle in a page of `size`.
struct PageFrames {
    QRect image;
    QRect title;
    QRect subTitle;
};
PageFrames pageFrames(const QSize& size);

// Frames of the overlay's page control, continue button and skip button in an
// overlay of `size`.
struct OverlayFrames {
    QRect pageControl;
    QRect continueButton;
    QRect skipButton;
};
OverlayFrames overlayFrames(const QSize& size);

} // namespace OnboardPaging
