// The host of the video-creation screen. This first form is the screen's frame.
#pragma once

#include "ai/image/StandInScreen.h"

class CreateVideoViewHost : public StandInScreen {
    Q_OBJECT
public:
    explicit CreateVideoViewHost(QWidget* parent = nullptr);
};
