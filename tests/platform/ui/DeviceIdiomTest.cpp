// Device idiom overrides and the localisation fallback.
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/LocalizedString.h"

#include <gtest/gtest.h>

using namespace platform::ui;

TEST(DeviceIdiom, DesktopIsTheTabletIdiomAndOverridesSwitchIt)
{
    setIdiomOverride(std::nullopt);
    EXPECT_EQ(currentIdiom(), DeviceIdiom::pad);

    setIdiomOverride(DeviceIdiom::phone);
    EXPECT_EQ(currentIdiom(), DeviceIdiom::phone);
    {
        ScopedIdiomOverride mac(DeviceIdiom::mac);
        EXPECT_EQ(currentIdiom(), DeviceIdiom::mac);
    }
    EXPECT_EQ(currentIdiom(), DeviceIdiom::phone) << "the scoped override restores the previous one";

    setIdiomOverride(std::nullopt);
    EXPECT_EQ(currentIdiom(), DeviceIdiom::pad);
}

TEST(LocalizedString, FallsBackToTheKeyUnlessTheTableTranslatesIt)
{
    setLocalizationTable({});
    EXPECT_EQ(localizedString("Photo Saved"), "Photo Saved");
    EXPECT_EQ(localizedString(""), "");

    setLocalizationTable({{"Cancel", "Abbrechen"}});
    EXPECT_EQ(localizedString("Cancel"), "Abbrechen");
    EXPECT_EQ(localizedString("Photo Saved"), "Photo Saved");

    setLocalizationTable({});
    EXPECT_EQ(localizedString("Cancel"), "Cancel");
}
