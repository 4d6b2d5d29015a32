/*
 * An empty widget that just gives itself an object name.
 */
#include "browse/explore/ExploreViewController.h"

ExploreViewController::ExploreViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExploreViewController"));
}
