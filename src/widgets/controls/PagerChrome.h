// The parts both picture pagers draw alike: borderless symbol buttons, the
// row of page arrows and the prompt box.
#pragma once

#include <QColor>
#include <QString>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace pager_chrome {

// A flat button showing `symbol` `size` points wide in `colour`.
QToolButton* symbolButton(const QString& symbol, int size, const QColor& colour, QWidget* parent);

// The previous and next arrows ("pagerLeft", "pagerRight"), centred in a row.
QHBoxLayout* arrowRow(QWidget* parent, QToolButton*& left, QToolButton*& right);

// The prompt box ("pagerPrompt"): plain white text on a dark rounded panel,
// padded by `padding`, in a row inset by the same.
QLabel* promptBox(QWidget* parent, double fontSize, int padding, QHBoxLayout*& row);

} // namespace pager_chrome
