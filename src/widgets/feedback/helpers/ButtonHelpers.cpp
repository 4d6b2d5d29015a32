// Helpers shared by every button.
#include "widgets/feedback/helpers/ButtonHelpers.h"

#include "platform/dispatch/Dispatch.h"
#include "widgets/feedback/helpers/ActivityIndicatorView.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPointer>

namespace ButtonHelpers {

namespace {

// Counts how often the button has been made busy. An unset property reads as 0 through toInt, so a
// button never made busy needs no setup.
constexpr const char* kBusyGeneration = "vlBusyGeneration";

// Keeps the busy spinner 20 points from the leading edge, centred vertically.
class SpinnerPlacement : public QObject {
public:
    // The spinner is this object's parent, so deleting the spinner also ends the placement and Qt
    // drops the event filter from the button.
    SpinnerPlacement(QAbstractButton* button, QWidget* spinner)
        : QObject(spinner)
        , button_(button)
        , spinner_(spinner)
    {
        button->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)
            place();
        // The event is only observed; returning true would keep the button from handling its own
        // resize.
        return false;
    }

private:
    void place()
    {
        if (!button_ || !spinner_)
            return;
        const QSize size = spinner_->size();
        const int y = (button_->height() - size.height()) / 2;
        // A 200-wide button with a 20-wide spinner gives x = 20 left to right and 200 - 20 - 20 =
        // 160 right to left.
        const int x = button_->layoutDirection() == Qt::RightToLeft ? button_->width() - 20 - size.width() : 20;
        spinner_->move(x, y);
    }

    QPointer<QAbstractButton> button_;
    QPointer<QWidget> spinner_;
};

// Searches direct children only, so a blur nested deeper in the button is not found. Null when
// there is none.
ViewHelpers::VisualEffectView* blurOf(QAbstractButton* button)
{
    return button->findChild<ViewHelpers::VisualEffectView*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// The spacing is stored in the button's font, not in the text, so it also applies to titles set
// later.
void setKern(QAbstractButton* button, const QString& text, double kern)
{
    QFont font = button->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, kern);
    button->setFont(font);
    button->setText(text);
}

void showBusySpinner(QAbstractButton* button)
{
    button->setEnabled(false);
    ViewHelpers::setAlpha(button, 0.7);
    // Raised before the early return below, so a repeated call on a busy button also cancels a
    // pending enableAfterDelay.
    button->setProperty(kBusyGeneration, button->property(kBusyGeneration).toInt() + 1);
    if (ViewHelpers::viewWithTag(button, busySpinnerTag))
        return;
    auto* spinner = new feedback_detail::ActivityIndicatorView(feedback_detail::ActivityIndicatorView::Style::medium,
                                                               button);
    ViewHelpers::setViewTag(spinner, busySpinnerTag);
    new SpinnerPlacement(button, spinner);
    spinner->startAnimating();
    spinner->raise();
}

// Busy means that the tagged spinner is present. Enabling the button does not end it; removing the
// spinner does.
bool isBusy(QAbstractButton* button) { return ViewHelpers::viewWithTag(button, busySpinnerTag) != nullptr; }

void enableAfterDelay(QAbstractButton* button)
{
    button->setEnabled(false);
    // The count is captured now and compared when the delay ends. If it is 2 here and
    // showBusySpinner raises it to 3, the callback sees the difference and leaves the button
    // disabled.
    const int generation = button->property(kBusyGeneration).toInt();
    QPointer<QAbstractButton> guard(button);
    platform::Dispatch::mainAfter(tapGuardSeconds, [guard, generation] {
        // A button made busy meanwhile stays disabled until its screen ends that.
        if (!guard || guard->property(kBusyGeneration).toInt() != generation)
            return;
        guard->setEnabled(true);
    });
}

void addBlurBackground(QAbstractButton* button, feedback_detail::BlurStyle style, double radius)
{
    button->setAutoFillBackground(false);
    auto* blur = new ViewHelpers::VisualEffectView(style, button);
    blur->setGeometry(button->rect());
    blur->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (radius > 0)
        blur->setCornerRadius(radius);
    // Puts the blur beneath the button's other children, such as a busy spinner.
    blur->lower();
    // A child added to a parent that is already visible stays hidden until it is shown.
    blur->show();
}

void resizeBlur(QAbstractButton* button)
{
    // Without a blur this does nothing, so it can be called for a plain button too.
    if (auto* blur = blurOf(button))
        blur->setGeometry(button->rect());
}

double borderWidth(QAbstractButton* button) { return ViewHelpers::layer(button)->borderWidth(); }

void setBorderWidth(QAbstractButton* button, double width) { ViewHelpers::layer(button)->setBorderWidth(width); }

double cornerRadius(QAbstractButton* button) { return ViewHelpers::layer(button)->cornerRadius(); }

void setCornerRadius(QAbstractButton* button, double radius) { ViewHelpers::layer(button)->setCornerRadius(radius); }

std::optional<QColor> borderColor(QAbstractButton* button) { return ViewHelpers::layer(button)->borderColor(); }

void setBorderColor(QAbstractButton* button, const std::optional<QColor>& colour)
{
    if (colour)
        ViewHelpers::layer(button)->setBorderColor(colour);
}

} // namespace ButtonHelpers
