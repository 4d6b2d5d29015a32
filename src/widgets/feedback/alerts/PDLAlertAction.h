// A button of PDLAlertController: white "Avenir-Light" 16-point title, an
// optional picture at its left, a thin light-grey line along its top edge.
#pragma once

#include "widgets/feedback/alerts/AlertActionBase.h"

enum class PDLAlertActionStyle { normal = 0, destructive = 1, cancel = 2 };

class PDLAlertAction : public AlertActionBase {
    Q_OBJECT
public:
    // The bare button: no title, no closure, style `cancel`.
    PDLAlertAction();
    PDLAlertAction(const QString& title, PDLAlertActionStyle style, std::function<void()> action = {});
    PDLAlertAction(const QString& title, PDLAlertActionStyle style, const QImage& image,
                   std::function<void()> action = {});

    PDLAlertActionStyle actionStyle = PDLAlertActionStyle::cancel;

    void addSeparator();
};
