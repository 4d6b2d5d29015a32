// A full-screen table screen driven by a list of sections and rows: it makes
// the rows' cells (reusing them by identifier), shows section titles and
// footers, and routes selections, accessory-button taps and switch flips
// back to the rows. Its look is fixed: a near-black background, a header
// band with a spaced-out title top left and a half-transparent close button
// top right, light fonts, transparent cells.
//
// The view is built on first need (`loadViewIfNeeded`, also run when the
// screen is first shown), so a subclass can change the look fields before
// `viewDidLoad` uses them. Row actions never run inside the tap: they are
// queued on the main queue, after the selection has been handled.
#pragma once

#include "widgets/controls/settings-table/Section.h"
#include "widgets/controls/settings-table/SwitchCell.h"
#include "widgets/controls/settings-table/TableView.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

class QuickTableViewController : public QWidget, public TableViewDataSource, public SwitchCellDelegate {
    Q_OBJECT
public:
    explicit QuickTableViewController(QWidget* parent = nullptr);
    // A table of the given style in place of the grouped one.
    QuickTableViewController(TableView::Style style, QWidget* parent);
    ~QuickTableViewController() override;

    bool clearsSelectionOnViewWillAppear = true;
    TableView* tableView() const { return tableView_; }

    const QList<std::shared_ptr<Section>>& tableContents() const { return tableContents_; }
    // Each change reloads the whole table.
    void setTableContents(QList<std::shared_ptr<Section>> contents);
    void appendSection(std::shared_ptr<Section> section);

    double headerHeight = 100;
    double headerHeight0 = 130;
    QFont defaultFont;
    QFont defaultTitleFont;
    QColor defaultTitleColor = QColor::fromRgbF(1, 1, 1, 0.5);
    double defaultKern = 1;
    QColor defaultCellBackgroundColor = Qt::transparent;
    QString customTitle = QStringLiteral("SETTINGS");
    QPointer<QPushButton> doneButton;

    bool isViewLoaded() const { return viewLoaded_; }
    void loadViewIfNeeded();

    QWidget* headerBand() const { return headerBand_; }
    QLabel* titleLabel() const { return titleLabel_; }

    // Table answers.
    int numberOfSections(TableView& table) override;
    int numberOfRows(TableView& table, int section) override;
    std::optional<QString> titleForHeader(TableView& table, int section) override;
    double heightForHeader(TableView& table, int section) override;
    void willDisplayFooterView(TableView& table, QLabel* footer, int section) override;
    TableViewCell* cellForRow(TableView& table, TableIndexPath indexPath) override;
    std::optional<QString> titleForFooter(TableView& table, int section) override;
    bool shouldHighlightRow(TableView& table, TableIndexPath indexPath) override;
    void didSelectRow(TableView& table, TableIndexPath indexPath) override;
    void accessoryButtonTapped(TableView& table, TableIndexPath indexPath) override;

    void switchCellDidToggle(SwitchCell* cell, bool isOn) override;

    // Dismisses the screen with animation.
    virtual void onClose();
    bool prefersStatusBarHidden() const { return true; }

    // The row at an index path, or nullptr.
    std::shared_ptr<Row> rowAt(TableIndexPath indexPath) const;

    // Height of every section header after the first.
    static constexpr double sectionHeaderHeight = 35;

protected:
    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    // Runs on the main queue turn after the screen was first shown, and
    // after each later showing.
    virtual void viewDidAppear(bool animated);

    // Closes whatever presentation holds the screen: the screen itself when
    // it was presented, or the cover it is embedded in.
    void dismissScreen(bool animated);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TableView* tableView_ = nullptr;
    QList<std::shared_ptr<Section>> tableContents_;
    QWidget* headerBand_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    bool viewLoaded_ = false;
};
