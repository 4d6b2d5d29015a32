/*
 * Holds the section constructors and the single-choice logic of radio sections. A radio section
 * keeps its options in a typed list of its own and leaves the base class's row list empty, so
 * `rows` and `setRows` convert between the two types. `toggleOption` changes the flags and reports
 * the affected indices, from which the table screen decides what to reload.
 */
#include "widgets/controls/settings-table/Section.h"

#include "widgets/controls/settings-table/RadioSection.h"

Section::Section(std::optional<QString> title, QList<std::shared_ptr<Row>> rows, std::optional<QString> footer)
    : title_(std::move(title)), rows_(std::move(rows)), footer_(std::move(footer))
{
}

Section::Section(std::optional<QString> title, std::optional<QString> footer)
    : title_(std::move(title)), footer_(std::move(footer))
{
}

RadioSection::RadioSection(std::optional<QString> title, QList<std::shared_ptr<OptionRowCompatible>> options,
                           std::optional<QString> footer)
    : Section(std::move(title), std::move(footer)), options_(std::move(options))
{
}

QList<std::shared_ptr<Row>> RadioSection::rows() const
{
    QList<std::shared_ptr<Row>> rows;
    rows.reserve(options_.size());
    for (const auto& option : options_)
        rows.append(option);
    return rows;
}

// Builds the new list aside and swaps it in at the end, so one null or non-option row leaves the
// old options untouched. An empty list passes and clears the options.
void RadioSection::setRows(QList<std::shared_ptr<Row>> rows)
{
    QList<std::shared_ptr<OptionRowCompatible>> options;
    options.reserve(rows.size());
    for (const auto& row : rows) {
        auto option = std::dynamic_pointer_cast<OptionRowCompatible>(row);
        if (!option)
            return;
        options.append(std::move(option));
    }
    options_ = std::move(options);
}

void RadioSection::setAlwaysSelectsOneOption(bool always)
{
    alwaysSelectsOneOption_ = always;
    // An option that is already checked is kept, and an empty section has nothing to check.
    if (always && !firstSelectedIndex() && !options_.isEmpty())
        options_.first()->setSelected(true);
}

std::optional<int> RadioSection::firstSelectedIndex() const
{
    for (int i = 0; i < options_.size(); ++i)
        if (options_[i]->isSelected())
            return i;
    return std::nullopt;
}

std::shared_ptr<OptionRowCompatible> RadioSection::firstSelectedOption() const
{
    const auto index = firstSelectedIndex();
    return index ? options_[*index] : nullptr;
}

QSet<int> RadioSection::toggleOption(OptionRowCompatible& option)
{
    QSet<int> changed;
    if (option.isSelected()) {
        // The empty set tells the caller that the tap had no effect.
        if (alwaysSelectsOneOption_)
            return changed;
        for (int i = 0; i < options_.size(); ++i)
            if (options_[i].get() == &option) {
                changed.insert(i);
                break;
            }
        option.setSelected(false);
        return changed;
    }
    // With options 0 to 2 and option 0 checked, tapping option 2 unchecks 0 in the loop and checks
    // 2 after it, giving {0, 2}. Options that were already unchecked are not touched or reported.
    for (int i = 0; i < options_.size(); ++i) {
        if (options_[i].get() == &option) {
            changed.insert(i);
        } else if (options_[i]->isSelected()) {
            changed.insert(i);
            options_[i]->setSelected(false);
        }
    }
    option.setSelected(true);
    return changed;
}
