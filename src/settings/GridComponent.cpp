/*
 * Sets up an empty vertical stack without margins; its spacing is read from padding once, so later
 * changes to padding do not reach the layout.
 */
#include "settings/GridComponent.h"

#include <QVBoxLayout>

GridComponent::GridComponent(int rowSize, double rowHeight, QWidget* parent)
    : QWidget(parent), rowSize(rowSize), rowHeight(rowHeight)
{
    setObjectName(QStringLiteral("GridComponent"));
    setGeometry(0, 0, 0, 0);
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(int(padding));
}
