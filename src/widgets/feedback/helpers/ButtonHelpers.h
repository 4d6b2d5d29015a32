// What every button of the program can do: kerned titles, a busy state with a
// spinner (tag 999), a half-second tap guard, layer border and corner
// properties and a blur background. A button's spinner and blur let the mouse
// through, so a touch on them reaches the button itself.
#pragma once

#include "widgets/feedback/helpers/VisualEffectView.h"

#include <QColor>
#include <QString>

#include <optional>

class QAbstractButton;

namespace ButtonHelpers {

constexpr int busySpinnerTag = 999;
constexpr double tapGuardSeconds = 0.5;

// The title with `kern` points between letters over its whole length.
void setKern(QAbstractButton* button, const QString& text, double kern);
// Disabled, alpha 0.7, and one medium spinner 20 points from the leading
// edge, centred vertically. The screen ends the busy state itself.
void showBusySpinner(QAbstractButton* button);
bool isBusy(QAbstractButton* button);
// Disabled now and enabled again 0.5 s later, unless the button has been made
// busy in between.
void enableAfterDelay(QAbstractButton* button);
void addBlurBackground(QAbstractButton* button, feedback_detail::BlurStyle style, double cornerRadius);
void resizeBlur(QAbstractButton* button);

double borderWidth(QAbstractButton* button);
void setBorderWidth(QAbstractButton* button, double width);
double cornerRadius(QAbstractButton* button);
void setCornerRadius(QAbstractButton* button, double radius);
std::optional<QColor> borderColor(QAbstractButton* button);
// Setting nothing leaves the border colour as it is.
void setBorderColor(QAbstractButton* button, const std::optional<QColor>& colour);

} // namespace ButtonHelpers
