// Buttons of the alert controller.
#include "widgets/feedback/alerts/PDLAlertAction.h"

#include "widgets/feedback/helpers/FeedbackStyle.h"

// Builds the alert's buttons, with or without a picture. Both full constructors delegate to the
// bare one for the image alpha, set their own closure, title and style, and place the top line
// last.
PDLAlertAction::PDLAlertAction()
{
    imageAlpha_ = 0.4;
}

PDLAlertAction::PDLAlertAction(const QString& title, PDLAlertActionStyle style, std::function<void()> closure)
    : PDLAlertAction()
{
    // The parameter is called `closure` here so that `action` still names the inherited member it
    // is moved into.
    action = std::move(closure);
    setText(title);
    setFont(feedback_detail::avenirLight(16));
    actionStyle = style;
    setTitleColor(Qt::white);
    addSeparator();
}

PDLAlertAction::PDLAlertAction(const QString& title, PDLAlertActionStyle style, const QImage& image,
                               std::function<void()> closure)
    : PDLAlertAction()
{
    action = std::move(closure);
    setText(title);
    setFont(feedback_detail::avenirLight(16));
    actionStyle = style;
    setTitleColor(Qt::white);
    setImage(image);
    alignContentLeft = false;
    imageInsets = QMargins(17, 17, 17, 17);
    addSeparator();
}

void PDLAlertAction::addSeparator() { placeSeparator(feedback_detail::lightGray(0.2), 1); }
