// The table screen driven through real clicks: header heights, what a tap
// does for each kind of row, reloads, switch flips, the screen's styling
// and cell reuse.
#include "platform/ui/DeviceIdiom.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/settings-table/NavigationRow.h"
#include "widgets/controls/settings-table/OptionRow.h"
#include "widgets/controls/settings-table/QuickTableViewController.h"
#include "widgets/controls/settings-table/RadioSection.h"
#include "widgets/controls/settings-table/SwitchRow.h"
#include "widgets/controls/settings-table/TapActionRow.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Option = OptionRow<TapActionCell>;

// Holds at most one screen at a time. A test calls show(), hands sections to setTableContents,
// drives the cells with click() or press(), and drains clock() when it wants queued row actions to
// run. Until that drain a test can check that an action is still waiting.
class QuickTableTest : public testing_support::ServicesTest {
protected:
    void TearDown() override
    {
        // The screen goes before the queue is drained, so work still pending runs here without it
        // and does not spill into the next test.
        screen.reset();
        clock().runAll();
        // Drops an override that a test left behind, so that the next one starts from the real
        // idiom.
        platform::ui::setIdiomOverride(std::nullopt);
    }

    // Builds a new screen and gives back a reference to it. A second call destroys the earlier
    // screen once the new one is built, so references and cell pointers taken from the old one
    // must not be used after it.
    QuickTableViewController& show()
    {
        screen = std::make_unique<QuickTableViewController>();
        // The geometry checks depend on this width: the header band must come out 700 wide and the
        // close button is placed from the right edge.
        screen->resize(700, 890);
        screen->show();
        return *screen;
    }
    TableView& table() { return *screen->tableView(); }
    // Looks the cell up afresh on every call. A reload may show a row in another cell, so tests
    // ask again after a tap instead of keeping the pointer.
    TableViewCell* cell(int section, int row) { return table().cellForRow(TableIndexPath{section, row}); }
    void click(int section, int row)
    {
        TableViewCell* c = cell(section, row);
        // A failed ASSERT leaves only this helper, not the test that called it. It stops the null
        // cell from being used below, and the test then goes on with the failure recorded.
        ASSERT_TRUE(c);
        // The point lies near the left edge at half height, so the click lands on the row's body
        // and not on an accessory at the right.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(30, c->height() / 2));
    }
    // Sends the mouse-down half of a tap, so that a test can look at the highlight while the
    // button is held. The caller has to send the matching release itself.
    void press(int section, int row)
    {
        TableViewCell* c = cell(section, row);
        ASSERT_TRUE(c);
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(30, c->height() / 2));
    }

    std::unique_ptr<QuickTableViewController> screen;
};

TEST_F(QuickTableTest, HeaderHeightsFollowTheIdiomAndSection)
{
    // Only the first section's header height depends on the idiom, so it is the one expected value
    // that a case carries.
    struct Case {
        const char* name;
        platform::ui::DeviceIdiom idiom;
        int first;
    };
    const Case cases[] = {
        {"phone", platform::ui::DeviceIdiom::phone, 80},
        {"tablet", platform::ui::DeviceIdiom::pad, 130},
        {"desktop", platform::ui::DeviceIdiom::mac, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The override is set before show() builds the screen and ends with this pass of the loop,
        // so the cases do not affect one another.
        platform::ui::ScopedIdiomOverride idiom(c.idiom);
        // The sections have no rows, yet their headers must still be laid out. The third has no
        // title at all, which must hide its label but keep the header's height.
        show().setTableContents({std::make_shared<Section>(QStringLiteral("A"), QList<std::shared_ptr<Row>>{}),
                                 std::make_shared<Section>(QStringLiteral("B"), QList<std::shared_ptr<Row>>{}),
                                 std::make_shared<Section>(std::nullopt, QList<std::shared_ptr<Row>>{})});
        // The first header is 80 high on a phone and 130 on the other two idioms, while the later
        // ones stay at 35 everywhere.
        EXPECT_EQ(table().headerView(0)->height(), c.first);
        EXPECT_EQ(table().headerView(1)->height(), 35);
        EXPECT_EQ(table().headerView(2)->height(), 35);
        EXPECT_EQ(table().headerLabel(0)->text(), QStringLiteral("A"));
        EXPECT_TRUE(table().headerLabel(2)->isHidden());
    }
}

TEST_F(QuickTableTest, TheHeaderBandCarriesTheSpacedTitleAndAHalfTransparentClose)
{
    QuickTableViewController& s = show();
    ASSERT_TRUE(s.headerBand());
    EXPECT_EQ(s.headerBand()->geometry(), QRect(0, 0, 700, 100));
    EXPECT_EQ(s.titleLabel()->text(), QStringLiteral("SETTINGS"));
    EXPECT_EQ(s.titleLabel()->geometry(), QRect(20, 40, 150, 50));
    EXPECT_EQ(s.titleLabel()->font().letterSpacing(), 3);
    // The spacing type matters as much as the number: with absolute spacing the 3 is in pixels,
    // with percentage spacing it would be a share of the normal width.
    EXPECT_EQ(s.titleLabel()->font().letterSpacingType(), QFont::AbsoluteSpacing);
    ASSERT_TRUE(s.doneButton);
    // The button starts at 645 and is 40 wide, so it ends at 685 and leaves 15 of the 700 pixels
    // free at the right.
    EXPECT_EQ(s.doneButton->geometry(), QRect(645, 40, 40, 40));
    EXPECT_TRUE(s.prefersStatusBarHidden());
    // The band covers the table's top.
    EXPECT_GT(s.children().indexOf(s.headerBand()), s.children().indexOf(&table()));
}

TEST_F(QuickTableTest, TapActionRowsSelectOnlyWithAnActionWhichRunsAfterTheDeselection)
{
    int runs = 0;
    // Starts as true, so that only an action which really ran and found no selection can turn it
    // to false.
    bool highlightedWhenRun = true;
    QuickTableViewController& s = show();
    s.setTableContents({std::make_shared<Section>(
        QStringLiteral("S"),
        QList<std::shared_ptr<Row>>{
            std::make_shared<TapActionRow<>>(QStringLiteral("no action")),
            std::make_shared<TapActionRow<>>(QStringLiteral("action"), std::nullopt, RowCustomization(),
                                             [&](Row&) {
                                                 // Asks the table from inside the action. If the row
                                                 // were still selected at that moment, the order of
                                                 // deselection and action would be wrong.
                                                 ++runs;
                                                 highlightedWhenRun = table().indexPathForSelectedRow().has_value();
                                             }),
        })});

    // A row without an action cannot be selected, so even the press must not highlight it.
    press(0, 0);
    EXPECT_FALSE(cell(0, 0)->isHighlighted());
    QTest::mouseRelease(cell(0, 0), Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_FALSE(table().indexPathForSelectedRow().has_value());
    // Draining the queue first makes the zero below meaningful: nothing was run and nothing was
    // left waiting either.
    clock().runAll();
    EXPECT_EQ(runs, 0);

    press(0, 1);
    EXPECT_TRUE(cell(0, 1)->isHighlighted());
    // The release completes the tap. Within this one call the row is deselected and its action is
    // queued, which the next two checks tell apart.
    QTest::mouseRelease(cell(0, 1), Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(runs, 0);  // queued, not run inside the tap
    EXPECT_FALSE(table().indexPathForSelectedRow().has_value());
    // The deselection fades the highlight out.
    EXPECT_GT(cell(0, 1)->highlightAlpha(), 0.0);
    // Runs the queued action and lets the fade finish, so the highlight that was above 0 a moment
    // ago must now be exactly 0.
    clock().runAll();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(highlightedWhenRun);
    EXPECT_EQ(cell(0, 1)->highlightAlpha(), 0.0);
}

TEST_F(QuickTableTest, TappingTheCheckedOptionOfAnAlwaysOneSectionOnlyDropsTheHighlight)
{
    QuickTableViewController& s = show();
    int runs = 0;
    // PNG starts out checked, so the first tap below hits the option that is already chosen.
    auto first = std::make_shared<Option>(QStringLiteral("PNG"), std::nullopt, true, std::nullopt,
                                          RowCustomization(), [&](Row&) { ++runs; });
    auto second = std::make_shared<Option>(QStringLiteral("JPG"), std::nullopt, false, std::nullopt,
                                           RowCustomization(), [&](Row&) { ++runs; });
    s.setTableContents({std::make_shared<RadioSection>(
        QStringLiteral("R"), QList<std::shared_ptr<OptionRowCompatible>>{first, second}, std::nullopt)});
    // Both spies are made after the contents are set, so the first load of the table is not
    // counted.
    QSignalSpy whole(&table(), &TableView::dataReloaded);
    QSignalSpy rows(&table(), &TableView::rowsReloaded);

    // The section must keep one option checked, so this tap changes no row. With nothing changed
    // there is nothing to reload, and no action is queued.
    click(0, 0);
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(cell(0, 0)->accessoryType(), TableViewCell::AccessoryType::checkmark);
    EXPECT_FALSE(table().indexPathForSelectedRow().has_value());
    EXPECT_EQ(cell(0, 0)->highlightAlpha(), 0.0);  // at once, no fade
    EXPECT_EQ(whole.count(), 0);
    EXPECT_EQ(rows.count(), 0);
    clock().runAll();
    EXPECT_EQ(runs, 0);

    // Choosing JPG changes two rows: row 0 loses its checkmark and row 1 gains one. Only those two
    // are reloaded, in a single signal.
    click(0, 1);
    ASSERT_EQ(rows.count(), 1);
    // The paths are compared as a list, so their order counts: they have to arrive in row order.
    EXPECT_EQ(rows[0][0].value<QList<TableIndexPath>>(), (QList<TableIndexPath>{{0, 0}, {0, 1}}));
    EXPECT_EQ(whole.count(), 0);
    EXPECT_EQ(cell(0, 0)->accessoryType(), TableViewCell::AccessoryType::none);
    EXPECT_EQ(cell(0, 1)->accessoryType(), TableViewCell::AccessoryType::checkmark);
    clock().runAll();
    // Two runs from one tap: PNG's action for being switched off and JPG's for being switched on.
    EXPECT_EQ(runs, 2);
}

TEST_F(QuickTableTest, OptionRowsInAPlainSectionToggleAndReloadEverything)
{
    QuickTableViewController& s = show();
    auto option = std::make_shared<Option>(QStringLiteral("o"));
    s.setTableContents({std::make_shared<Section>(QStringLiteral("S"), QList<std::shared_ptr<Row>>{option})});
    QSignalSpy whole(&table(), &TableView::dataReloaded);
    // No radio rule applies in a plain section, so the same row can also be switched off again: on
    // after tap 1, off after tap 2, on after tap 3.
    for (int tap = 1; tap <= 3; ++tap) {
        SCOPED_TRACE(tap);
        click(0, 0);
        EXPECT_EQ(option->isSelected(), tap % 2 == 1);
        // One tap gives one reload of the whole table, so the count equals the number of taps so
        // far. A radio section reloads single rows instead.
        EXPECT_EQ(whole.count(), tap);
        EXPECT_EQ(cell(0, 0)->accessoryType(), option->isSelected() ? TableViewCell::AccessoryType::checkmark
                                                                   : TableViewCell::AccessoryType::none);
    }
}

TEST_F(QuickTableTest, OtherSelectableRowsStaySelectedAndAccessoryButtonsRunTheirOwnAction)
{
    QuickTableViewController& s = show();
    QStringList log;
    // The row gets both closures, which gives it a detail button beside the selectable body. The
    // log shows which of the two ran and in what order.
    auto row = std::make_shared<NavigationRow<>>(QStringLiteral("n"), std::nullopt, std::nullopt,
                                                 RowCustomization(), [&](Row&) { log << "action"; },
                                                 [&](Row&) { log << "accessory"; });
    s.setTableContents({std::make_shared<Section>(QStringLiteral("S"), QList<std::shared_ptr<Row>>{row})});
    click(0, 0);
    EXPECT_TRUE(log.isEmpty());
    clock().runAll();
    EXPECT_EQ(log, QStringList{"action"});
    // The selection is still there after the action has run, unlike that of a tap-action row,
    // which is dropped during the tap.
    EXPECT_EQ(table().indexPathForSelectedRow(), (TableIndexPath{0, 0}));

    TableViewCell* c = cell(0, 0);
    // An empty rectangle would mean that the cell shows no detail button, and the click below
    // would then prove nothing.
    ASSERT_FALSE(c->detailButtonRect().isEmpty());
    // Hits the button and not the row's body, so "accessory" is added to the log without a second
    // "action".
    QTest::mouseClick(c, Qt::LeftButton, {}, c->detailButtonRect().center());
    clock().runAll();
    EXPECT_EQ(log, (QStringList{"action", "accessory"}));

    // Showing the screen again clears the selection.
    s.hide();
    s.show();
    EXPECT_FALSE(table().indexPathForSelectedRow().has_value());
}

TEST_F(QuickTableTest, SwitchFlipsReachSwitchRowsOnly)
{
    QuickTableViewController& s = show();
    int runs = 0;
    auto toggle = std::make_shared<SwitchRow<>>(QStringLiteral("s"), std::nullopt, false, std::nullopt,
                                                RowCustomization(), [&](Row&) { ++runs; });
    auto plain = std::make_shared<TapActionRow<>>(QStringLiteral("t"));
    s.setTableContents({std::make_shared<Section>(QStringLiteral("S"), QList<std::shared_ptr<Row>>{toggle, plain})});

    // The cast gives null when the table made another kind of cell, which the check below reports
    // before the pointer is used.
    auto* switchCell = qobject_cast<SwitchCell*>(cell(0, 0));
    ASSERT_TRUE(switchCell);
    // The screen makes itself the delegate of the switch cells it shows. That is the path a flip
    // takes from the control to the row.
    EXPECT_EQ(switchCell->delegate(), static_cast<SwitchCellDelegate*>(&s));
    // Clicks the control itself and not the cell, since a switch row cannot be selected by a tap
    // on its body.
    QTest::mouseClick(switchCell->switchControl(), Qt::LeftButton);
    EXPECT_TRUE(toggle->switchValue());
    clock().runAll();
    EXPECT_EQ(runs, 1);

    // A switch cell that shows a row which is no switch row changes nothing.
    s.switchCellDidToggle(switchCell, true);  // same value: no action
    auto foreign = std::make_unique<SwitchCell>(TableViewCell::CellStyle::defaultStyle, QStringLiteral("SwitchCell"));
    // This cell is not in the table, so it leads to no row. The value passed is the opposite of
    // the row's true, so a wrong match would show up as a changed value.
    s.switchCellDidToggle(foreign.get(), false);
    EXPECT_TRUE(toggle->switchValue());
    clock().runAll();
    EXPECT_EQ(runs, 1);

    // A navigation row shown by a switch cell: its switch reaches no row.
    s.setTableContents({std::make_shared<Section>(
        QStringLiteral("S"), QList<std::shared_ptr<Row>>{std::make_shared<NavigationRow<SwitchCell>>(
                                 QStringLiteral("n"))})});
    auto* navigationSwitch = qobject_cast<SwitchCell*>(cell(0, 0));
    ASSERT_TRUE(navigationSwitch);
    QTest::mouseClick(navigationSwitch->switchControl(), Qt::LeftButton);
    clock().runAll();
    EXPECT_EQ(runs, 1);
    // The test still owns the row through its shared pointer, so it can be checked after the table
    // has moved on to other contents.
    EXPECT_TRUE(toggle->switchValue());
}

TEST_F(QuickTableTest, TheScreensStylingOverridesTheRowsCustomization)
{
    QuickTableViewController& s = show();
    // Proves that the customization was called. Without it the checks below would also pass if the
    // screen just skipped the closure.
    bool customized = false;
    auto row = std::make_shared<TapActionRow<>>(QStringLiteral("Styled"), std::nullopt,
                                                [&](TableViewCell& c, Row&) {
                                                    customized = true;
                                                    c.setBackgroundColor(Qt::red);
                                                    c.textLabel()->setFont(QFont(QStringLiteral("Serif"), 40));
                                                    c.textLabel()->setText(QStringLiteral("changed"));
                                                });
    s.setTableContents({std::make_shared<Section>(QStringLiteral("S"), QList<std::shared_ptr<Row>>{row})});
    EXPECT_TRUE(customized);
    TableViewCell* c = cell(0, 0);
    // The row's closure set red, a large serif font and another text. The screen styles the cell
    // afterwards, so none of the three is left.
    EXPECT_EQ(c->backgroundColor(), QColor(Qt::transparent));
    EXPECT_EQ(c->textLabel()->text(), QStringLiteral("Styled"));
    // The expected font is derived from the screen's own default, so a change of that font does
    // not break the test. Only the one-pixel letter spacing is fixed here.
    QFont expected = s.defaultFont;
    expected.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    EXPECT_EQ(c->textLabel()->font(), expected);
    // Also catches a default font that is itself the serif one, which the comparison above would
    // let through.
    EXPECT_NE(c->textLabel()->font().family(), QStringLiteral("Serif"));
}

TEST_F(QuickTableTest, CellsAreReusedByIdentifierAcrossReloads)
{
    QuickTableViewController& s = show();
    // Makes a tap-action row for "tap" and a switch row for anything else, with the kind as the
    // title, so the text shows which row a cell was filled from.
    auto build = [](const QStringList& kinds) {
        QList<std::shared_ptr<Row>> rows;
        for (const QString& k : kinds) {
            if (k == "tap")
                rows.append(std::make_shared<TapActionRow<>>(k));
            else
                rows.append(std::make_shared<SwitchRow<>>(k));
        }
        return rows;
    };
    s.setTableContents({std::make_shared<Section>(QStringLiteral("S"), build({"tap", "switch"}))});
    // These pointers are kept across the reload on purpose: comparing addresses is how the test
    // sees that a cell was used again.
    TableViewCell* tap = cell(0, 0);
    TableViewCell* toggle = cell(0, 1);
    // Now one switch row and two tap rows need cells, while one cell of each kind exists. The
    // switch cell moves from row 1 to row 0, and one of the tap rows needs a second cell.
    s.setTableContents({std::make_shared<Section>(QStringLiteral("S"), build({"switch", "tap", "tap"}))});
    EXPECT_EQ(cell(0, 0), toggle);
    // Which of the two tap rows gets the old cell is left open. It must be one of them, and the
    // two must not share it.
    EXPECT_TRUE(cell(0, 1) == tap || cell(0, 2) == tap);
    EXPECT_NE(cell(0, 1), cell(0, 2));
    EXPECT_EQ(cell(0, 0)->reuseIdentifier(), QStringLiteral("SwitchCell"));
    EXPECT_EQ(cell(0, 2)->reuseIdentifier(), QStringLiteral("TapActionCell"));
    EXPECT_EQ(cell(0, 2)->textLabel()->text(), QStringLiteral("tap"));
}

TEST_F(QuickTableTest, FootersShowInDarkGrey)
{
    QuickTableViewController& s = show();
    s.setTableContents({std::make_shared<Section>(QStringLiteral("S"), QList<std::shared_ptr<Row>>{},
                                                  QStringLiteral("Footer text"))});
    ASSERT_TRUE(table().footerLabel(0));
    EXPECT_EQ(table().footerLabel(0)->text(), QStringLiteral("Footer text"));
    // Only looks for the colour within the style sheet, so other rules may be added to it freely.
    EXPECT_TRUE(table().footerLabel(0)->styleSheet().contains(QStringLiteral("#555555")));
}

} // namespace
