/*
 * Turns a data source's answers into a vertical stack of header, cell and footer widgets inside
 * one scrolled content widget. A full reload first returns the shown cells to pools keyed by reuse
 * identifier, then asks the data source for cells, which can come back out of those pools. The
 * section list maps index paths to cells and back, so a cell stores no position and a tap is
 * resolved to its row when it happens. The content widget is the parent of shown and pooled cells
 * alike, so they are destroyed with it. Without a data source a reload leaves the table empty.
 */
#include "widgets/controls/settings-table/TableView.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSideMargin = 20;

} // namespace

TableView::TableView(Style style, QWidget* parent) : QScrollArea(parent), style_(style)
{
    setObjectName(QStringLiteral("TableView"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tintColor_ = palette().color(QPalette::Highlight);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("TableViewContent"));
    content_->setAttribute(Qt::WA_TranslucentBackground);
    content_->setAutoFillBackground(false);
    layout_ = new QVBoxLayout(content_);
    layout_->setContentsMargins(0, 0, 0, 20);
    layout_->setSpacing(0);
    setWidget(content_);
    viewport()->setAutoFillBackground(false);
    setBackgroundColor(QColor(0, 0, 0, 0));
}

TableView::~TableView() = default;

// Sets the colour twice: in the style sheet, as a hex name with alpha first, and in the viewport's
// palette. A fully transparent colour also turns the viewport's own filling off, so whatever lies
// behind the table shows through. The whole style sheet is replaced on each call, which is why the
// scroll bar rules are repeated here.
void TableView::setBackgroundColor(const QColor& color)
{
    // A thin light scroll bar that suits the dark table.
    setStyleSheet(QStringLiteral("QScrollArea#TableView { background: %1; border: none; }"
                                 " QWidget#TableViewContent { background: transparent; }"
                                 " QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                                 " QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.22);"
                                 " border-radius: 3px; min-height: 30px; margin: 0 2px; }"
                                 " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                 " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                                 " { background: transparent; }")
                      .arg(color.name(QColor::HexArgb)));
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, color);
    viewport()->setPalette(p);
    viewport()->setAutoFillBackground(color.alpha() > 0);
}

// Reaches only the cells now in a section. Pooled cells keep their old tint until `adopt` gives
// them the current one.
void TableView::setTintColor(const QColor& color)
{
    tintColor_ = color;
    for (const SectionViews& section : sections_)
        for (TableViewCell* cell : section.cells)
            cell->setTintColor(color);
}

int TableView::numberOfRows(int section) const
{
    if (section < 0 || section >= sections_.size())
        return 0;
    return int(sections_[section].cells.size());
}

TableViewCell* TableView::cellForRow(TableIndexPath indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= sections_.size())
        return nullptr;
    const auto& cells = sections_[indexPath.section].cells;
    if (indexPath.row < 0 || indexPath.row >= cells.size())
        return nullptr;
    return cells[indexPath.row];
}

// Searches section by section, so the cost grows with the number of rows. A pooled cell is in no
// section and gives nullopt, as does null.
std::optional<TableIndexPath> TableView::indexPathForCell(const TableViewCell* cell) const
{
    if (!cell)
        return std::nullopt;
    for (int s = 0; s < sections_.size(); ++s) {
        const qsizetype r = sections_[s].cells.indexOf(cell);
        if (r >= 0)
            return TableIndexPath{s, int(r)};
    }
    return std::nullopt;
}

QWidget* TableView::headerView(int section) const
{
    return section >= 0 && section < sections_.size() ? sections_[section].header : nullptr;
}

QLabel* TableView::headerLabel(int section) const
{
    return section >= 0 && section < sections_.size() ? sections_[section].headerLabel : nullptr;
}

QLabel* TableView::footerLabel(int section) const
{
    return section >= 0 && section < sections_.size() ? sections_[section].footer : nullptr;
}

// Takes the cell most recently put in the pool. Until the data source returns it and `adopt` runs,
// the cell is in no pool and no section; it remains a hidden child of the content widget.
TableViewCell* TableView::dequeueReusableCell(const QString& reuseIdentifier)
{
    auto it = reusable_.find(reuseIdentifier);
    if (it == reusable_.end() || it->isEmpty())
        return nullptr;
    return it->takeLast();
}

// Deselects without animation, which also clears a press highlight and makes any fade still under
// way stop, so the next row starts plain. `removeWidget` leaves the parent unchanged, so the
// content widget still owns the pooled cell. Texts, images and accessories are not reset here: the
// data source has to set them again on reuse.
void TableView::recycle(TableViewCell* cell)
{
    if (!cell)
        return;
    cell->hide();
    cell->setSelected(false);
    layout_->removeWidget(cell);
    reusable_[cell->reuseIdentifier()].append(cell);
}

// Makes a cell ready for a row, whether new, dequeued or held by the data source itself. The last
// kind may still sit in a pool after `recycle`; left there, it could be dequeued for a second row
// while the first still shows it.
void TableView::adopt(TableViewCell* cell)
{
    // Cells the data source kept out of the reuse pools are ours from now on.
    for (auto& pool : reusable_)
        pool.removeAll(cell);
    if (cell->parentWidget() != content_)
        cell->setParent(content_);
    cell->setHighlightsOnPress(false);
    cell->setTintColor(tintColor_);
    cell->setMinimumHeight(minimumRowHeight);
    // The property marks a cell connected on an earlier use. Connecting again would make one click
    // arrive twice. The lambdas capture the cell rather than its index path, because a reused cell
    // may stand in another row by then.
    if (!cell->property("vl_tableConnected").toBool()) {
        cell->setProperty("vl_tableConnected", true);
        connect(cell, &TableViewCell::pressed, this, [this, cell] { onCellPressed(cell); });
        connect(cell, &TableViewCell::tapped, this, [this, cell] { onCellTapped(cell); });
        connect(cell, &TableViewCell::accessoryButtonTapped, this, [this, cell] { onAccessoryTapped(cell); });
    }
    cell->show();
}

TableViewCell* TableView::takeCell(TableIndexPath indexPath)
{
    TableViewCell* cell = dataSource_ ? dataSource_->cellForRow(*this, indexPath) : nullptr;
    // A blank cell stands in when the data source returns null, so a section has as many cells as
    // the row count it was built with.
    if (!cell)
        cell = new TableViewCell(TableViewCell::CellStyle::defaultStyle, QString());
    adopt(cell);
    return cell;
}

// Selection is dropped, not carried over, since index paths may mean other rows afterwards. Cells
// must be recycled before the data source is asked again, or the pools would have nothing to
// offer.
void TableView::reloadData()
{
    selected_.reset();
    for (SectionViews& section : sections_) {
        for (TableViewCell* cell : section.cells)
            recycle(cell);
        // The header's title label is its child and goes with it, so it needs no delete of its
        // own.
        delete section.header;
        delete section.footer;
    }
    // Cleared before the data source is called, so during its callbacks the table reports only
    // sections that are already finished.
    sections_.clear();
    // Removes what is still in the layout, such as the closing stretch; otherwise each reload
    // would leave one more behind.
    while (QLayoutItem* item = layout_->takeAt(0))
        delete item;

    const int sectionCount = dataSource_ ? std::max(0, dataSource_->numberOfSections(*this)) : 0;
    for (int s = 0; s < sectionCount; ++s) {
        SectionViews views;
        views.header = new QWidget(content_);
        auto* headerLayout = new QVBoxLayout(views.header);
        headerLayout->setContentsMargins(kSideMargin, 0, kSideMargin, 6);
        headerLayout->addStretch(1);
        views.headerLabel = new QLabel(views.header);
        views.headerLabel->setStyleSheet(QStringLiteral("color: rgba(235, 235, 245, 0.6); background: transparent;"));
        QFont headerFont = views.headerLabel->font();
        headerFont.setPixelSize(13);
        views.headerLabel->setFont(headerFont);
        const auto title = dataSource_->titleForHeader(*this, s);
        views.headerLabel->setText(title.value_or(QString()));
        views.headerLabel->setVisible(title.has_value());
        headerLayout->addWidget(views.headerLabel);
        const double height = dataSource_->heightForHeader(*this, s);
        // Rounds to whole pixels: 35.5 becomes a fixed 36, and 0 collapses the band. A negative
        // height leaves the size to the layout, where the 6 pixel bottom margin counts even if the
        // title is hidden.
        if (height >= 0)
            views.header->setFixedHeight(int(std::lround(height)));
        layout_->addWidget(views.header);

        const int rows = std::max(0, dataSource_->numberOfRows(*this, s));
        for (int r = 0; r < rows; ++r) {
            TableViewCell* cell = takeCell(TableIndexPath{s, r});
            views.cells.append(cell);
            layout_->addWidget(cell);
        }

        if (const auto footer = dataSource_->titleForFooter(*this, s)) {
            views.footer = new QLabel(*footer, content_);
            views.footer->setWordWrap(true);
            views.footer->setContentsMargins(kSideMargin, 6, kSideMargin, 6);
            QFont footerFont = views.footer->font();
            footerFont.setPixelSize(13);
            views.footer->setFont(footerFont);
            views.footer->setStyleSheet(QStringLiteral("color: rgba(235, 235, 245, 0.6); background: transparent;"));
            // Called after the default look is set, so the data source can override it. The
            // section is not in the list yet, so `footerLabel` does not find this label during the
            // call.
            dataSource_->willDisplayFooterView(*this, views.footer, s);
            layout_->addWidget(views.footer);
        }
        sections_.append(views);
    }
    // Takes up spare height, keeping the rows at the top when they are shorter than the viewport.
    layout_->addStretch(1);
    // Cells no row took stay in their pools, hidden.
    relayout();
    emit dataReloaded();
}

// Swaps cells in place without changing the row count. Paths with no cell are skipped and left out
// of the signal; a path given twice is reloaded and reported twice. A selected row that is
// reloaded ends up unselected.
void TableView::reloadRows(const QList<TableIndexPath>& indexPaths, RowAnimation)
{
    QList<TableIndexPath> done;
    for (const TableIndexPath& indexPath : indexPaths) {
        TableViewCell* old = cellForRow(indexPath);
        if (!old)
            continue;
        if (selected_ == indexPath)
            selected_.reset();
        // The position must be read before `recycle` takes the cell out of the layout. Recycling
        // comes before `takeCell` so that the data source can get this very cell back.
        const int at = layout_->indexOf(old);
        recycle(old);
        TableViewCell* cell = takeCell(indexPath);
        sections_[indexPath.section].cells[indexPath.row] = cell;
        layout_->insertWidget(at, cell);
        done.append(indexPath);
    }
    relayout();
    emit rowsReloaded(done);
}

void TableView::relayout()
{
    // Lay the rows out now rather than on a later pass of the event loop,
    // so the table has its final geometry as soon as it is filled.
    layout_->activate();
    // Rows needing 300 pixels in a 500 pixel viewport give a content height of 500; rows needing
    // 800 give 800 and the table scrolls.
    const int height = std::max(content_->sizeHint().height(), viewport()->height());
    content_->resize(viewport()->width(), height);
}

// Moves the single selection without telling the data source, which hears only of taps. A path
// with no cell changes nothing, and selecting the same row again skips the deselection.
void TableView::selectRow(TableIndexPath indexPath)
{
    TableViewCell* cell = cellForRow(indexPath);
    if (!cell)
        return;
    if (selected_ && !(*selected_ == indexPath))
        if (TableViewCell* previous = cellForRow(*selected_))
            previous->setSelected(false);
    selected_ = indexPath;
    cell->setSelected(true);
}

void TableView::deselectRow(TableIndexPath indexPath, bool animated)
{
    // An empty selection compares unequal to every path, so it needs no test. The cell is
    // deselected even when the table's record names another row.
    if (selected_ == indexPath)
        selected_.reset();
    if (TableViewCell* cell = cellForRow(indexPath))
        cell->setSelected(false, animated);
}

void TableView::onCellPressed(TableViewCell* cell)
{
    const auto indexPath = indexPathForCell(cell);
    if (!indexPath || !dataSource_)
        return;
    // Adopted cells do not highlight by themselves, so this is where a press inside a table
    // becomes visible.
    if (dataSource_->shouldHighlightRow(*this, *indexPath))
        cell->setHighlighted(true);
}

void TableView::onCellTapped(TableViewCell* cell)
{
    const auto indexPath = indexPathForCell(cell);
    if (!indexPath || !dataSource_)
        return;
    if (!dataSource_->shouldHighlightRow(*this, *indexPath))
        return;
    // The selection is set before the callback, so the data source can read it or deselect the row
    // from within `didSelectRow`.
    selectRow(*indexPath);
    dataSource_->didSelectRow(*this, *indexPath);
}

void TableView::onAccessoryTapped(TableViewCell* cell)
{
    const auto indexPath = indexPathForCell(cell);
    if (indexPath && dataSource_)
        dataSource_->accessoryButtonTapped(*this, *indexPath);
}
