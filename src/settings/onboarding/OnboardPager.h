// A row of full-size pages in a paging scroll view, cross-faded while the
// user swipes, over a background colour blended from page to page, with an
// overlay of controls above them. Content comes from a data source, events go
// to a delegate; the pager holds neither (its owner keeps both alive).
//
// The content is built at the first layout after a data source is assigned
// (assigning one again rebuilds it). Later size changes lay the pages out
// again at the new size and keep the page that was shown.
#pragma once

#include "settings/onboarding/OnboardStyle.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class OnboardDataSource;
class OnboardDelegate;
class OnboardOverlay;
class OnboardPage;
class PagingScrollView;

class OnboardPager : public QWidget {
    Q_OBJECT
public:
    OnboardPager(const QRect& frame, OnboardStyle style, QWidget* parent = nullptr);

    OnboardDataSource* dataSource() const { return dataSource_; }
    // Stores the source, takes the colour of page 0 as the background when
    // there is one, and marks the content for building at the next layout.
    void setDataSource(OnboardDataSource* source);
    OnboardDelegate* delegate() const { return delegate_; }
    void setDelegate(OnboardDelegate* delegate) { delegate_ = delegate; }

    OnboardStyle style = OnboardStyle::dark;
    bool shouldSwipe = true;
    bool fadePages = true;

    PagingScrollView* containerView = nullptr;
    bool dataSourceSet = false;
    int pageCount = 0;
    QPointer<OnboardOverlay> overlay;
    // The pages that exist, in slot order (an empty slot has none).
    QList<OnboardPage*> pages;

    QColor backgroundColor() const;

    // Scrolls to page `index` when there is such a page.
    void goToPage(int index, bool animated);
    // The whole page the content offset lies on (0 while the view has no width).
    int currentPage() const;
    // Builds the content now when a data source was assigned since the last build.
    void layoutIfNeeded();

    // Actions: a tap on the pages, a click on the page dots.
    void tappedPage();
    void didTapPageControl();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildContent();
    void clearContent();
    void layoutContent();
    void scrollViewDidScroll();
    void scrollViewDidEndDecelerating();
    void setBackgroundColor(const QColor& colour);

    OnboardDataSource* dataSource_ = nullptr;
    OnboardDelegate* delegate_ = nullptr;
    QPointer<QWidget> backgroundView_;
    QList<int> pageSlots_;  // slot index of each entry of `pages`
    int laidOutWidth_ = -1;
    bool built_ = false;
};
