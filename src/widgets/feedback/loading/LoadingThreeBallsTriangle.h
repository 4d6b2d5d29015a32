// A flag-driven loading animation; see LoadingFlagAnimations.cpp for its drawing.
#pragma once

#include "widgets/feedback/loading/LoadingFlagView.h"

class LoadingThreeBallsTriangle : public LoadingFlagView {
public:
    LoadingThreeBallsTriangle(double timing, int maxCounter, QSizeF frame, QColor primaryColor, QWidget* parent = nullptr);

protected:
    void paintAnimation(QPainter& painter) override;
};
