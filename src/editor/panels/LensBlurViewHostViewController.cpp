/*
 * Lets a LensBlurView fill the whole host through a layout without margins; the host owns it as
 * its Qt parent.
 */
#include "editor/panels/LensBlurViewHostViewController.h"

#include "editor/panels/LensBlurView.h"

#include <QVBoxLayout>

LensBlurViewHostViewController::LensBlurViewHostViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Lens Blur"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new LensBlurView(this);
    layout->addWidget(view_);
}
