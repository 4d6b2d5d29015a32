/*
 * Shows a three-page introduction, serving as both data source and delegate of its pager. The
 * pager asks it for colours, pages and the overlay, then reports each scroll through
 * `updateOverlay`, which sets the captions and stores the current page as a tag on the continue
 * button. The button handlers read that state and scroll the pager, whose scroll reports refresh
 * the overlay in turn. The close button and the continue button on the last page both end in
 * `finish`, which takes effect once.
 */
#include "settings/onboarding/OnboardingViewController.h"

#include "platform/log/LogCategories.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "settings/InfoScreenParts.h"
#include "settings/onboarding/OnboardImageView.h"
#include "settings/onboarding/OnboardOverlay.h"
#include "settings/onboarding/OnboardPage.h"
#include "settings/onboarding/OnboardPageControl.h"
#include "settings/onboarding/OnboardPager.h"
#include "settings/onboarding/OnboardPaging.h"
#include "settings/onboarding/PagingScrollView.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>

OnboardingViewController::OnboardingViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OnboardingViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colors[0]);
    setPalette(p);

    onboardPager = new OnboardPager(rect(), OnboardStyle::light, this);
    // Asks for the colour of page 0 right away, so `colors` must be filled by now. Pages and
    // overlay are requested later, at the first layout.
    onboardPager->setDataSource(this);
    onboardPager->setDelegate(this);
    // A click anywhere on the screen leaves the keyboard with the pages, so
    // the arrow keys keep paging.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(onboardPager->containerView);

    // The way out at any page, above the pages; it takes no focus, so the
    // arrow keys keep paging after a click.
    closeButton = InfoScreenParts::makeCloseButton(this);
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->raise();
    connect(closeButton, &QPushButton::clicked, this, [this] { finish(); });
}

QString OnboardingViewController::pictureName(int index)
{
    return QStringLiteral("onboarding%1.jpg").arg(index);
}

void OnboardingViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    onboardPager->setGeometry(rect());
    const int margin = 16;
    // Top left: the top right holds SKIP.
    closeButton->move(margin, margin);
    closeButton->raise();
}

void OnboardingViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The scroll view is hidden until the content is built, so the build goes before the focus
    // request.
    onboardPager->layoutIfNeeded();
    // The arrow keys page through the introduction.
    onboardPager->containerView->setFocus();
}

std::optional<QColor> OnboardingViewController::pageBackgroundColor(OnboardPager&, int index)
{
    if (index < 0 || index >= int(colors.size()))
        return std::nullopt;
    return colors[size_t(index)];
}

// `colors` and `titleArray` need an entry for each of these pages: a missing title leaves a blank
// slot, a missing colour stops the blend next to it.
int OnboardingViewController::pageCount(OnboardPager&) { return 3; }

QWidget* OnboardingViewController::backgroundView(OnboardPager&) { return nullptr; }

OnboardPage* OnboardingViewController::page(OnboardPager&, int index)
{
    // Only `titleArray` is checked, so `subTitleArray` must be at least as long.
    if (index < 0 || index >= titleArray.size())
        return nullptr;
    // Made without a parent; the pager moves it into the scroll view, colours its labels and
    // deletes it on the next rebuild.
    auto* page = new OnboardPage;
    page->imageView->setImage(platform::Resources::shared().image(pictureName(index)));
    page->title->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Heavy"), 30));
    page->title->setText(titleArray.at(index));
    page->subTitle->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16));
    page->subTitle->setText(subTitleArray.at(index));
    return page;
}

OnboardOverlay* OnboardingViewController::overlay(OnboardPager&)
{
    // Also handed over to the pager, which becomes its parent. The captions are set in
    // `updateOverlay`, not here.
    auto* overlay = new OnboardOverlay;
    QPushButton* continueButton = overlay->continueButton;
    // A click on them leaves the keyboard with the pages.
    continueButton->setFocusPolicy(Qt::NoFocus);
    overlay->skipButton->setFocusPolicy(Qt::NoFocus);
    connect(overlay->skipButton, &QPushButton::clicked, this, [this] { handleSkip(); });
    connect(continueButton, &QPushButton::clicked, this, [this, continueButton] { handleContinue(continueButton); });
    overlay->setButtonTitles(Qt::white, platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 13));
    return overlay;
}

void OnboardingViewController::updateOverlay(OnboardPager&, OnboardOverlay& overlay, double position)
{
    const int rounded = OnboardPaging::roundedPage(position);
    overlay.pageControl->setCurrentPage(rounded);
    // The page the continue button treats as current.
    ViewHelpers::setViewTag(overlay.continueButton, int(std::trunc(position)));
    if (rounded == 0 || rounded == 1) {
        overlay.continueButton->setText(platform::ui::localizedString(QStringLiteral("CONTINUE")));
        overlay.skipButton->setText(platform::ui::localizedString(QStringLiteral("SKIP")));
        overlay.skipButton->setHidden(false);
    } else {
        overlay.continueButton->setText(platform::ui::localizedString(QStringLiteral("GET STARTED!")));
        overlay.skipButton->setHidden(true);
    }
}

void OnboardingViewController::handleSkip()
{
    qCInfo(lcSettings, "handleSkip");
    // Skipping goes to the third page, offset 800 at width 400, and does not close the screen; the
    // user leaves from there with the continue button. With fewer than three pages nothing
    // happens.
    if (onboardPager && onboardPager->pageCount >= 3)
        onboardPager->containerView->setContentOffset(QPointF(2.0 * onboardPager->width(), 0), true);
}

void OnboardingViewController::handleContinue(QPushButton* sender)
{
    if (!onboardPager || !sender)
        return;
    // The tag written by the last `updateOverlay`. On page 0 it is 0, so the pager scrolls to page
    // 1 and the check below sees 0 + 1, not 3. On page 2 there is no page 3 to scroll to, and 2 +
    // 1 equals the page count, so the introduction ends.
    const int n = ViewHelpers::viewTag(sender);
    if (n + 1 < onboardPager->pageCount)
        onboardPager->containerView->setContentOffset(QPointF(double(n + 1) * onboardPager->width(), 0), true);
    // The scroll has only started: this is still the page the user saw.
    const PagingScrollView* scroll = onboardPager->containerView;
    const int page = OnboardPaging::currentPage(scroll->contentOffset().x(), scroll->width());
    if (page + 1 == onboardPager->pageCount) {
        qCInfo(lcSettings, "START APP *************");
        finish();
    }
}

void OnboardingViewController::finish()
{
    // Both the close and the continue button lead here, and a second click may come while the
    // dismissal is under way; the flag keeps `onDone` from being called twice.
    if (finished_)
        return;
    finished_ = true;
    // Presented, the screen goes first and `onDone` follows the dismissal;
    // the screen is gone by then, so the callback is held by value.
    auto done = onDone;
    if (platform::ui::Presenter::isPresented(this)) {
        platform::ui::Presenter::dismiss(this, false, [done] {
            if (done)
                done();
        });
        return;
    }
    // Not presented, a top-level window closes itself, while an embedded screen stays in place and
    // only reports through `onDone`.
    if (isWindow())
        close();
    // Comes last and uses the local copy, so this method touches no member after the callback has
    // run.
    if (done)
        done();
}
