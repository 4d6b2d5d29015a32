// The home action sheet's scene, built in code: the panel with its header
// ("Options" and the close button) and a list of three rows, Import Photo…,
// Projects and Settings, which do what the home screen does for them. The
// home screen installs `instantiateHomeAlertActionSheetVC` as the factory of
// the home navigation bar's more-options sheet.
#pragma once

#include <QString>

class HomeActionSheetVC;
class QWidget;

namespace HomeActionSheet {

// The identifier the scene is made under.
inline constexpr const char* sheetIdentifier = "HomeAlertActionSheetVC";

// A new sheet controller with every outlet connected and its view loaded;
// nullptr for any other identifier.
HomeActionSheetVC* instantiateViewController(const QString& identifier);
QWidget* instantiateHomeAlertActionSheetVC();

// Makes the home navigation bar's more-options button show this sheet.
void install();

} // namespace HomeActionSheet
