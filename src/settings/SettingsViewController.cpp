#include "settings/SettingsViewController.h"

#include "platform/ui/Presenter.h"

#include <QPushButton>
#include <QVBoxLayout>

SettingsViewController::SettingsViewController(QWidget* parent) : StandInScreen(QStringLiteral("SETTINGS"), parent)
{
    content->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Done"), this);
    content->addWidget(close, 0, Qt::AlignHCenter);
    connect(close, &QPushButton::clicked, this, [this] { platform::ui::Presenter::dismiss(this, true); });
}
