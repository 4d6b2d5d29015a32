// What the onboarding pager tells its owner; it needs nothing back.
#pragma once

class OnboardPager;

class OnboardDelegate {
public:
    virtual ~OnboardDelegate() = default;

    // The pages came to rest on whole page `page` after the user moved them.
    virtual void didEndScrolling(OnboardPager& onboard, int page) = 0;
    // The scroll position changed (a fractional page index).
    virtual void didScroll(OnboardPager& onboard, double position) = 0;
    // The user tapped the pages while page `page` was shown.
    virtual void didTapPage(OnboardPager& onboard, int page) = 0;
};
