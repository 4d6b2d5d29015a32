// Cells from rows: the default set-up (texts, icons and their highlighted
// form, the accessory), and the switch cell.
#include "common/SharedConstants.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/settings-table/NavigationRow.h"
#include "widgets/controls/settings-table/SettingsCellSetup.h"
#include "widgets/controls/settings-table/SwitchRow.h"
#include "widgets/controls/settings-table/TapActionRow.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tests read their expected images through the same resource service that belongs to the test
// environment, so they compare against the real assets and not against copies.
class SettingsCellsTest : public testing_support::ServicesTest {
protected:
    QImage asset(const QString& name) { return services().resources().image(name); }
};

// Records the calls in order, with the reporting cell and the state it sent. The cell pointers are
// not owned and serve only for comparison.
struct SwitchSpy : SwitchCellDelegate {
    QList<std::pair<SwitchCell*, bool>> calls;
    void switchCellDidToggle(SwitchCell* cell, bool isOn) override { calls.append({cell, isOn}); }
};

// Compares pixels after bringing both images to one format, so a different storage format does not
// count as a difference. A null first image matches nothing, not even another null one, so a
// missing asset cannot pass as equal.
bool sameImage(const QImage& a, const QImage& b)
{
    return !a.isNull() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(SettingsCellsTest, ANamedIconShowsTheAssetAndItsHighlightedForm)
{
    const QImage normal = asset(QStringLiteral("settings-globe"));
    const QImage highlighted = asset(QStringLiteral("settings-globe-highlighted"));
    ASSERT_FALSE(normal.isNull());
    ASSERT_FALSE(highlighted.isNull());
    // If the two assets were the same, the checks below could not tell whether the normal and
    // highlighted images had been swapped.
    ASSERT_NE(normal, highlighted);

    TapActionCell cell(TableViewCell::CellStyle::defaultStyle, QStringLiteral("TapActionCell"));
    configureSettingsCellAccessory(cell, TapActionRow<>(QStringLiteral("What's New"),
                                                        Icon(Icon::Named{QStringLiteral("settings-globe")})));
    EXPECT_EQ(cell.textLabel()->text(), QStringLiteral("What's New"));
    EXPECT_TRUE(sameImage(cell.imageView()->image(), normal));
    // The highlighted form is found by name alone: "settings-globe" leads to
    // "settings-globe-highlighted".
    EXPECT_TRUE(sameImage(cell.imageView()->highlightedImage(), highlighted));

    // An asset without a highlighted form leaves the highlighted image empty.
    configureSettingsCellAccessory(cell, TapActionRow<>(QStringLiteral("x"),
                                                        Icon(Icon::Named{QStringLiteral("icon-cancel")})));
    EXPECT_FALSE(cell.imageView()->image().isNull());
    EXPECT_TRUE(cell.imageView()->highlightedImage().isNull());

    // Highlighting the cell shows the highlighted form.
    configureSettingsCellAccessory(cell, TapActionRow<>(QStringLiteral("x"),
                                                        Icon(Icon::Named{QStringLiteral("settings-globe")})));
    cell.setHighlighted(true);
    EXPECT_TRUE(cell.imageView()->isHighlighted());
    // Looks at the pixmap the view really draws, not just at the flag checked above it.
    EXPECT_TRUE(sameImage(cell.imageView()->pixmap().toImage(), highlighted));
}

TEST_F(SettingsCellsTest, IconKindsSetBothImages)
{
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(4, 4, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    struct Case {
        const char* name;
        std::optional<Icon> icon;
        QImage image;
        QImage highlighted;
    };
    // A single image sets no highlighted form, a pair sets both, and a row without an icon has to
    // leave both empty.
    const Case cases[] = {
        {"image", Icon(Icon::Image{red}), red, QImage()},
        {"images", Icon(Icon::Images{red, blue}), red, blue},
        {"none", std::nullopt, QImage(), QImage()},
    };
    TapActionCell cell(TableViewCell::CellStyle::defaultStyle, QStringLiteral("TapActionCell"));
    // Start from a cell that showed both images.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fills the cell with the pair in reversed order first, so an image that the second call
        // fails to replace or clear shows up as the wrong colour.
        configureSettingsCellAccessory(cell, TapActionRow<>(QStringLiteral("a"), Icon(Icon::Images{blue, red})));
        configureSettingsCellAccessory(cell, TapActionRow<>(QStringLiteral("a"), c.icon));
        EXPECT_EQ(cell.imageView()->image(), c.image);
        EXPECT_EQ(cell.imageView()->highlightedImage(), c.highlighted);
    }
}

TEST_F(SettingsCellsTest, DetailTextFillsOrClearsTheDetailLabel)
{
    TableViewCell cell(TableViewCell::CellStyle::value1, QStringLiteral("c"));
    ASSERT_TRUE(cell.detailTextLabel());
    // The label first gets "42". The next row has a detail text of the kind without any text,
    // which must empty the label again.
    configureSettingsCellAccessory(cell, NavigationRow<>(QStringLiteral("t"), DetailText::value1("42")));
    EXPECT_EQ(cell.detailTextLabel()->text(), QStringLiteral("42"));
    configureSettingsCellAccessory(cell, NavigationRow<>(QStringLiteral("t"), DetailText::none()));
    EXPECT_TRUE(cell.detailTextLabel()->text().isEmpty());
    // Fills the label once more, so the next call shows that a row with no detail text at all
    // clears it too.
    configureSettingsCellAccessory(cell, NavigationRow<>(QStringLiteral("t"), DetailText::subtitle("s")));
    configureSettingsCellAccessory(cell, NavigationRow<>(QStringLiteral("t")));
    EXPECT_TRUE(cell.detailTextLabel()->text().isEmpty());
}

TEST_F(SettingsCellsTest, ReuseClearsTheAccessoryViewBeforeTheRowsAccessoryType)
{
    SwitchCell cell(TableViewCell::CellStyle::defaultStyle, QStringLiteral("SwitchCell"));
    SwitchRow<> toggle(QStringLiteral("s"), std::nullopt, true);
    configureSettingsCellAccessory(cell, toggle);
    // This second step puts the switch in as the accessory view. The general set-up runs first
    // because it clears that view.
    cell.configureWithRow(toggle);
    ASSERT_EQ(cell.accessoryView(), cell.switchControl());
    ASSERT_FALSE(cell.switchControl()->isHidden());

    // With a main action but no accessory action, the row asks for a disclosure indicator.
    NavigationRow<> navigation(QStringLiteral("n"), std::nullopt, std::nullopt, {}, [](Row&) {});
    // The same cell now shows another kind of row. If the old view stayed, the switch would still
    // be visible on a row that has no value to switch.
    configureSettingsCellAccessory(cell, navigation);
    EXPECT_EQ(cell.accessoryView(), nullptr);
    EXPECT_TRUE(cell.switchControl()->isHidden());
    EXPECT_EQ(cell.accessoryType(), TableViewCell::AccessoryType::disclosureIndicator);
}

TEST_F(SettingsCellsTest, SwitchCellsFollowSwitchRowsOnlyAndAlwaysShowTheSwitch)
{
    SwitchCell cell(TableViewCell::CellStyle::defaultStyle, QStringLiteral("SwitchCell"));
    // Two calls must give the same control, because state set through one call has to be seen
    // through the next.
    EXPECT_EQ(cell.switchControl(), cell.switchControl());
    EXPECT_EQ(cell.switchControl()->onTintColor(), indigoColor());
    EXPECT_EQ(cell.textLabel()->wordWrap(), true);

    cell.configureWithRow(SwitchRow<>(QStringLiteral("on"), std::nullopt, true));
    EXPECT_TRUE(cell.switchControl()->isOn());
    // Takes the switch out, so the check after the next call shows that configureWithRow puts it
    // back even for a row that is no switch row.
    cell.setAccessoryView(nullptr);
    // A row that is no switch row leaves the state as it was.
    cell.configureWithRow(TapActionRow<>(QStringLiteral("tap")));
    EXPECT_TRUE(cell.switchControl()->isOn());
    EXPECT_EQ(cell.accessoryView(), cell.switchControl());
    cell.configureWithRow(SwitchRow<>(QStringLiteral("off"), std::nullopt, false));
    EXPECT_FALSE(cell.switchControl()->isOn());
}

TEST_F(SettingsCellsTest, FlippingTheSwitchTellsTheDelegateIfAny)
{
    auto cell = std::make_unique<SwitchCell>(TableViewCell::CellStyle::defaultStyle, QStringLiteral("SwitchCell"));
    // The row's value defaults to off. The first click therefore turns the switch on with no
    // delegate set, and the second turns it off and is reported as false.
    cell->configureWithRow(SwitchRow<>(QStringLiteral("s")));
    cell->resize(320, 44);
    cell->show();
    SwitchControl* control = cell->switchControl();
    // No delegate: the flip is dropped.
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_TRUE(control->isOn());

    SwitchSpy spy;
    cell->setDelegate(&spy);
    QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_EQ(spy.calls.size(), 1);
    EXPECT_EQ(spy.calls[0].first, cell.get());
    EXPECT_FALSE(spy.calls[0].second);

    // Setting the state in code tells nobody.
    control->setOn(true);
    // The count is still 1, from the second click. Otherwise setting a cell up from its row would
    // look like a flip made by the user.
    EXPECT_EQ(spy.calls.size(), 1);
}

} // namespace
