// Buttons of the second alert controller.
#include "widgets/feedback/alerts/QuellAlertAction.h"

#include "widgets/feedback/helpers/FeedbackStyle.h"

// Builds the second alert's buttons. The full constructors start from the bare one, which sets the
// image alpha, then apply title, style and colour and place the top line last.
QuellAlertAction::QuellAlertAction()
{
    imageAlpha_ = 0.4;
}

QuellAlertAction::QuellAlertAction(const QString& title, QuellAlertActionStyle style, std::function<void()> closure)
    : QuellAlertAction()
{
    action = std::move(closure);
    setText(title);
    setFont(feedback_detail::avenirLight(15));
    actionStyle = style;
    setTitleColor(feedback_detail::whiteLevel(1.0, 0.7));
    addSeparator();
}

QuellAlertAction::QuellAlertAction(const QString& title, QuellAlertActionStyle style, const QImage& image,
                                   std::function<void()> closure)
    : QuellAlertAction()
{
    action = std::move(closure);
    setText(title);
    setFont(feedback_detail::avenirLight(15));
    actionStyle = style;
    setTitleColor(feedback_detail::whiteLevel(1.0, 0.7));
    setImage(image);
    // In a button 80 points high, insets of 17 leave 80 - 34 = 46 points for the picture's height.
    imageInsets = QMargins(17, 17, 17, 17);
    addSeparator();
}

void QuellAlertAction::addSeparator() { placeSeparator(feedback_detail::lightGray(0.2), 1); }
