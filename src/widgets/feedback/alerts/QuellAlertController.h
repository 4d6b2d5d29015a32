// The second modal alert, of the screens that show a picture in the header:
// the design of PDLAlertController with a smaller corner radius (10), a shadow
// under the card from the first frame, a black backdrop at alpha 0.8 and
// dimmer 15-point button titles.
#pragma once

#include "widgets/feedback/alerts/AlertControllerBase.h"

class QuellAlertAction;

// Sets only the card's width: 400 points for `standard`, 500 for `wide`.
enum class QuellAlertControllerStyle { standard = 0, wide = 1 };

class QuellAlertController : public AlertControllerBase {
    Q_OBJECT
public:
    QuellAlertController(const QString& title, const QString& description, const QImage& image = {},
                         QuellAlertControllerStyle style = QuellAlertControllerStyle::standard);

    void addAction(QuellAlertAction* action);
};
