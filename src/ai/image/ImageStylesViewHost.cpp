/*
 * Wraps the picker in a margin-free layout and passes it a callback that dismisses this screen,
 * guarded in case the screen is gone when it runs.
 */
#include "ai/image/ImageStylesViewHost.h"

#include "ai/image/ImageStylesView.h"
#include "platform/ui/Presenter.h"

#include <QPointer>
#include <QVBoxLayout>

ImageStylesViewHost::ImageStylesViewHost(QWidget* parent) : QWidget(parent)
{
    QPointer<ImageStylesViewHost> self(this);
    view_ = new ImageStylesView(
        [self] {
            if (self)
                platform::ui::Presenter::dismiss(self, true);
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}
