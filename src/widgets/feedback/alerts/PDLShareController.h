// The dialog of the editor's save and export menu: the alert card with
// full-width PDLShareAction rows, always 400 points wide. A tap on the
// backdrop dismisses it from the start, Escape dismisses it with the
// cross-dissolve, and a row's tap runs its closure and closes it at once.
#pragma once

#include "widgets/feedback/alerts/AlertControllerBase.h"

class PDLShareAction;

// Accepted and ignored by the initializer.
enum class PDLShareControllerStyle { standard = 0, alternate = 1 };

class PDLShareController : public AlertControllerBase {
    Q_OBJECT
public:
    PDLShareController(const QString& title, const QString& description, const QImage& image = {},
                       PDLShareControllerStyle style = PDLShareControllerStyle::standard);

    // The first row shows no line at the top of the card.
    void addAction(PDLShareAction* action);

    // The dialog's one key command: Escape without modifiers.
    static QKeySequence escapeKeyCommand();
    void onEscape();

    void dismissAlertControllerFromBackgroundTap() override;

protected:
    void dismissAlertController(AlertActionBase* sender) override;
    void keyPressEvent(QKeyEvent* event) override;
};
