// A row that leads somewhere: its accessory follows from which of its two
// actions it has (detail-disclosure button for both, disclosure indicator
// for the action alone, detail button for the accessory action alone).
#pragma once

#include "widgets/controls/settings-table/BasicRow.h"

#include <type_traits>

// Accessory type, selectability, style and identifier are worked out from the stored actions and
// detail text on each call, so a later `setAction` shows in the next answer without any refresh.
template <class Cell = TableViewCell>
class NavigationRow : public BasicRow<NavigationRowCompatible, Cell> {
    static_assert(std::is_base_of_v<TableViewCell, Cell>, "a navigation row is shown by a table cell");
    using Base = BasicRow<NavigationRowCompatible, Cell>;

public:
    explicit NavigationRow(QString text, std::optional<DetailText> detailText = {}, std::optional<Icon> icon = {},
                           RowCustomization customize = {}, RowAction action = {},
                           RowAction accessoryButtonAction = {})
        : Base(std::move(text), std::move(detailText), std::move(icon), std::move(customize), std::move(action)),
          accessoryButtonAction_(std::move(accessoryButtonAction))
    {
    }

    RowAction accessoryButtonAction() const override { return accessoryButtonAction_; }

    // A cell's style is passed in when it is made, so the suffix keeps cells of different styles
    // under separate identifiers. An absent detail text adds nothing, while `DetailText::none()`
    // adds ".default", although both use the default style.
    QString cellReuseIdentifier() const override
    {
        // `this->` is required because the base class depends on the template parameter.
        const auto detail = this->detailText();
        return reuseIdentifierOf<Cell>() + (detail ? detail->reuseIdentifierSuffix() : QString());
    }
    TableViewCell::CellStyle cellStyle() const override
    {
        const auto detail = this->detailText();
        return detail ? detail->cellStyle() : TableViewCell::CellStyle::defaultStyle;
    }
    TableViewCell::AccessoryType accessoryType() const override
    {
        const bool act = bool(this->action());
        const bool accessory = bool(accessoryButtonAction_);
        // Having both actions must be tested first, since either single test below would also
        // match it.
        if (act && accessory)
            return TableViewCell::AccessoryType::detailDisclosureButton;
        if (act)
            return TableViewCell::AccessoryType::disclosureIndicator;
        if (accessory)
            return TableViewCell::AccessoryType::detailButton;
        return TableViewCell::AccessoryType::none;
    }
    // An accessory action alone does not make the row selectable.
    bool isSelectable() const override { return bool(this->action()); }

    // The cast matches only this instantiation or a class derived from it, so a row made for
    // another cell class is unequal whatever its content.
    bool equals(const Row& other) const override
    {
        return dynamic_cast<const NavigationRow*>(&other) && sameRowContent(*this, other);
    }
    friend bool operator==(const NavigationRow& a, const NavigationRow& b) { return a.equals(b); }

private:
    RowAction accessoryButtonAction_;
};
