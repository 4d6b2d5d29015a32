// The app's modal alert.
#include "widgets/feedback/alerts/PDLAlertController.h"

#include "widgets/feedback/alerts/PDLAlertAction.h"

namespace {
AlertControllerBase::Look pdlLook()
{
    AlertControllerBase::Look look;
    look.cornerRadius = 20;
    look.darkCardClipping = true;
    look.textFieldFontSize = 16;
    return look;
}
} // namespace

PDLAlertController::PDLAlertController(const QString& title, const QString& description, const QImage& image,
                                       PDLAlertControllerStyle style)
    : AlertControllerBase(title, description, image, style == PDLAlertControllerStyle::standard ? 400 : 500,
                          pdlLook())
{
}

void PDLAlertController::addAction(PDLAlertAction* action) { addActionToStack(action); }

