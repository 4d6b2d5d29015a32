// The settings screen at its sheet size, with the format the session holds
// (PNG) checked.
#include "ScreenRegistry.h"

#include "settings/SettingsViewController.h"

namespace screenshots {

void registerSettingsScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("settings"),
        [](ScreenContext&) -> std::unique_ptr<QWidget> { return std::make_unique<SettingsViewController>(); },
        SettingsViewController::sheetSize);
}

} // namespace screenshots
