/*
 * Answers the table's questions from `tableContents_` and sends the user's taps and flips back to
 * the rows found there. Index paths are turned into rows by `rowAt`, so a path outside the current
 * contents yields no row and the handlers do nothing with it. The first show runs `viewDidLoad`,
 * which attaches the data source and builds the header band; until then the table is hidden.
 * Selection and accessory actions are queued with weak references, so a row dropped in the
 * meantime is skipped.
 */
#include "widgets/controls/settings-table/QuickTableViewController.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Presenter.h"
#include "widgets/controls/settings-table/RadioSection.h"
#include "widgets/controls/settings-table/SettingsCellSetup.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

namespace {

// The screen's near-black grey.
QColor screenGrey() { return QColor::fromRgbF(0.07f, 0.07f, 0.07f, 1.0f); }

// Takes the getter rather than its result, so the closure is fetched when the queued call runs and
// reflects the row's state at that time.
void queueRowCall(const std::shared_ptr<Row>& row, RowAction (Row::*which)() const)
{
    // The queue must not keep a removed row alive; `lock` then holds the row for the duration of
    // its action.
    std::weak_ptr<Row> weak = row;
    platform::Dispatch::main([weak, which] {
        const std::shared_ptr<Row> alive = weak.lock();
        if (!alive)
            return;
        // An empty function tests false, so a row without an action is skipped. The local copy
        // keeps the closure alive even if the action replaces the one stored in the row.
        if (RowAction action = ((*alive).*which)())
            action(*alive);
    });
}

// Gives an empty function for a row that is not a navigation row, which callers can test like a
// missing action.
RowAction accessoryActionOf(const Row& row)
{
    const auto* navigation = dynamic_cast<const NavigationRowCompatible*>(&row);
    return navigation ? navigation->accessoryButtonAction() : RowAction();
}

} // namespace

QuickTableViewController::QuickTableViewController(QWidget* parent)
    : QuickTableViewController(TableView::Style::grouped, parent)
{
}

// The table exists from construction on, because `setTableContents` and `appendSection` use it
// without a check and may be called before the view is loaded.
QuickTableViewController::QuickTableViewController(TableView::Style style, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuickTableViewController"));
    defaultFont = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 14);
    defaultTitleFont = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 20);
    tableView_ = new TableView(style, this);
    tableView_->hide();
}

QuickTableViewController::~QuickTableViewController()
{
    // The table is a child widget, destroyed by the `QWidget` destructor when this class's members
    // and overrides are already gone. Detaching first keeps it from asking a half-destroyed
    // screen.
    tableView_->setDataSource(nullptr);
}

void QuickTableViewController::setTableContents(QList<std::shared_ptr<Section>> contents)
{
    // The new list has to be in place before the reload, since the table's questions are answered
    // from it.
    tableContents_ = std::move(contents);
    tableView_->reloadData();
}

void QuickTableViewController::appendSection(std::shared_ptr<Section> section)
{
    tableContents_.append(std::move(section));
    tableView_->reloadData();
}

void QuickTableViewController::loadViewIfNeeded()
{
    if (viewLoaded_)
        return;
    // Set before the call, so that a nested `loadViewIfNeeded` from an overridden `viewDidLoad`
    // returns at once instead of building the view twice.
    viewLoaded_ = true;
    viewDidLoad();
}

// The title's text, font and colour are copied into the label here, so later changes to those
// fields do not reach it. The cell fields are read again in each `cellForRow`.
void QuickTableViewController::viewDidLoad()
{
    tableView_->setGeometry(rect());
    tableView_->estimatedRowHeight = 44;
    tableView_->setDataSource(this);
    tableView_->show();

    // On a phone this replaces whatever `headerHeight0` held before loading, so a subclass that
    // wants another height there has to set it after this method.
    if (platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone)
        headerHeight0 = 80;

    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, screenGrey());
    setPalette(p);

    // Created after the table, so it is stacked above it; the table fills the whole screen and
    // runs on behind the band.
    headerBand_ = new QWidget(this);
    headerBand_->setObjectName(QStringLiteral("headerBand"));
    headerBand_->setAutoFillBackground(true);
    headerBand_->setPalette(p);
    headerBand_->setGeometry(0, 0, width(), int(headerHeight));
    // Loading can happen inside `showEvent`, and a child added to an already visible parent stays
    // hidden until it is shown explicitly. The other widgets built here are shown for the same
    // reason.
    headerBand_->show();

    titleLabel_ = new QLabel(headerBand_);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setGeometry(20, 40, 150, 50);
    QFont titleFont = defaultTitleFont;
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    titleLabel_->setFont(titleFont);
    QPalette tp = titleLabel_->palette();
    tp.setColor(QPalette::WindowText, defaultTitleColor);
    titleLabel_->setPalette(tp);
    titleLabel_->setText(customTitle);
    titleLabel_->show();

    auto* close = new QPushButton(headerBand_);
    close->setObjectName(QStringLiteral("doneButton"));
    close->setAccessibleName(QStringLiteral("Close Settings"));
    close->setToolTip(close->accessibleName());
    // The button is 40 wide, so an offset of 55 leaves a margin of 15: at a width of 400 it spans
    // 345 to 385. `resizeEvent` repeats these numbers and must change with them.
    close->setGeometry(width() - 55, 40, 40, 40);
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    const QImage icon = platform::Services::current().resources().image(QStringLiteral("icon-cancel.png"));
    close->setIcon(QIcon(QPixmap::fromImage(icon)));
    // A missing image has an empty size, so a fixed icon size stands in for it.
    close->setIconSize(icon.isNull() ? QSize(24, 24) : icon.size());
    auto* opacity = new QGraphicsOpacityEffect(close);
    opacity->setOpacity(0.5);
    close->setGraphicsEffect(opacity);
    // Goes through the virtual `onClose`, so an override in a subclass is honoured. Passing `this`
    // as context ends the connection with the screen.
    connect(close, &QPushButton::clicked, this, [this] { onClose(); });
    close->show();
    doneButton = close;

    // Contents may have been set before the data source was attached; this reload makes the table
    // ask for them.
    tableView_->reloadData();
}

void QuickTableViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The table fills the screen and the band spans it, whatever size the
    // window gives the sheet.
    tableView_->setGeometry(rect());
    // The band and the button do not exist before `viewDidLoad`, and a resize can arrive earlier,
    // hence both checks.
    if (headerBand_)
        headerBand_->setGeometry(0, 0, width(), int(headerHeight));
    // The close button stays in the band's top right corner.
    if (doneButton)
        doneButton->move(width() - 55, 40);
}

void QuickTableViewController::showEvent(QShowEvent* event)
{
    // Comes first so that `viewWillAppear` and `viewDidAppear` can rely on a built view.
    loadViewIfNeeded();
    QWidget::showEvent(event);
    viewWillAppear(true);
    // The screen may be deleted or hidden again before the queued call runs; the guarded pointer
    // and the visibility check drop the call in those cases.
    QPointer<QuickTableViewController> self(this);
    platform::Dispatch::main([self] {
        if (self && self->isVisible())
            self->viewDidAppear(true);
    });
}

// Clears the selection that `didSelectRow` leaves on ordinary selectable rows, so a row that
// opened another screen is no longer selected when this one is shown again.
void QuickTableViewController::viewWillAppear(bool)
{
    const auto selected = tableView_->indexPathForSelectedRow();
    if (selected && clearsSelectionOnViewWillAppear)
        tableView_->deselectRow(*selected, true);
}

void QuickTableViewController::viewDidAppear(bool) {}

void QuickTableViewController::onClose() { dismissScreen(true); }

void QuickTableViewController::dismissScreen(bool animated)
{
    QWidget* holder = this;
    // Climbs from the screen to the nearest presented ancestor. If the climb passes the topmost
    // parent, `holder` ends up null and the screen itself is handed to the presenter.
    while (holder && !platform::ui::Presenter::isPresented(holder))
        holder = holder->parentWidget();
    platform::ui::Presenter::dismiss(holder ? holder : this, animated);
}

// The bounds are checked against the current contents: in a section of three rows, rows 0 to 2 are
// found and row 3 gives nullptr.
std::shared_ptr<Row> QuickTableViewController::rowAt(TableIndexPath indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= tableContents_.size())
        return nullptr;
    // `rows()` returns a list by value, and a radio section builds a new one on each call, so it
    // is fetched once and kept for both the check and the lookup.
    const QList<std::shared_ptr<Row>> rows = tableContents_[indexPath.section]->rows();
    if (indexPath.row < 0 || indexPath.row >= rows.size())
        return nullptr;
    return rows[indexPath.row];
}

int QuickTableViewController::numberOfSections(TableView&) { return int(tableContents_.size()); }

int QuickTableViewController::numberOfRows(TableView&, int section)
{
    return section >= 0 && section < tableContents_.size() ? int(tableContents_[section]->rows().size()) : 0;
}

std::optional<QString> QuickTableViewController::titleForHeader(TableView&, int section)
{
    return section >= 0 && section < tableContents_.size() ? tableContents_[section]->title() : std::nullopt;
}

// With the default fields the first header is 130 high, or 80 on a phone, and later ones are 35.
double QuickTableViewController::heightForHeader(TableView&, int section)
{
    return section == 0 ? headerHeight0 : sectionHeaderHeight;
}

void QuickTableViewController::willDisplayFooterView(TableView&, QLabel* footer, int)
{
    footer->setStyleSheet(QStringLiteral("color: #555555; background: transparent;"));
}

std::optional<QString> QuickTableViewController::titleForFooter(TableView&, int section)
{
    return section >= 0 && section < tableContents_.size() ? tableContents_[section]->footer() : std::nullopt;
}

// The order of the steps matters, as each may overwrite the one before: default set-up, the cell's
// own configuration, the row's customisation, then the screen's look.
TableViewCell* QuickTableViewController::cellForRow(TableView& table, TableIndexPath indexPath)
{
    const std::shared_ptr<Row> row = rowAt(indexPath);
    if (!row)
        return nullptr;
    // A reused cell still carries its previous row's content, so everything below runs for new and
    // reused cells alike.
    TableViewCell* cell = table.dequeueReusableCell(row->cellReuseIdentifier());
    if (!cell)
        cell = row->makeCell(row->cellStyle(), row->cellReuseIdentifier());
    configureSettingsCellAccessory(*cell, *row);
    // `Configurable` is not a base of `TableViewCell`, so this is a cross-cast that succeeds just
    // for cells inheriting both.
    if (auto* configurable = dynamic_cast<Configurable*>(cell))
        configurable->configureWithRow(*row);
    if (auto* switchCell = qobject_cast<SwitchCell*>(cell))
        switchCell->setDelegate(this);
    // A customisation can change the cell freely, but its background colour, title font and title
    // text are replaced below.
    if (const RowCustomization customize = row->customize())
        customize(*cell, *row);
    // The screen's own look has the last word.
    cell->setBackgroundColor(defaultCellBackgroundColor);
    QFont font = defaultFont;
    font.setLetterSpacing(QFont::AbsoluteSpacing, defaultKern);
    cell->textLabel()->setFont(font);
    cell->textLabel()->setText(row->text());
    return cell;
}

bool QuickTableViewController::shouldHighlightRow(TableView&, TableIndexPath indexPath)
{
    const std::shared_ptr<Row> row = rowAt(indexPath);
    return row && row->isSelectable();
}

// The cases are tested from the most specific to the most general, and the first match ends the
// handling. Options change state and reload, tap actions deselect and queue, and other selectable
// rows stay selected and queue.
void QuickTableViewController::didSelectRow(TableView& table, TableIndexPath indexPath)
{
    const std::shared_ptr<Row> row = rowAt(indexPath);
    if (!row)
        return;
    auto* option = dynamic_cast<OptionRowCompatible*>(row.get());
    // Indexing `tableContents_` directly is valid here because `rowAt` has already found a row in
    // that section.
    if (auto* radio = dynamic_cast<RadioSection*>(tableContents_[indexPath.section].get()); radio && option) {
        const QSet<int> changes = radio->toggleOption(*option);
        // No change means the tapped option was already checked and has to stay so; just the
        // table's own selection is undone.
        if (changes.isEmpty()) {
            table.deselectRow(indexPath, false);
            return;
        }
        // A `QSet` has no defined order, so the indices are sorted. With option 0 checked and
        // option 2 tapped, rows 0 and 2 are reloaded and row 1 is left alone.
        QList<int> sorted(changes.begin(), changes.end());
        std::sort(sorted.begin(), sorted.end());
        QList<TableIndexPath> paths;
        for (int r : sorted)
            paths.append(TableIndexPath{indexPath.section, r});
        table.reloadRows(paths, TableView::RowAnimation::automatic);
        return;
    }
    // Outside a radio section options are independent, so a tap flips this one alone.
    if (option) {
        option->setSelected(!option->isSelected());
        table.reloadData();
        return;
    }
    // Has to precede the `isSelectable` test, which a tap row may also pass and which would leave
    // it selected.
    if (dynamic_cast<TapActionRowCompatible*>(row.get())) {
        table.deselectRow(indexPath, true);
        queueRowCall(row, &Row::action);
        return;
    }
    if (row->isSelectable())
        queueRowCall(row, &Row::action);
}

void QuickTableViewController::accessoryButtonTapped(TableView&, TableIndexPath indexPath)
{
    const std::shared_ptr<Row> row = rowAt(indexPath);
    if (!row || !dynamic_cast<NavigationRowCompatible*>(row.get()))
        return;
    // `queueRowCall` accepts getters of `Row` only, and the accessory action belongs to navigation
    // rows, so the same weak-reference pattern is written out here.
    std::weak_ptr<Row> weak = row;
    platform::Dispatch::main([weak] {
        const std::shared_ptr<Row> alive = weak.lock();
        if (!alive)
            return;
        if (RowAction action = accessoryActionOf(*alive))
            action(*alive);
    });
}

void QuickTableViewController::switchCellDidToggle(SwitchCell* cell, bool isOn)
{
    // Cells are reused for different rows, so the row is looked up from the cell's current
    // position at the time of the flip; a cell with no position is ignored.
    const auto indexPath = tableView_->indexPathForCell(cell);
    if (!indexPath)
        return;
    // No reload follows, since the switch already shows the new state.
    if (auto* row = dynamic_cast<SwitchRowCompatible*>(rowAt(*indexPath).get()))
        row->setSwitchValue(isOn);
}
