/*
 * Joins the scroll view, the pages, the overlay and the data source. Assigning a source marks the
 * content as stale, and the next layout tears the old widgets down and builds new ones. After that
 * the scroll offset decides what is shown: on each scroll the current dot, page alphas, overlay
 * and background are derived from it, and the delegate is told. The dots and `goToPage` merely
 * move the offset and leave the rest to the scroll handler.
 */
#include "settings/onboarding/OnboardPager.h"

#include "settings/onboarding/OnboardDataSource.h"
#include "settings/onboarding/OnboardDelegate.h"
#include "settings/onboarding/OnboardOverlay.h"
#include "settings/onboarding/OnboardPage.h"
#include "settings/onboarding/OnboardPageControl.h"
#include "settings/onboarding/OnboardPaging.h"
#include "settings/onboarding/PagingScrollView.h"

#include <QLabel>

#include <cmath>

OnboardPager::OnboardPager(const QRect& frame, OnboardStyle style, QWidget* parent)
    : QWidget(parent), style(style)
{
    setObjectName(QStringLiteral("OnboardPager"));
    setGeometry(frame);
    // The page colour is stored as the palette's Window colour, which a child widget paints only
    // when it fills its own background.
    setAutoFillBackground(true);
    containerView = new PagingScrollView(this);
    containerView->setObjectName(QStringLiteral("containerView"));
    // Stays hidden until `buildContent` has a data source to fill it from.
    containerView->hide();
    connect(containerView, &PagingScrollView::didScroll, this, [this] { scrollViewDidScroll(); });
    connect(containerView, &PagingScrollView::didEndDecelerating, this, [this] { scrollViewDidEndDecelerating(); });
    connect(containerView, &PagingScrollView::tapped, this, [this] { tappedPage(); });
}

QColor OnboardPager::backgroundColor() const { return palette().color(QPalette::Window); }

void OnboardPager::setBackgroundColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void OnboardPager::setDataSource(OnboardDataSource* source)
{
    dataSource_ = source;
    if (source)
        if (const std::optional<QColor> first = source->pageBackgroundColor(*this, 0))
            setBackgroundColor(*first);
    dataSourceSet = true;
    updateGeometry();
    // A visible pager builds at once; a hidden one is built by its next show or resize event, or
    // by a direct `layoutIfNeeded` call.
    if (isVisible())
        layoutIfNeeded();
}

void OnboardPager::layoutIfNeeded()
{
    if (dataSourceSet) {
        // Cleared before the build, so a layout requested from inside one of the source's
        // callbacks does not start a second build.
        dataSourceSet = false;
        buildContent();
    } else if (laidOutWidth_ != width()) {
        layoutContent();
    }
}

void OnboardPager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutIfNeeded();
}

void OnboardPager::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutIfNeeded();
}

void OnboardPager::clearContent()
{
    // `pages` holds plain pointers, so the list is emptied right after the deletes. The overlay
    // and the background sit in a QPointer, which turns null if the widget was destroyed
    // elsewhere, and deleting null does nothing.
    for (OnboardPage* page : pages)
        delete page;
    pages.clear();
    pageSlots_.clear();
    delete overlay.data();
    overlay = nullptr;
    delete backgroundView_.data();
    backgroundView_ = nullptr;
    pageCount = 0;
    built_ = false;
}

void OnboardPager::buildContent()
{
    // Runs before the source is checked, so assigning a null source empties the pager.
    clearContent();
    if (!dataSource_)
        return;
    if (QWidget* background = dataSource_->backgroundView(*this)) {
        // `setParent` hands the widget to the pager and also hides it, hence the `show`. `lower`
        // then puts it beneath the scroll view.
        background->setParent(this);
        background->setGeometry(rect());
        background->show();
        background->lower();
        backgroundView_ = background;
    }
    containerView->setGeometry(rect());
    containerView->show();
    containerView->raise();

    pageCount = std::max(0, dataSource_->pageCount(*this));
    const int w = width();
    const int h = height();
    for (int index = 0; index < pageCount; ++index) {
        OnboardPage* page = dataSource_->page(*this, index);
        // A null page leaves its slot blank but keeps its width. With pages for slots 0 and 2
        // only, `pages[1]` belongs to slot 2 and stands at twice the width, which is why
        // `pageSlots_` records the slot of each entry.
        if (!page)
            continue;
        const QColor text = onboardForeground(style);
        for (QLabel* label : {page->title, page->subTitle}) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, text);
            label->setPalette(p);
        }
        page->setParent(containerView->contentView());
        page->setGeometry(w * index, 0, w, h);
        page->show();
        pages.append(page);
        pageSlots_.append(index);
    }
    containerView->setContentSize(QSizeF(double(w) * pageCount, h));

    if (OnboardOverlay* made = dataSource_->overlay(*this)) {
        made->setNumberOfPages(pageCount);
        made->setStyle(style);
        made->setParent(this);
        made->setGeometry(0, 0, w, h);
        made->setUnderlay(containerView);
        made->show();
        // Raised after the scroll view was, so the controls end up on top of the pages.
        made->raise();
        overlay = made;
        connect(made->pageControl, &OnboardPageControl::touched, this, [this] { didTapPageControl(); });
    }
    containerView->setScrollEnabled(shouldSwipe);
    laidOutWidth_ = w;
    built_ = true;
}

void OnboardPager::layoutContent()
{
    const int w = width();
    const int h = height();
    // Must be read before the scroll view is resized, because the page is the offset divided by
    // its width. Offset 800 at width 400 is page 2; divided by a new width of 500 it would come
    // out as page 1.
    const int shown = currentPage();
    laidOutWidth_ = w;
    if (backgroundView_)
        backgroundView_->setGeometry(rect());
    if (!built_)
        return;
    containerView->setGeometry(rect());
    for (int i = 0; i < pages.size(); ++i)
        pages[i]->setGeometry(w * pageSlots_[i], 0, w, h);
    containerView->setContentSize(QSizeF(double(w) * pageCount, h));
    if (overlay)
        overlay->setGeometry(0, 0, w, h);
    // Restates the offset in the new width: page 2 moves from 800 to 1000 when the width grows
    // from 400 to 500.
    containerView->setContentOffset(QPointF(double(w) * shown, 0));
}

int OnboardPager::currentPage() const
{
    return OnboardPaging::currentPage(containerView->contentOffset().x(), containerView->width());
}

void OnboardPager::goToPage(int index, bool animated)
{
    if (index < pageCount)
        containerView->setContentOffset(QPointF(double(width()) * index, 0), animated);
}

void OnboardPager::tappedPage()
{
    if (delegate_)
        delegate_->didTapPage(*this, currentPage());
}

void OnboardPager::didTapPageControl()
{
    if (!overlay)
        return;
    // The page control has already switched to the clicked page when it emits `touched`, so its
    // current page is the scroll target.
    const int page = overlay->pageControl->currentPage();
    if (page < pageCount)
        containerView->setContentOffset(QPointF(double(width()) * page, 0), true);
}

void OnboardPager::scrollViewDidEndDecelerating()
{
    if (delegate_)
        delegate_->didEndScrolling(*this, currentPage());
}

void OnboardPager::scrollViewDidScroll()
{
    const double x = containerView->contentOffset().x();
    const double position = OnboardPaging::position(x, containerView->width());
    // The overlay gets the rounded page, whereas `currentPage()` truncates: at position 0.6 the
    // overlay is given page 1 while `currentPage()` still says 0.
    if (overlay)
        overlay->setCurrentPage(OnboardPaging::roundedPage(position));
    if (fadePages)
        for (int i = 0; i < pages.size(); ++i)
            pages[i]->setAlpha(OnboardPaging::pageAlpha(x, pageSlots_[i], pages[i]->width()));
    if (delegate_)
        delegate_->didScroll(*this, position);
    if (overlay && dataSource_)
        dataSource_->updateOverlay(*this, *overlay, position);

    if (!dataSource_)
        return;
    const int i = int(std::floor(position));
    const double f = position - i;
    // A blend needs a page on both sides. With three pages, position 1.25 gives i = 1 and f =
    // 0.25, a quarter of the way from page 1 to page 2. Pulling left of page 0 floors to −1 and is
    // skipped.
    if (i >= pageCount - 1 || i < 0)
        return;
    const std::optional<QColor> from = dataSource_->pageBackgroundColor(*this, i);
    const std::optional<QColor> to = dataSource_->pageBackgroundColor(*this, i + 1);
    // A missing or invalid colour on either side leaves the background as it is.
    if (from && to && from->isValid() && to->isValid())
        setBackgroundColor(OnboardPaging::blend(*from, *to, f));
}
