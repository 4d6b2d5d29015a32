// A step-driven loading animation; see LoadingStepAnimations.cpp for its drawing.
#pragma once

#include "widgets/feedback/loading/LoadingStepView.h"

#include <QFont>
#include <QStringList>

class LoadingText : public LoadingStepView {
public:
    // From the colour, the size in points and the speed in seconds.
    LoadingText(QColor primaryColor, double size, double speed, QWidget* parent = nullptr);

    // The characters of "Loading...", one text each.
    const QStringList items;
    Appearance appearance(int index, int c) const override;

protected:
    void paintAnimation(QPainter& painter) override;

private:
    QFont letterFont() const;
};
