// A step-driven loading animation; see LoadingStepAnimations.cpp for its drawing.
#pragma once

#include "widgets/feedback/loading/LoadingStepView.h"


class LoadingFiveLinesPulse : public LoadingStepView {
public:
    // From the colour, the size in points and the speed in seconds.
    LoadingFiveLinesPulse(QColor primaryColor, double size, double speed, QWidget* parent = nullptr);

    Appearance appearance(int index, int c) const override;
    int nextCounter(int c) const override;

protected:
    void paintAnimation(QPainter& painter) override;
};
