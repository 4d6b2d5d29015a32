// A flag-driven loading animation; see LoadingFlagAnimations.cpp for its drawing.
#pragma once

#include "widgets/feedback/loading/LoadingFlagView.h"

class LoadingBar : public LoadingFlagView {
public:
    LoadingBar(double timing, int maxCounter, QSizeF frame, QColor primaryColor, QWidget* parent = nullptr);

protected:
    void paintAnimation(QPainter& painter) override;
};
