// What every settings-table row says (its text, detail text and action) and
// how it is shown (the cell class that shows it, that cell's reuse
// identifier and style, icon, accessory, whether it can be selected, and a
// last-word customisation of the cell), plus the four kinds of row the
// table screen tells apart.
//
// Rows are reference objects held by `std::shared_ptr`: a radio section
// knows its options by identity. Value changes (a switch flipped, an option
// checked) never run the row's action inside the setter; it is queued on the
// main queue and runs after the current event, with the row's action at
// that time, and not at all once the row is gone.
#pragma once

#include "widgets/controls/Icon.h"
#include "widgets/controls/settings-table/DetailText.h"
#include "widgets/controls/settings-table/TableViewCell.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Row;

using RowAction = std::function<void(Row&)>;
using RowCustomization = std::function<void(TableViewCell&, Row&)>;

class Row {
public:
    Row() = default;
    virtual ~Row() = default;
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    virtual QString text() const = 0;
    virtual std::optional<DetailText> detailText() const = 0;
    virtual RowAction action() const = 0;

    // A new cell of the row's cell class.
    virtual TableViewCell* makeCell(TableViewCell::CellStyle style, const QString& reuseIdentifier) const = 0;
    virtual QString cellReuseIdentifier() const = 0;
    virtual TableViewCell::CellStyle cellStyle() const = 0;
    virtual std::optional<Icon> icon() const = 0;
    virtual void setIcon(std::optional<Icon> icon) = 0;
    virtual TableViewCell::AccessoryType accessoryType() const = 0;
    virtual bool isSelectable() const = 0;
    virtual RowCustomization customize() const = 0;

    // Closures play no part: each kind of row compares its texts, flags and icon.
    virtual bool equals(const Row& other) const = 0;

protected:
    // Queues a call of the row's current action on the main queue.
    void scheduleAction();

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class NavigationRowCompatible : public Row {
public:
    virtual RowAction accessoryButtonAction() const = 0;
};

class SwitchRowCompatible : public Row {
public:
    virtual bool switchValue() const = 0;
    virtual void setSwitchValue(bool value) = 0;
};

class OptionRowCompatible : public Row {
public:
    virtual bool isSelected() const = 0;
    virtual void setSelected(bool selected) = 0;
};

class TapActionRowCompatible : public Row {};

// Equal texts, detail texts and icons (two absent icons are equal).
bool sameRowContent(const Row& a, const Row& b);
