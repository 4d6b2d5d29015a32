/*
 * Embeds the home screen and carries out its three callbacks through presentations and calls on
 * the delegate. A picked image arrives through importPhoto and a dropped one through the shared
 * user's tempImage; both set the menu to edit mode, reach the delegate and close through
 * dismissFromHost. Project opening is left to project_opening, which receives the same closing
 * step as its callback. Queued steps check a QPointer first, since the host may be gone by then.
 */
#include "browse/home/HomeViewHostViewController.h"

#include "ai/image/KestruneDelegate.h"
#include "ai/image/KestruneUser.h"
#include "browse/home/HomeView.h"
#include "browse/home/ProjectOpening.h"
#include "common/Coordinator.h"
#include "editor/MainViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"

#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

HomeViewHostViewController::HomeViewHostViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeViewHostViewController"));
}

HomeViewHostViewController::~HomeViewHostViewController() = default;

void HomeViewHostViewController::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void HomeViewHostViewController::loadViewIfNeeded()
{
    // homeView_ doubles as the loaded flag, so later showings keep the same screen and leave the
    // menu state alone.
    if (homeView_)
        return;
    Coordinator::shared().menuState = MenuState::popupMode;
    homeView_ = new HomeView([this] { presentPhotoPicker(); }, [this] { editDroppedImage(); },
                             [this] { openProject(); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(homeView_);
    // Qt does not show a child that is added to an already visible parent, which is the case when
    // loading happens inside showEvent.
    if (isVisible())
        homeView_->show();
}

void HomeViewHostViewController::presentPhotoPicker()
{
    if (KestrunePicker::isOpenFor(this))
        return;
    auto* picker = new KestrunePicker();
    picker->showCamera = false;
    picker->photoDelegate = this;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = kPopupContentSize;
    options.animated = false;
    platform::ui::Presenter::present(picker, this, options);
}

void HomeViewHostViewController::importPhoto(const QImage& image)
{
    QPointer<HomeViewHostViewController> self(this);
    platform::Dispatch::main([self, image] {
        if (!self)
            return;
        Coordinator::shared().menuState = MenuState::editMode;
        if (self->delegate)
            self->delegate->useImage(image, QString());
    });
    // Closing is a separate turn queued after the hand-over, so the delegate has the image first.
    // The host is checked again because it may have gone between the two turns.
    platform::Dispatch::main([self] {
        if (self)
            self->dismissFromHost();
    });
}

void HomeViewHostViewController::editDroppedImage()
{
    QPointer<HomeViewHostViewController> self(this);
    platform::Dispatch::main([self] {
        if (!self)
            return;
        Coordinator::shared().menuState = MenuState::editMode;
        if (self->delegate)
            self->delegate->useImage(KestruneUser::shared().tempImage, QString());
        self->dismissFromHost();
    });
}

void HomeViewHostViewController::openProject()
{
    QPointer<HomeViewHostViewController> self(this);
    project_opening::openPickedProject(self.data(), [self] {
        if (self)
            self->dismissFromHost();
    });
}

void HomeViewHostViewController::dismissFromHost()
{
    // A screen the host presents, such as the picker, is closed alone. Without one, the walk
    // starts at the host itself and closes the nearest presentation around it.
    if (platform::ui::Presenter::presentedScreen(this)) {
        platform::ui::Presenter::dismiss(this, false);
        return;
    }
    for (QWidget* w = this; w; w = w->parentWidget()) {
        if (platform::ui::Presenter::isPresented(w)) {
            platform::ui::Presenter::dismiss(w, false);
            return;
        }
    }
}
