// The app's modal alert: a dark card with rounded corners (radius 20) over a
// full-screen backdrop, with an optional header picture, a title, a
// description and a stack of PDLAlertAction buttons and text fields. A
// button's closure runs first, then the alert dismisses itself. Escape
// presses its cancel button and Return its one default button.
#pragma once

#include "widgets/feedback/alerts/AlertControllerBase.h"

class PDLAlertAction;

// Sets only the card's width: 400 points for `standard`, 500 for the others.
enum class PDLAlertControllerStyle { standard = 0, wide = 1, wideAlternate = 2 };

class PDLAlertController : public AlertControllerBase {
    Q_OBJECT
public:
    PDLAlertController(const QString& title, const QString& description, const QImage& image = {},
                       PDLAlertControllerStyle style = PDLAlertControllerStyle::standard);

    // Appends a button; up to two share one row while there is no text field.
    void addAction(PDLAlertAction* action);

    // The button Escape presses: the cancel button, or the only button.
    PDLAlertAction* escapeAction() const;
    // The button Return presses: the one button that is not a cancel (OK,
    // Delete beside Cancel), or the only button; none with several to choose from.
    PDLAlertAction* returnAction() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
