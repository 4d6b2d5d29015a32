// A group of settings-table rows under an optional header title and over an
// optional footer text.
#pragma once

#include "widgets/controls/settings-table/Row.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Section {
public:
    Section(std::optional<QString> title, QList<std::shared_ptr<Row>> rows, std::optional<QString> footer = {});
    virtual ~Section() = default;
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    const std::optional<QString>& title() const { return title_; }
    virtual QList<std::shared_ptr<Row>> rows() const { return rows_; }
    virtual void setRows(QList<std::shared_ptr<Row>> rows) { rows_ = std::move(rows); }
    virtual std::optional<QString> footer() const { return footer_; }
    virtual void setFooter(std::optional<QString> footer) { footer_ = std::move(footer); }

protected:
    // For sections that keep their rows elsewhere.
    Section(std::optional<QString> title, std::optional<QString> footer);

private:
    std::optional<QString> title_;
    QList<std::shared_ptr<Row>> rows_;
    std::optional<QString> footer_;
};
