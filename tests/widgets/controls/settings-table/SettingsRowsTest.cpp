// The settings-table model: what each kind of row derives (cell style,
// reuse identifier, accessory, selectability), radio sections, queued
// actions and equality.
#include "support/TestEnvironment.h"
#include "widgets/controls/settings-table/NavigationRow.h"
#include "widgets/controls/settings-table/OptionRow.h"
#include "widgets/controls/settings-table/RadioSection.h"
#include "widgets/controls/settings-table/SwitchRow.h"
#include "widgets/controls/settings-table/TapActionRow.h"

#include <QImage>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// A cell class private to this file.
class FileLocalCell : public TapActionCell {
public:
    using TapActionCell::TapActionCell;
};

} // namespace

namespace kit_test {
// A named namespace stays part of the reuse identifier, as "kit_test::NamespacedCell", while a
// class in an unnamed namespace is reduced to its bare name.
class NamespacedCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
};
} // namespace kit_test

namespace {

using Accessory = TableViewCell::AccessoryType;
using Style = TableViewCell::CellStyle;
using Option = OptionRow<TapActionCell>;

// A radio section can only be made from option rows.
static_assert(!std::is_constructible_v<RadioSection, std::optional<QString>, QList<std::shared_ptr<Row>>,
                                       std::optional<QString>>);
// The counterpart of the check above: the two differ only in the type of the list, so it is the
// plain row list that gets refused and not one of the other arguments.
static_assert(std::is_constructible_v<RadioSection, std::optional<QString>,
                                      QList<std::shared_ptr<OptionRowCompatible>>, std::optional<QString>>);

// Adds nothing of its own. The tests need the environment for its clock(), on which the queued row
// actions wait.
class SettingsRowsTest : public testing_support::ServicesTest {};

TEST_F(SettingsRowsTest, ReuseIdentifiersFollowTheCellClassAndDetailText)
{
    struct Case {
        const char* name;
        QString identifier;
        QString expected;
    };
    const RowAction act = [](Row&) {};
    // A navigation row adds the style of its detail text to the identifier, so cells made in
    // different styles are not mixed up on reuse. Having no detail text gives no suffix, while
    // DetailText::none() gives ".default". Switch and option rows keep the plain class name
    // whatever their detail text is.
    const Case cases[] = {
        {"tap-action cell", TapActionRow<>(QStringLiteral("a")).cellReuseIdentifier(), QStringLiteral("TapActionCell")},
        {"switch cell", SwitchRow<>(QStringLiteral("a")).cellReuseIdentifier(), QStringLiteral("SwitchCell")},
        {"file-local class", TapActionRow<FileLocalCell>(QStringLiteral("a")).cellReuseIdentifier(),
         QStringLiteral("FileLocalCell")},
        {"namespaced class", NavigationRow<kit_test::NamespacedCell>(QStringLiteral("a")).cellReuseIdentifier(),
         QStringLiteral("kit_test::NamespacedCell")},
        {"navigation, no detail", NavigationRow<>(QStringLiteral("a")).cellReuseIdentifier(),
         QStringLiteral("TableViewCell")},
        {"navigation, value1",
         NavigationRow<>(QStringLiteral("a"), DetailText::value1(QStringLiteral("x"))).cellReuseIdentifier(),
         QStringLiteral("TableViewCell.value1")},
        {"navigation, none", NavigationRow<>(QStringLiteral("a"), DetailText::none()).cellReuseIdentifier(),
         QStringLiteral("TableViewCell.default")},
        {"navigation, subtitle",
         NavigationRow<>(QStringLiteral("a"), DetailText::subtitle(QStringLiteral("x"))).cellReuseIdentifier(),
         QStringLiteral("TableViewCell.subtitle")},
        {"switch row ignores detail text",
         SwitchRow<>(QStringLiteral("a"), DetailText::value2(QStringLiteral("x"))).cellReuseIdentifier(),
         QStringLiteral("SwitchCell")},
        {"option row ignores detail text",
         Option(QStringLiteral("a"), DetailText::value1(QStringLiteral("x"))).cellReuseIdentifier(),
         QStringLiteral("TapActionCell")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.identifier, c.expected) << c.name;
}

TEST_F(SettingsRowsTest, NavigationRowsDeriveStyleAccessoryAndSelectability)
{
    // The two flags say which closures the row is given; the last three fields are what the row
    // must derive from them and from the detail text.
    struct Case {
        const char* name;
        bool action;
        bool accessoryAction;
        std::optional<DetailText> detail;
        Accessory accessory;
        bool selectable;
        Style style;
    };
    // The four combinations of actions give four different accessories. Selectability follows the
    // main action alone, so a row with only an accessory action cannot be selected. The style
    // comes from the detail text, and both a missing one and none() lead to the default style.
    const Case cases[] = {
        {"both actions", true, true, std::nullopt, Accessory::detailDisclosureButton, true, Style::defaultStyle},
        {"action only", true, false, DetailText::subtitle("s"), Accessory::disclosureIndicator, true, Style::subtitle},
        {"accessory only", false, true, DetailText::value1("v"), Accessory::detailButton, false, Style::value1},
        {"neither", false, false, DetailText::value2("v"), Accessory::none, false, Style::value2},
        {"none detail", true, false, DetailText::none(), Accessory::disclosureIndicator, true, Style::defaultStyle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty RowAction counts as no action, so a row built with one must behave as if the
        // argument had been left out.
        NavigationRow<> row(QStringLiteral("Row"), c.detail, std::nullopt, {},
                            c.action ? RowAction([](Row&) {}) : RowAction(),
                            c.accessoryAction ? RowAction([](Row&) {}) : RowAction());
        EXPECT_EQ(row.accessoryType(), c.accessory);
        EXPECT_EQ(row.isSelectable(), c.selectable);
        EXPECT_EQ(row.cellStyle(), c.style);
    }
}

TEST_F(SettingsRowsTest, FixedKindsOfRowAnswerTheirFixedValues)
{
    TapActionRow<> tapWithout(QStringLiteral("t"));
    TapActionRow<> tapWith(QStringLiteral("t"), std::nullopt, {}, [](Row&) {});
    // For this kind of row the action alone decides: without one there is nothing a tap could do.
    EXPECT_FALSE(tapWithout.isSelectable());
    EXPECT_TRUE(tapWith.isSelectable());
    EXPECT_EQ(tapWith.accessoryType(), Accessory::none);
    EXPECT_FALSE(tapWith.detailText().has_value());

    SwitchRow<> toggle(QStringLiteral("s"), std::nullopt, true, std::nullopt, {}, [](Row&) {});
    // Stays unselectable although it has an action, because that action belongs to a change of the
    // value and not to a tap on the row.
    EXPECT_FALSE(toggle.isSelectable());
    EXPECT_EQ(toggle.accessoryType(), Accessory::none);

    Option option(QStringLiteral("o"));
    // Selectable without any action, since the tap itself has an effect: it changes the checked
    // state.
    EXPECT_TRUE(option.isSelectable());
    EXPECT_EQ(option.accessoryType(), Accessory::none);
    // The checkmark is derived from the state, so the accessory changes with it and is not set
    // separately.
    option.setSelected(true);
    EXPECT_EQ(option.accessoryType(), Accessory::checkmark);
}

TEST_F(SettingsRowsTest, ValueChangesQueueTheActionOnceAndSameValuesRunNothing)
{
    int switchRuns = 0;
    int optionRuns = 0;
    SwitchRow<> toggle(QStringLiteral("s"), std::nullopt, false, std::nullopt, {}, [&](Row&) { ++switchRuns; });
    Option option(QStringLiteral("o"), std::nullopt, false, std::nullopt, {}, [&](Row&) { ++optionRuns; });

    // Both rows are already off, so these calls change nothing. Draining the queue then shows that
    // no action was waiting.
    toggle.setSwitchValue(false);
    option.setSelected(false);
    clock().runAll();
    EXPECT_EQ(switchRuns, 0);
    EXPECT_EQ(optionRuns, 0);

    toggle.setSwitchValue(true);
    option.setSelected(true);
    // Never inside the setter.
    EXPECT_EQ(switchRuns, 0);
    EXPECT_EQ(optionRuns, 0);
    // One change gives one run per row, and only once the queue is drained.
    clock().runAll();
    EXPECT_EQ(switchRuns, 1);
    EXPECT_EQ(optionRuns, 1);

    // The action in force when the work runs is the one called.
    int replaced = 0;
    // Queues work while the first action is still set, and the next line replaces it before the
    // queue runs. The count of the first action therefore stays at 1 and the new one runs once.
    toggle.setSwitchValue(false);
    toggle.setAction([&](Row&) { ++replaced; });
    clock().runAll();
    EXPECT_EQ(switchRuns, 1);
    EXPECT_EQ(replaced, 1);
}

TEST_F(SettingsRowsTest, ARowGoneBeforeItsQueuedActionRunsNothing)
{
    int runs = 0;
    {
        // This pointer is the row's only owner here, so the row is destroyed at the end of the
        // block while its action is still queued. The queue must neither keep the row alive nor
        // call into it afterwards.
        auto option = std::make_shared<Option>(QStringLiteral("o"), std::nullopt, false, std::nullopt,
                                               RowCustomization(), [&](Row&) { ++runs; });
        option->setSelected(true);
    }
    clock().runAll();
    EXPECT_EQ(runs, 0);
}

// Builds a radio section from a list of starting states and logs every action its options run. The
// options are also kept under their own type, so tests can reach them by index. The closures hold
// a pointer to this object, so it must not be copied or moved while they can still run.
struct RadioFixture {
    QList<std::shared_ptr<Option>> options;
    QStringList log;
    std::shared_ptr<RadioSection> section;

    RadioFixture(const QList<bool>& selected, bool alwaysOne)
    {
        // A second list with the same rows is needed, because the section takes its options only
        // as OptionRowCompatible pointers.
        QList<std::shared_ptr<OptionRowCompatible>> list;
        int i = 0;
        for (bool on : selected) {
            // The index serves both as the title and as the label in the log, so "2+" means that
            // the third option was found checked.
            const QString name = QString::number(i++);
            auto option = std::make_shared<Option>(name, std::nullopt, on, std::nullopt, RowCustomization(),
                                                   [this, name](Row& row) {
                                                       // Writes down the state at the time the action runs,
                                                       // not at the time of the change: "+" for checked and
                                                       // "-" for unchecked.
                                                       log.append(name + (dynamic_cast<Option&>(row).isSelected()
                                                                              ? QStringLiteral("+")
                                                                              : QStringLiteral("-")));
                                                   });
            options.append(option);
            list.append(option);
        }
        // A section starts out with the always-one rule on, so only the other case needs a call.
        // Leaving the setter alone otherwise also matters, since calling it may check the first
        // option.
        section = std::make_shared<RadioSection>(QStringLiteral("R"), list, std::nullopt);
        if (!alwaysOne)
            section->setAlwaysSelectsOneOption(false);
    }
    // Gives the checked states in row order, so that a test can compare the whole section at once.
    QList<bool> flags() const
    {
        QList<bool> out;
        for (const auto& o : options)
            out.append(o->isSelected());
        return out;
    }
};

TEST_F(SettingsRowsTest, RadioTogglesReportChangedRowsAndRunActionsInOrder)
{
    // A case starts from the given states and toggles the option at index tap. It then expects the
    // set of changed indexes, the states afterwards and the log of actions.
    struct Case {
        const char* name;
        QList<bool> start;
        bool alwaysOne;
        int tap;
        QSet<int> changed;
        QList<bool> after;
        QStringList actions;
    };
    // In the first case option 0 goes off and option 2 comes on, so both indexes are reported.
    // Tapping the only checked option changes nothing under the always-one rule, but unchecks it
    // when the rule is off. In the last case two options start checked, which the constructor
    // allows; choosing option 2 clears both, so all three rows change.
    const Case cases[] = {
        {"select 2 while 0 is selected", {true, false, false}, true, 2, {0, 2}, {false, false, true}, {"0-", "2+"}},
        {"selected option, always one", {false, true, false}, true, 1, {}, {false, true, false}, {}},
        {"selected option, deselection allowed", {false, true, false}, false, 1, {1}, {false, false, false}, {"1-"}},
        {"nothing selected yet", {false, false, false}, true, 1, {1}, {false, true, false}, {"1+"}},
        {"two selected collapse to one", {true, true, false}, false, 2, {0, 1, 2}, {false, false, true},
         {"0-", "1-", "2+"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadioFixture radio(c.start, c.alwaysOne);
        // Runs and forgets whatever building the section may have queued, so the log below holds
        // only what the toggle caused.
        clock().runAll();
        radio.log.clear();
        EXPECT_EQ(radio.section->toggleOption(*radio.options[c.tap]), c.changed);
        EXPECT_EQ(radio.flags(), c.after);
        // The states have changed by now, but the actions are still queued. The log fills only
        // with the next drain.
        EXPECT_TRUE(radio.log.isEmpty());
        clock().runAll();
        // Order counts here: the options that were unchecked log before the one that was chosen,
        // as in "0-", "1-", "2+".
        EXPECT_EQ(radio.log, c.actions);
    }
}

TEST_F(SettingsRowsTest, ForeignOptionsFlipButReportNoIndex)
{
    RadioFixture radio({true, false}, true);
    Option stranger(QStringLiteral("x"));
    // The foreign option is switched on and option 0 is unchecked as usual. Only index 0 is
    // reported, because the foreign option has no index in this section.
    EXPECT_EQ(radio.section->toggleOption(stranger), (QSet<int>{0}));
    EXPECT_TRUE(stranger.isSelected());
    EXPECT_FALSE(radio.options[0]->isSelected());
}

TEST_F(SettingsRowsTest, AlwaysSelectsOneOptionChecksTheFirstOnlyWhenNothingIsChecked)
{
    // With the rule off, a section may have nothing checked, and both lookups must then say so: no
    // index and a null option.
    RadioFixture none({false, false}, false);
    EXPECT_FALSE(none.section->firstSelectedIndex().has_value());
    EXPECT_EQ(none.section->firstSelectedOption(), nullptr);
    // Made with nothing checked and the flag on from construction: nothing checked.
    RadioFixture fresh({false, false}, true);
    EXPECT_FALSE(fresh.section->firstSelectedIndex().has_value());

    // Turning the rule on is what enforces it: with nothing checked, option 0 gets checked. This
    // counts as a normal change, so its action is queued and logs "0+".
    none.section->setAlwaysSelectsOneOption(true);
    EXPECT_EQ(none.flags(), (QList<bool>{true, false}));
    clock().runAll();
    EXPECT_EQ(none.log, QStringList{"0+"});

    RadioFixture second({false, true}, false);
    // Option 1 is already checked and satisfies the rule, so the first option is left alone and
    // the choice is kept.
    second.section->setAlwaysSelectsOneOption(true);
    EXPECT_EQ(second.flags(), (QList<bool>{false, true}));
    EXPECT_EQ(second.section->firstSelectedIndex(), 1);
    EXPECT_EQ(second.section->firstSelectedOption(), second.options[1]);
}

TEST_F(SettingsRowsTest, RadioRowsAcceptOnlyOptionRows)
{
    RadioFixture radio({true, false}, true);
    EXPECT_EQ(radio.section->rows().size(), 2);
    // Compares addresses: the section's rows are the very objects it was given, so a change made
    // through one side is seen on the other.
    EXPECT_EQ(radio.section->rows()[1].get(), radio.options[1].get());

    // One row that is no option row makes the whole list unacceptable. The valid option "a" is not
    // taken over either, and the section keeps its old two.
    radio.section->setRows({std::make_shared<Option>(QStringLiteral("a")),
                            std::make_shared<TapActionRow<>>(QStringLiteral("b"))});
    EXPECT_EQ(radio.section->options().size(), 2);
    EXPECT_EQ(radio.section->options()[0].get(), radio.options[0].get());

    auto only = std::make_shared<Option>(QStringLiteral("only"));
    // A list made up of option rows only is accepted and replaces the old options completely, here
    // going from two to one.
    radio.section->setRows({only});
    ASSERT_EQ(radio.section->options().size(), 1);
    EXPECT_EQ(radio.section->options()[0].get(), only.get());
}

TEST_F(SettingsRowsTest, EqualityComparesContentNotClosures)
{
    const QImage a(2, 2, QImage::Format_ARGB32);
    const QImage b(2, 2, QImage::Format_ARGB32);
    const RowAction one = [](Row&) {};
    const RowAction two = [](Row&) {};
    const RowCustomization look = [](TableViewCell&, Row&) {};

    // The two sides have different actions and only one has a customization, yet they are equal,
    // since closures play no part in the comparison.
    EXPECT_TRUE(Option(QStringLiteral("o"), std::nullopt, true, Icon(Icon::Named{"n"}), {}, one) ==
                Option(QStringLiteral("o"), std::nullopt, true, Icon(Icon::Named{"n"}), look, two));
    // The checked state is part of the content, so the same option compares as different before
    // and after a tap.
    EXPECT_FALSE(Option(QStringLiteral("o"), std::nullopt, true) == Option(QStringLiteral("o"), std::nullopt, false));
    EXPECT_FALSE(Option(QStringLiteral("o")) == Option(QStringLiteral("o"), std::nullopt, false, Icon(Icon::Named{"n"})));
    EXPECT_TRUE(Option(QStringLiteral("o"), std::nullopt, false, Icon(Icon::Image{a})) ==
                Option(QStringLiteral("o"), std::nullopt, false, Icon(Icon::Image{a})));
    EXPECT_FALSE(Option(QStringLiteral("o"), std::nullopt, false, Icon(Icon::Image{a})) ==
                 Option(QStringLiteral("o"), std::nullopt, false, Icon(Icon::Image{b})));

    EXPECT_TRUE(SwitchRow<>(QStringLiteral("s"), DetailText::value1("d"), true, std::nullopt, {}, one) ==
                SwitchRow<>(QStringLiteral("s"), DetailText::value1("d"), true, std::nullopt, {}, two));
    // The switch value counts just as the checked state does for options.
    EXPECT_FALSE(SwitchRow<>(QStringLiteral("s"), std::nullopt, true) ==
                 SwitchRow<>(QStringLiteral("s"), std::nullopt, false));
    // The kind of detail text is the same here, so only the text itself makes the difference.
    // Switch rows ignore it for their identifier but not for equality.
    EXPECT_FALSE(SwitchRow<>(QStringLiteral("s"), DetailText::value1("d")) ==
                 SwitchRow<>(QStringLiteral("s"), DetailText::value1("e")));

    // One side has both actions and the other has none. They would show different accessories and
    // still compare as equal.
    EXPECT_TRUE(NavigationRow<>(QStringLiteral("n"), DetailText::none(), std::nullopt, {}, one, two) ==
                NavigationRow<>(QStringLiteral("n"), DetailText::none(), std::nullopt, look, {}, {}));
    // Same text in a different style: the kind of detail text counts, not only what it says.
    EXPECT_FALSE(NavigationRow<>(QStringLiteral("n"), DetailText::subtitle("x")) ==
                 NavigationRow<>(QStringLiteral("n"), DetailText::value1("x")));
    // One row can be selected and the other cannot, because only one has an action. Equality
    // therefore does not mean that two rows react alike to a tap.
    EXPECT_TRUE(TapActionRow<>(QStringLiteral("t"), std::nullopt, {}, one) == TapActionRow<>(QStringLiteral("t")));
    EXPECT_FALSE(TapActionRow<>(QStringLiteral("t")) == TapActionRow<>(QStringLiteral("u")));

    EXPECT_TRUE(DetailText::none() == DetailText::none());
    EXPECT_FALSE(DetailText::value1("a") == DetailText::value2("a"));
    EXPECT_TRUE(Subtitle::belowTitle("a") == Subtitle::belowTitle("a"));
    // The placement is compared along with the text, so two subtitles that both read "a" still
    // differ.
    EXPECT_FALSE(Subtitle::rightAligned("a") == Subtitle::leftAligned("a"));
    EXPECT_FALSE(Subtitle::rightAligned("a") == Subtitle::rightAligned("b"));
}

} // namespace
