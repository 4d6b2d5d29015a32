/*
 * Builds a page's picture and two labels with placeholder texts, places them on each resize from
 * the frames of `OnboardPaging::pageFrames`, and fades the whole page through a graphics effect
 * that exists only while the page is not opaque.
 */
#include "settings/onboarding/OnboardPage.h"

#include "settings/onboarding/OnboardImageView.h"
#include "settings/onboarding/OnboardPaging.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>

#include <algorithm>

namespace {

QLabel* makeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->adjustSize();
    return label;
}

} // namespace

OnboardPage::OnboardPage(QWidget* parent) : QWidget(parent)
{
    imageView = new OnboardImageView(this);
    imageView->setObjectName(QStringLiteral("imageView"));
    title = makeLabel(QStringLiteral("Title"), this);
    title->setObjectName(QStringLiteral("title"));
    subTitle = makeLabel(QStringLiteral("Sub Title"), this);
    subTitle->setObjectName(QStringLiteral("subTitle"));
    // Labels and page let the mouse through, so a press lands on the widget beneath them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OnboardPage::setAlpha(double alpha)
{
    // The raw value is kept, so `alpha()` may read −1 for a page two widths away, while the effect
    // gets 0.
    alpha_ = alpha;
    const double shown = std::clamp(alpha, 0.0, 1.0);
    if (shown >= 1.0) {
        // An opaque page draws directly; the effect is only there while fading.
        if (fade_) {
            // Qt deletes the installed effect here, so `fade_` must be cleared too or the next
            // fade would use a dangling pointer.
            setGraphicsEffect(nullptr);
            fade_ = nullptr;
        }
        return;
    }
    if (!fade_) {
        fade_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(fade_);
    }
    fade_->setOpacity(shown);
}

void OnboardPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const OnboardPaging::PageFrames frames = OnboardPaging::pageFrames(size());
    imageView->setGeometry(frames.image);
    title->setGeometry(frames.title);
    subTitle->setGeometry(frames.subTitle);
}
