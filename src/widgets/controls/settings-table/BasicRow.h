// The fields every kind of row stores (text, detail text, action, icon and
// customisation) and the cell class it is made for; the row kinds derive
// from it and add their own flags and derived values.
#pragma once

#include "widgets/controls/settings-table/CellIdentifier.h"
#include "widgets/controls/settings-table/Row.h"

template <class Interface, class Cell>
class BasicRow : public Interface {
public:
    using CellType = Cell;

    QString text() const override { return text_; }
    std::optional<DetailText> detailText() const override { return detailText_; }
    RowAction action() const override { return action_; }
    void setAction(RowAction action) { action_ = std::move(action); }

    TableViewCell* makeCell(TableViewCell::CellStyle style, const QString& reuseIdentifier) const override
    {
        return new Cell(style, reuseIdentifier);
    }
    std::optional<Icon> icon() const override { return icon_; }
    void setIcon(std::optional<Icon> icon) override { icon_ = std::move(icon); }
    RowCustomization customize() const override { return customize_; }

protected:
    BasicRow(QString text, std::optional<DetailText> detailText, std::optional<Icon> icon,
             RowCustomization customize, RowAction action)
        : text_(std::move(text)), detailText_(std::move(detailText)), action_(std::move(action)),
          icon_(std::move(icon)), customize_(std::move(customize))
    {
    }

private:
    QString text_;
    std::optional<DetailText> detailText_;
    RowAction action_;
    std::optional<Icon> icon_;
    RowCustomization customize_;
};
