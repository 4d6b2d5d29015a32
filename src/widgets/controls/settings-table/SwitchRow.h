// A row with an on/off switch: never selectable, no accessory of its own
// (the switch cell shows the switch); flipping it queues its action.
#pragma once

#include "widgets/controls/settings-table/BasicRow.h"
#include "widgets/controls/settings-table/SwitchCell.h"

#include <type_traits>

// Keeps the switch's value for its row, while the cell type given as `Cell` shows it. A flip
// reaches `setSwitchValue` through the table screen, which finds the row by the cell's position.
template <class Cell = SwitchCell>
class SwitchRow : public BasicRow<SwitchRowCompatible, Cell> {
    static_assert(std::is_base_of_v<SwitchCell, Cell>, "a switch row is shown by a switch cell");
    using Base = BasicRow<SwitchRowCompatible, Cell>;

public:
    explicit SwitchRow(QString text, std::optional<DetailText> detailText = {}, bool switchValue = false,
                       std::optional<Icon> icon = {}, RowCustomization customize = {}, RowAction action = {})
        : Base(std::move(text), std::move(detailText), std::move(icon), std::move(customize), std::move(action)),
          switchValue_(switchValue), reuseIdentifier_(reuseIdentifierOf<Cell>())
    {
    }

    bool switchValue() const override { return switchValue_; }
    void setSwitchValue(bool value) override
    {
        // Writing the value already held queues nothing, so the action follows real changes only.
        if (value == switchValue_)
            return;
        // Stored before queuing, so the action reads the new value. Each change queues its own
        // call: going from false to true and back before the queue runs gives two calls, and both
        // read false.
        switchValue_ = value;
        // The base class depends on the template parameter, so the inherited method is found only
        // through `this`.
        this->scheduleAction();
    }

    QString cellReuseIdentifier() const override { return reuseIdentifier_; }
    TableViewCell::CellStyle cellStyle() const override { return TableViewCell::CellStyle::defaultStyle; }
    TableViewCell::AccessoryType accessoryType() const override { return TableViewCell::AccessoryType::none; }
    bool isSelectable() const override { return false; }

    bool equals(const Row& other) const override
    {
        // The cast requires the same `Cell`, so switch rows made for different cell classes are
        // unequal even with identical content.
        const auto* row = dynamic_cast<const SwitchRow*>(&other);
        return row && row->switchValue_ == switchValue_ && sameRowContent(*this, other);
    }
    friend bool operator==(const SwitchRow& a, const SwitchRow& b) { return a.equals(b); }

private:
    bool switchValue_;
    QString reuseIdentifier_;
};
