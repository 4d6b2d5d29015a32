/*
 * Embeds a settings controller edge to edge in a plain widget and turns the hiding that ends a
 * presentation into a signal.
 */
#include "settings/NewSettingsView.h"

#include "platform/ui/Presenter.h"
#include "settings/SettingsViewController.h"

#include <QVBoxLayout>

NewSettingsView::NewSettingsView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NewSettingsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    controller_ = new SettingsViewController(this);
    // Built at once, so the cover's close button exists before it is shown.
    controller_->loadViewIfNeeded();
    layout->addWidget(controller_);
}

SettingsViewController* NewSettingsView::controller() const { return controller_; }

// A hide for another reason, such as a minimised window, passes the check below without a signal.
void NewSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (platform::ui::Presenter::isBeingDismissed(this))
        emit dismissed();
}
