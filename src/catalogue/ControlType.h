// One row of "control_types.txt": the help text of an editor control, shown
// as the tool tip of its tool-picker cell.
#pragma once

#include <QString>

class ControlType {
public:
    QString name;
    QString helpText;
};
