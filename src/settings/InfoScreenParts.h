// The look the info, help, tutorial and demo-video screens share: a dark
// page, a round close button in the top-right corner and text buttons.
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace InfoScreenParts {

// Paints `screen` with the dark page colour and light text.
void paintDark(QWidget* screen);
// A 40 × 40 close button showing a cross, named "closeButton".
QPushButton* makeCloseButton(QWidget* parent);
// A text button; the primary one is filled, the others outlined.
QPushButton* makeTextButton(const QString& title, const QString& objectName, bool primary, QWidget* parent);
// A centred label in the screens' heading or body type.
QLabel* makeHeading(const QString& text, double pointSize, QWidget* parent);
QLabel* makeBody(const QString& text, QWidget* parent);

// Dismisses `screen` when it is presented; closes it when it is a window of
// its own. A screen embedded elsewhere is left alone.
void dismissScreen(QWidget* screen, bool animated);

} // namespace InfoScreenParts
