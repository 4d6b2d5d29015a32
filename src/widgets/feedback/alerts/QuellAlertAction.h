// A button of QuellAlertController: "Avenir-Light" 15-point title in white at
// alpha 0.7, an optional picture at its left, a thin line along its top edge.
#pragma once

#include "widgets/feedback/alerts/AlertActionBase.h"

enum class QuellAlertActionStyle { normal = 0, cancel = 1 };

class QuellAlertAction : public AlertActionBase {
    Q_OBJECT
public:
    // The bare button: no title, no closure, style `cancel`.
    QuellAlertAction();
    QuellAlertAction(const QString& title, QuellAlertActionStyle style, std::function<void()> action = {});
    QuellAlertAction(const QString& title, QuellAlertActionStyle style, const QImage& image,
                     std::function<void()> action = {});

    QuellAlertActionStyle actionStyle = QuellAlertActionStyle::cancel;

    void addSeparator();
};
