#include "settings/SettingsViewController.h"

#include "platform/ui/Presenter.h"

#include <QPushButton>
#include <QVBoxLayout>

SettingsViewController::SettingsViewController(QWidget* parent) : StandInScreen(QStringLiteral("SETTINGS"), parent)
{
    content->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Done"), this);
    content->addWidget(close, 0, Qt::AlignHCenter);
    // Done closes the presentation that holds the screen: the screen itself
    // when it is presented, or the cover that embeds it.
    connect(close, &QPushButton::clicked, this, [this] {
        QWidget* holder = this;
        while (holder && !platform::ui::Presenter::isPresented(holder))
            holder = holder->parentWidget();
        platform::ui::Presenter::dismiss(holder ? holder : this, true);
    });
}
