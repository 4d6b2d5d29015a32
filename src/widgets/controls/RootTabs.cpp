/*
 * Finds the root tab bar by walking up through the parent widgets.
 */
#include "widgets/controls/RootTabs.h"

#include <QWidget>

RootTabs* RootTabs::above(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* tabs = dynamic_cast<RootTabs*>(w))
            return tabs;
    return nullptr;
}
