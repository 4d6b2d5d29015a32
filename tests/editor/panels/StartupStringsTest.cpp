// Start-up installs the shipped strings table, so a tool strip built after
// launch shows the table's titles; before launch every title is its key.
#include "app/AppDelegate.h"
#include "app/KestruneManager.h"
#include "catalogue/OELoadManager.h"
#include "common/KestruneConfig.h"
#include "editor/panels/FilterToolType.h"
#include "editor/panels/ToolPickerCell.h"
#include "platform/ui/LocalizedString.h"

#include "app/shell/FakeRemoteConfigClient.h"
#include "support/TestEnvironment.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

class StartupStringsTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        services().setRemoteConfig(std::make_shared<FakeRemoteConfigClient>());
        KestruneManager::resetShared();
        KestruneConfig::resetShared();
        platform::ui::setLocalizationTable({});
    }
    void TearDown() override
    {
        KestruneConfig::resetShared();
        KestruneManager::resetShared();
        OELoadManager::resetShared();
        platform::ui::setLocalizationTable({});
    }
};

TEST_F(StartupStringsTest, LaunchLoadsTheShippedTitles)
{
    ToolPickerCell before(QRect(0, 0, 64, 64));
    before.configure(FilterToolType::shadowBlur);
    EXPECT_EQ(before.titleLabel->text(), "SH BLUR");

    AppDelegate app;
    ASSERT_TRUE(app.didFinishLaunchingWithOptions({}));
    OELoadManager::shared().loadData();

    ToolPickerCell cell(QRect(0, 0, 64, 64));
    cell.configure(FilterToolType::shadowBlur);
    EXPECT_EQ(cell.titleLabel->text(), "SH. BLUR");
    EXPECT_EQ(cell.name, QString("shadowBlur"));
    EXPECT_EQ(cell.toolTipText(), QString("Softness of the drop shadow"));
    cell.configure(FilterToolType::reflectionShiftY);
    EXPECT_EQ(cell.titleLabel->text(), "SHIFT Y");
    // A title whose entry repeats its key reads the same either way.
    cell.configure(FilterToolType::color);
    EXPECT_EQ(cell.titleLabel->text(), "HUE");
}

} // namespace
