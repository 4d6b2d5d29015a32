// The frame the sidebar panels share: the panel colour behind a column
// without margins, a header with the panel's title and its "Reset All"
// button, and a list that scrolls up and down only.
#pragma once

#include <QString>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace sidebar_frame {

// Paints `panel` in the panel colour and gives it its column.
QVBoxLayout* column(QWidget* panel);

// The title at the left (Avenir-Light 20, half-white) and "Reset All" at
// the right, added to `column`; returns the button.
QPushButton* addHeader(QWidget* panel, QVBoxLayout* column, const QString& title);

// A frameless scroll area whose content takes its width.
QScrollArea* verticalScrollArea(QWidget* parent);

} // namespace sidebar_frame
