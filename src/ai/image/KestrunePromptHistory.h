// The prompt-history screen. This first form shows the stored history text.
#pragma once

#include "ai/image/StandInScreen.h"

class KestrunePromptHistory : public StandInScreen {
    Q_OBJECT
public:
    explicit KestrunePromptHistory(QWidget* parent = nullptr);
};
