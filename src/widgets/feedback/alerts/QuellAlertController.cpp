// The second modal alert.
#include "widgets/feedback/alerts/QuellAlertController.h"

#include "widgets/feedback/alerts/QuellAlertAction.h"

namespace {
// Gives the second alert its look and width, and adds the card's shadow as soon as the base is
// constructed.
AlertControllerBase::Look quellLook()
{
    AlertControllerBase::Look look;
    look.cornerRadius = 10;
    look.darkCardClipping = false;
    // QColor takes whole numbers up to 255, so alpha 0.8 becomes 204.
    look.backdropColour = QColor(0, 0, 0, qRound(0.8 * 255));
    look.textFieldFontSize = 15;
    return look;
}
} // namespace

QuellAlertController::QuellAlertController(const QString& title, const QString& description, const QImage& image,
                                           QuellAlertControllerStyle style)
    : AlertControllerBase(title, description, image, style == QuellAlertControllerStyle::standard ? 400 : 500,
                          quellLook())
{
    // Runs in the body, after the base constructor is done.
    setShadowAlertView();
}

void QuellAlertController::addAction(QuellAlertAction* action) { addActionToStack(action); }
