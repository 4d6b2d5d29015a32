#include "editor/panels/AdjustmentsViewHostViewController.h"

#include "editor/panels/AdjustmentsView.h"

#include <QVBoxLayout>

AdjustmentsViewHostViewController::AdjustmentsViewHostViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Adjustments"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new AdjustmentsView(this);
    layout->addWidget(view_);
}
