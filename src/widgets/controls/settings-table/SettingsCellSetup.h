// The default set-up of a settings-table cell from its row, the accent
// colour of the settings table, and `Configurable`, the cell that
// configures itself further from its row.
#pragma once

#include <QColor>

class Row;
class TableViewCell;

// The app's indigo, made once: the tint of the settings table (its check
// marks) and the on-colour of switch cells.
const QColor& settingsAccentColor();

// Title, detail text, accessory (view cleared, then the row's type) and the
// image and highlighted image of the row's icon. The table calls it first
// for every cell it hands out.
void configureSettingsCellAccessory(TableViewCell& cell, const Row& row);

class Configurable {
public:
    virtual ~Configurable() = default;
    virtual void configureWithRow(const Row& row) = 0;
};
