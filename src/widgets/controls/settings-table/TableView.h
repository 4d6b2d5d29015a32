// A table of widgets in a scroll area: sections with a header title, rows
// shown by cells, and a footer text. The data source makes the cells;
// cells it no longer shows after a reload are kept by reuse identifier and
// handed out again by `dequeueReusableCell`, so a reload rebuilds nothing a
// row can reuse. One row at most is selected; a press highlights a row only
// when the data source allows it, and a click on a highlighted row selects
// it and tells the data source.
#pragma once

#include "widgets/controls/settings-table/TableViewCell.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QString>

#include <optional>

class QLabel;
class QVBoxLayout;
class TableView;

struct TableIndexPath {
    int section = 0;
    int row = 0;
    friend bool operator==(const TableIndexPath&, const TableIndexPath&) = default;
};

// What a table asks of its owner: its content, and what to do with taps.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView& table) = 0;
    virtual int numberOfRows(TableView& table, int section) = 0;
    virtual TableViewCell* cellForRow(TableView& table, TableIndexPath indexPath) = 0;
    virtual std::optional<QString> titleForHeader(TableView&, int) { return std::nullopt; }
    virtual std::optional<QString> titleForFooter(TableView&, int) { return std::nullopt; }
    // Height of a section's header band; negative: just tall enough for its title.
    virtual double heightForHeader(TableView&, int) { return -1; }
    virtual void willDisplayFooterView(TableView&, QLabel*, int) {}
    virtual bool shouldHighlightRow(TableView&, TableIndexPath) { return true; }
    virtual void didSelectRow(TableView&, TableIndexPath) {}
    virtual void accessoryButtonTapped(TableView&, TableIndexPath) {}
};

class TableView : public QScrollArea {
    Q_OBJECT
public:
    enum class Style { plain, grouped };
    enum class RowAnimation { none, automatic };

    explicit TableView(Style style = Style::plain, QWidget* parent = nullptr);
    ~TableView() override;

    Style style() const { return style_; }

    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }

    // Rebuilds every section from the data source.
    void reloadData();
    // Asks the data source again for the cells of these rows only.
    void reloadRows(const QList<TableIndexPath>& indexPaths, RowAnimation animation = RowAnimation::automatic);

    // A kept cell of that identifier, or nullptr.
    TableViewCell* dequeueReusableCell(const QString& reuseIdentifier);

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRows(int section) const;
    TableViewCell* cellForRow(TableIndexPath indexPath) const;
    std::optional<TableIndexPath> indexPathForCell(const TableViewCell* cell) const;
    QWidget* headerView(int section) const;
    QLabel* headerLabel(int section) const;
    QLabel* footerLabel(int section) const;

    std::optional<TableIndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRow(TableIndexPath indexPath);
    void deselectRow(TableIndexPath indexPath, bool animated);

    QColor tintColor() const { return tintColor_; }
    void setTintColor(const QColor& color);
    void setBackgroundColor(const QColor& color);

    // Kept for the row-height policy; rows size to their content and are at
    // least `minimumRowHeight` high.
    double estimatedRowHeight = 44;
    static constexpr int minimumRowHeight = 44;

signals:
    void dataReloaded();
    void rowsReloaded(const QList<TableIndexPath>& indexPaths);

private:
    struct SectionViews {
        QWidget* header = nullptr;
        QLabel* headerLabel = nullptr;
        QList<TableViewCell*> cells;
        QLabel* footer = nullptr;
    };

    TableViewCell* takeCell(TableIndexPath indexPath);
    void relayout();
    void adopt(TableViewCell* cell);
    void recycle(TableViewCell* cell);
    void onCellPressed(TableViewCell* cell);
    void onCellTapped(TableViewCell* cell);
    void onAccessoryTapped(TableViewCell* cell);

    Style style_;
    TableViewDataSource* dataSource_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QList<SectionViews> sections_;
    QHash<QString, QList<TableViewCell*>> reusable_;
    std::optional<TableIndexPath> selected_;
    QColor tintColor_;
};
