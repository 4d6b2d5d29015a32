/*
 * Fills a cell with its row's texts, accessory and icon images, writing blanks for what the row
 * lacks so that a reused cell does not show its previous row's values.
 */
#include "widgets/controls/settings-table/SettingsCellSetup.h"

#include "common/SharedConstants.h"
#include "widgets/controls/settings-table/Row.h"

const QColor& settingsAccentColor()
{
    return indigoColor();
}

void configureSettingsCellAccessory(TableViewCell& cell, const Row& row)
{
    cell.textLabel()->setText(row.text());
    // The detail label can be absent, so it is checked before use.
    if (QLabel* detail = cell.detailTextLabel()) {
        const auto text = row.detailText();
        detail->setText(text ? text->text() : QString());
    }
    cell.setAccessoryView(nullptr);
    cell.setAccessoryType(row.accessoryType());
    const auto icon = row.icon();
    cell.imageView()->setImage(icon ? icon->image().value_or(QImage()) : QImage());
    cell.imageView()->setHighlightedImage(icon ? icon->highlightedImage().value_or(QImage()) : QImage());
}
