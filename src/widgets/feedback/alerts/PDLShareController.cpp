// The share dialog of the save and export menu.
#include "widgets/feedback/alerts/PDLShareController.h"

#include "widgets/feedback/alerts/PDLShareAction.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {
// Sets up the share dialog and its ways of closing. Escape and a tap on the backdrop both end in
// dismiss(true), while a row's tap arrives at dismissAlertController and ends in dismiss(false).
AlertControllerBase::Look shareLook()
{
    AlertControllerBase::Look look;
    look.cornerRadius = 20;
    look.darkCardClipping = true;
    look.textFieldFontSize = 15;
    return look;
}
} // namespace

PDLShareController::PDLShareController(const QString& title, const QString& description, const QImage& image,
                                       PDLShareControllerStyle)
    : AlertControllerBase(title, description, image, 400, shareLook())
{
    dismissWithBackgroudTouch = true;
}

void PDLShareController::addAction(PDLShareAction* action)
{
    // Tested before the append, which would make the stack non-empty. A text field added earlier
    // counts as well, and the first row then keeps its line.
    if (arrangedSubviews().isEmpty()) {
        action->setSeparatorColor(Qt::transparent);
    }
    addActionToStack(action);
}

QKeySequence PDLShareController::escapeKeyCommand() { return QKeySequence(Qt::Key_Escape); }

void PDLShareController::onEscape() { dismiss(true); }

void PDLShareController::dismissAlertControllerFromBackgroundTap()
{
    // The flag is public and read at each tap, so clearing it later switches this way of closing
    // off.
    if (dismissWithBackgroudTouch)
        dismiss(true);
}

void PDLShareController::dismissAlertController(AlertActionBase*) { dismiss(false); }

void PDLShareController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        onEscape();
        return;
    }
    AlertControllerBase::keyPressEvent(event);
}
