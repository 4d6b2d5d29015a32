// The settings screen. This first form is the screen's frame with a close button.
#pragma once

#include "ai/image/StandInScreen.h"

class SettingsViewController : public StandInScreen {
    Q_OBJECT
public:
    explicit SettingsViewController(QWidget* parent = nullptr);
};
