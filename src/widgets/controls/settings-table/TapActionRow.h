// A row that does one thing when tapped; without an action it cannot be
// selected. It never carries a detail text.
#pragma once

#include "widgets/controls/TapActionCell.h"
#include "widgets/controls/settings-table/BasicRow.h"

#include <type_traits>

// The cell class is a template parameter, so rows shown by different cell classes are distinct
// types, and a cell class not derived from `TapActionCell` is refused at compile time.
template <class Cell = TapActionCell>
class TapActionRow : public BasicRow<TapActionRowCompatible, Cell> {
    static_assert(std::is_base_of_v<TapActionCell, Cell>, "a tap-action row is shown by a tap-action cell");
    using Base = BasicRow<TapActionRowCompatible, Cell>;

public:
    // The base always receives nullopt as detail text. The reuse identifier comes from `Cell`
    // alone, not from the text or icon.
    explicit TapActionRow(QString text, std::optional<Icon> icon = {}, RowCustomization customize = {},
                          RowAction action = {})
        : Base(std::move(text), std::nullopt, std::move(icon), std::move(customize), std::move(action)),
          reuseIdentifier_(reuseIdentifierOf<Cell>())
    {
    }

    QString cellReuseIdentifier() const override { return reuseIdentifier_; }
    TableViewCell::CellStyle cellStyle() const override { return TableViewCell::CellStyle::defaultStyle; }
    TableViewCell::AccessoryType accessoryType() const override { return TableViewCell::AccessoryType::none; }
    // True once an action is held. `this->` is required because the base class depends on the
    // template parameter.
    bool isSelectable() const override { return bool(this->action()); }

    bool equals(const Row& other) const override
    {
        // The cast comes first, so a row of another kind or with another cell class is unequal
        // before any content is compared.
        return dynamic_cast<const TapActionRow*>(&other) && sameRowContent(*this, other);
    }
    friend bool operator==(const TapActionRow& a, const TapActionRow& b) { return a.equals(b); }

private:
    QString reuseIdentifier_;
};
