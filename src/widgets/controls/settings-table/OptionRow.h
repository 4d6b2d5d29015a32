// A row that can be checked: it shows a check mark while selected, is always
// selectable, and queues its action each time its flag changes.
#pragma once

#include "widgets/controls/TapActionCell.h"
#include "widgets/controls/settings-table/BasicRow.h"

#include <type_traits>

// The selection flag drives the check mark and takes part in equality, while style and identifier
// stay constant for the row's lifetime. The constructor sets the flag directly, so an initially
// selected row queues no action.
template <class Cell = TapActionCell>
class OptionRow : public BasicRow<OptionRowCompatible, Cell> {
    static_assert(std::is_base_of_v<TapActionCell, Cell>, "an option row is shown by a tap-action cell");
    using Base = BasicRow<OptionRowCompatible, Cell>;

public:
    explicit OptionRow(QString text, std::optional<DetailText> detailText = {}, bool isSelected = false,
                       std::optional<Icon> icon = {}, RowCustomization customize = {}, RowAction action = {})
        : Base(std::move(text), std::move(detailText), std::move(icon), std::move(customize), std::move(action)),
          isSelected_(isSelected), reuseIdentifier_(reuseIdentifierOf<Cell>())
    {
    }

    bool isSelected() const override { return isSelected_; }
    void setSelected(bool selected) override
    {
        // Setting the current value again must not queue the action a second time.
        if (selected == isSelected_)
            return;
        // Stored before the action is queued, so the action finds the new value when it reads the
        // row.
        isSelected_ = selected;
        this->scheduleAction();
    }

    // Computed once in the constructor. It needs no detail suffix, because `cellStyle` is the
    // default whatever the detail text.
    QString cellReuseIdentifier() const override { return reuseIdentifier_; }
    TableViewCell::CellStyle cellStyle() const override { return TableViewCell::CellStyle::defaultStyle; }
    TableViewCell::AccessoryType accessoryType() const override
    {
        return isSelected_ ? TableViewCell::AccessoryType::checkmark : TableViewCell::AccessoryType::none;
    }
    bool isSelectable() const override { return true; }

    bool equals(const Row& other) const override
    {
        // A row of another kind or cell class gives null here and compares unequal; the flag is
        // checked before the shared content.
        const auto* option = dynamic_cast<const OptionRow*>(&other);
        return option && option->isSelected_ == isSelected_ && sameRowContent(*this, other);
    }
    friend bool operator==(const OptionRow& a, const OptionRow& b) { return a.equals(b); }

private:
    bool isSelected_;
    QString reuseIdentifier_;
};
