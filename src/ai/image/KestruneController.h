// The prompt-to-image screen. This first form is the screen's frame; the
// tab bar creates it and makes itself its delegate.
#pragma once

#include "ai/image/StandInScreen.h"

class KestruneDelegate;

class KestruneController : public StandInScreen {
    Q_OBJECT
public:
    explicit KestruneController(QWidget* parent = nullptr);
    KestruneDelegate* delegate = nullptr;
};
