// A table row that runs an action when clicked: one text label, white, on as
// many lines as the text needs. It always takes the default cell style (a
// text label only), whatever style the caller asks for.
#pragma once

#include "widgets/controls/settings-table/TableViewCell.h"

class TapActionCell : public TableViewCell {
    Q_OBJECT
public:
    TapActionCell(CellStyle style, const QString& reuseIdentifier, QWidget* parent = nullptr);
};
