// A vertical stack of equal-height rows, each meant to hold `rowSize`
// cells side by side, spaced by `padding`. The icon chooser hosts one.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

class GridComponent : public QWidget {
    Q_OBJECT
public:
    GridComponent(int rowSize, double rowHeight, QWidget* parent = nullptr);

    QList<QWidget*> cells;
    // The row being filled, none until one is made.
    QPointer<QWidget> currentRow;
    const int rowSize;
    const double rowHeight;
    double padding = 30;

    QVBoxLayout* stackLayout() const { return stack_; }

private:
    QVBoxLayout* stack_ = nullptr;
};
