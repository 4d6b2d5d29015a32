// The list of rows in the home action sheet's panel. It adds nothing to a
// plain list; its rows are `TapActionCell`s placed by the sheet's factory.
#pragma once

#include <QListWidget>

class HomeActionSheetTableView : public QListWidget {
public:
    using QListWidget::QListWidget;
};
