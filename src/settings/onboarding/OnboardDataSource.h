// What the onboarding pager asks of its owner: the pages, their background
// colours, an optional background view and overlay, and how the overlay looks
// at a scroll position. Views handed out become the pager's.
#pragma once

#include <QColor>

#include <optional>

class OnboardOverlay;
class OnboardPage;
class OnboardPager;
class QWidget;

class OnboardDataSource {
public:
    virtual ~OnboardDataSource() = default;

    virtual std::optional<QColor> pageBackgroundColor(OnboardPager& onboard, int index) = 0;
    virtual int pageCount(OnboardPager& onboard) = 0;
    virtual QWidget* backgroundView(OnboardPager& onboard) = 0;
    // A page for slot `index`, or nullptr to leave the slot empty.
    virtual OnboardPage* page(OnboardPager& onboard, int index) = 0;
    virtual OnboardOverlay* overlay(OnboardPager& onboard) = 0;
    // Adjusts the overlay for a scroll position (a fractional page index).
    virtual void updateOverlay(OnboardPager& onboard, OnboardOverlay& overlay, double position) = 0;
};
