/*
 * Builds the sheet's widgets, hands them to the controller as its outlets and then lets the
 * controller load. A tapped row first finds the home screen, then asks the controller to close the
 * sheet, and passes its action along to run on that home screen afterwards. Installing registers a
 * factory function with the navigation bar, which can then make a new sheet without knowing how it
 * is built.
 */
#include "browse/home/HomeActionSheet.h"

#include "browse/home/HomeActionSheetTableView.h"
#include "browse/home/HomeActionSheetVC.h"
#include "browse/home/HomeActionSheetView.h"
#include "browse/home/HomeView.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/RootTabs.h"
#include "widgets/controls/TapActionCell.h"
#include "widgets/controls/ToolIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace HomeActionSheet {

namespace {

constexpr int kHeaderHeight = 56;
constexpr int kRowHeight = 56;
constexpr int kBottomPadding = 24;
constexpr double kPanelWidth = 640;

// The home screen under the screen that presented the sheet.
HomeView* homeBelow(HomeActionSheetVC* sheet)
{
    // The search goes up from the presenter first, which covers a presenter that is the home
    // screen or lies inside it. Only then does it look among the presenter's descendants, for a
    // presenter that contains the home screen.
    QWidget* presenter = platform::ui::Presenter::presentingScreen(sheet);
    for (QWidget* w = presenter; w; w = w->parentWidget())
        if (auto* home = qobject_cast<HomeView*>(w))
            return home;
    return presenter ? presenter->findChild<HomeView*>() : nullptr;
}

// Appends one row whose tap closes the sheet and then runs the action. The order of the calls is
// the order of the rows.
void addRow(HomeActionSheetTableView* table, HomeActionSheetVC* sheet, const QString& text,
            std::function<void(HomeView*)> action)
{
    auto* cell = new TapActionCell(TapActionCell::CellStyle::defaultStyle, QStringLiteral("TapActionCell"));
    cell->textLabel()->setText(text);
    cell->textLabel()->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 18));
    // Creating the item with the table as its parent also appends it to the list.
    auto* item = new QListWidgetItem(table);
    // The row takes its height from the item's hint and not from the cell widget, so it has to be
    // set here.
    item->setSizeHint(QSize(0, kRowHeight));
    table->setItemWidget(item, cell);
    QPointer<HomeActionSheetVC> guard(sheet);
    QObject::connect(cell, &TapActionCell::tapped, sheet, [guard, action] {
        if (!guard)
            return;
        // The row's action runs once the sheet is gone, so what it presents
        // is not taken down with the sheet.
        QPointer<HomeView> home(homeBelow(guard));
        // The home screen is looked up before the closing starts, while the sheet still has a
        // presenter. It is held weakly because it may be destroyed before the sheet is gone. A
        // second tap during the closing does nothing, since hideSheet() then returns at once and
        // drops its action.
        guard->hideSheet([home, action] {
            if (home)
                action(home);
        });
    });
}

} // namespace

// The new sheet has no parent, so the caller must take it over.
HomeActionSheetVC* instantiateViewController(const QString& identifier)
{
    if (identifier != QLatin1String(sheetIdentifier))
        return nullptr;
    auto* sheet = new HomeActionSheetVC();

    auto* panel = new HomeActionSheetView(sheet);
    panel->setCornerRadius(20);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, kBottomPadding);
    column->setSpacing(0);

    // The header gets no height here; the controller sets it at every layout from the height
    // constant given below, and shrinks it to 0 on closing.
    auto* header = new QWidget(panel);
    header->setObjectName(QStringLiteral("homeActionSheetHeaderView"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 0, 12, 0);
    auto* title = new QLabel(QStringLiteral("Options"), header);
    title->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 18));
    title->setStyleSheet(QStringLiteral("color: rgba(255,255,255,153); background: transparent;"));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("dismissHomeActionSheetButton"));
    close->setAutoRaise(true);
    close->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark"), QColor(255, 255, 255, 178)));
    close->setIconSize(QSize(20, 20));
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(close->accessibleName());
    headerRow->addWidget(close);
    column->addWidget(header);

    auto* table = new HomeActionSheetTableView(panel);
    table->setObjectName(QStringLiteral("homeActionSheetTableView"));
    table->setFrameShape(QFrame::NoFrame);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows answer through their cell's tapped signal, so the list's own selection is not needed.
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    addRow(table, sheet, QStringLiteral("Import Photo…"), [](HomeView* home) {
        // The import callback may be unset, in which case the row only closes the sheet.
        if (home->onImport)
            home->onImport();
    });
    addRow(table, sheet, QStringLiteral("Projects"), [](HomeView* home) {
        if (RootTabs* tabBar = RootTabs::above(home))
            tabBar->showProjects();
    });
    addRow(table, sheet, QStringLiteral("Settings"), [](HomeView* home) { home->setShowSettings(true); });
    // The stretch gives the list whatever height is left when a drag makes the panel taller or
    // shorter.
    column->addWidget(table, 1);

    // All outlets and sizes must be set before viewDidLoad(), which connects the close button,
    // installs the drag filters and places the panel from these values.
    sheet->homeActionSheetView = panel;
    sheet->homeActionSheetHeaderView = header;
    sheet->dismissHomeActionSheetButton = close;
    sheet->homeActionSheetHeaderViewHeight.constant = kHeaderHeight;
    // The header, three rows and the padding make 56 + 168 + 24 = 248. The 3 must follow the
    // number of addRow() calls above.
    sheet->sheetLayout.restingHeight = kHeaderHeight + 3 * kRowHeight + kBottomPadding;
    sheet->sheetLayout.maximumWidth = kPanelWidth;
    sheet->viewDidLoad();
    return sheet;
}

QWidget* instantiateHomeAlertActionSheetVC() { return instantiateViewController(QLatin1String(sheetIdentifier)); }

void install() { HomeNavigationBar::setActionSheetFactory(&instantiateHomeAlertActionSheetVC); }

} // namespace HomeActionSheet
