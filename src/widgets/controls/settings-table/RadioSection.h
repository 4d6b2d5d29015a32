// A section of option rows of which at most one is checked; while
// `alwaysSelectsOneOption` holds (the default), the checked option cannot be
// unchecked by tapping it. Options are known by identity.
#pragma once

#include "widgets/controls/settings-table/Section.h"

#include <QSet>

class RadioSection : public Section {
public:
    RadioSection(std::optional<QString> title, QList<std::shared_ptr<OptionRowCompatible>> options,
                 std::optional<QString> footer = {});
    // A radio section holds option rows only; made from plain rows it would
    // hold rows it cannot check.
    RadioSection(std::optional<QString> title, QList<std::shared_ptr<Row>> rows,
                 std::optional<QString> footer) = delete;

    // The options, as rows.
    QList<std::shared_ptr<Row>> rows() const override;
    // Replaces the options when every new row is an option row; otherwise
    // keeps them.
    void setRows(QList<std::shared_ptr<Row>> rows) override;

    bool alwaysSelectsOneOption() const { return alwaysSelectsOneOption_; }
    // Turning it on with nothing checked checks the first option.
    void setAlwaysSelectsOneOption(bool always);

    const QList<std::shared_ptr<OptionRowCompatible>>& options() const { return options_; }

    std::optional<int> firstSelectedIndex() const;
    std::shared_ptr<OptionRowCompatible> firstSelectedOption() const;

    // Toggles `option` and answers the indices of the options whose flag
    // changed (the rows to reload). Other options are unchecked before the
    // tapped one flips, so their actions run first.
    QSet<int> toggleOption(OptionRowCompatible& option);

private:
    QList<std::shared_ptr<OptionRowCompatible>> options_;
    bool alwaysSelectsOneOption_ = true;
};
