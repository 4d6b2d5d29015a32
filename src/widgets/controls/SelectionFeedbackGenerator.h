// The selection feedback a control gives when a value reaches a stop.
// Desktops have no haptic engine, so a selection change is only counted and
// announced.
#pragma once

#include <QObject>

class SelectionFeedbackGenerator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void selectionChanged();
    int selectionCount() const { return count_; }

signals:
    void selected();

private:
    int count_ = 0;
};
