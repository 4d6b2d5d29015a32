// The app's modal alert.
#include "widgets/feedback/alerts/PDLAlertController.h"

#include "widgets/feedback/alerts/PDLAlertAction.h"

#include <QKeyEvent>

namespace {
// Sets the alert's look and width and maps Escape and Return to its buttons. A key press scans the
// base's stack, picks a button by style and clicks it. No choice is stored, so buttons added later
// count at the next press.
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


namespace {
// Leaves out the text fields, which share the stack with the buttons, and keeps the order of
// adding.
QList<PDLAlertAction*> actionsOf(const QList<QWidget*>& arranged)
{
    QList<PDLAlertAction*> actions;
    for (QWidget* item : arranged)
        if (auto* action = qobject_cast<PDLAlertAction*>(item))
            actions.append(action);
    return actions;
}
} // namespace

// The first cancel button wins. Two normal buttons without a cancel give null, and Escape then
// presses nothing.
PDLAlertAction* PDLAlertController::escapeAction() const
{
    const QList<PDLAlertAction*> actions = actionsOf(arrangedSubviews());
    for (PDLAlertAction* action : actions)
        if (action->actionStyle == PDLAlertActionStyle::cancel)
            return action;
    return actions.size() == 1 ? actions.first() : nullptr;
}

// Cancel beside OK gives OK; Cancel, OK and Delete give null at the second candidate, so Return
// never guesses.
PDLAlertAction* PDLAlertController::returnAction() const
{
    const QList<PDLAlertAction*> actions = actionsOf(arrangedSubviews());
    if (actions.size() == 1)
        return actions.first();
    PDLAlertAction* chosen = nullptr;
    for (PDLAlertAction* action : actions) {
        if (action->actionStyle == PDLAlertActionStyle::cancel)
            continue;
        if (chosen)
            return nullptr;
        chosen = action;
    }
    return chosen;
}

void PDLAlertController::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool escape = key == Qt::Key_Escape;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; either key with Shift,
    // Ctrl or Alt goes to the base.
    if ((!escape && !enter) || event->modifiers() & ~Qt::KeypadModifier) {
        AlertControllerBase::keyPressEvent(event);
        return;
    }
    // The alert is modal: its keys never reach the screen beneath.
    event->accept();
    if (!isPresented())
        return;
    if (PDLAlertAction* action = escape ? escapeAction() : returnAction())
        action->click();
}
