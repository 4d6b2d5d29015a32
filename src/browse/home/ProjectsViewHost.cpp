#include "browse/home/ProjectsViewHost.h"

#include "ai/edit/KestruneUpscale.h"
#include "ai/image/KestruneUser.h"
#include "ai/image/ProjectDelegate.h"
#include "ai/video/ModelManager.h"
#include "browse/home/PopupContentSize.h"
#include "browse/home/ProjectOpening.h"
#include "browse/home/ProjectsView.h"
#include "editor/MainViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/ui/Presenter.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"

#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

ProjectsViewHost::ProjectsViewHost(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectsViewHost"));
    view_ = new ProjectsView([this] { onRecreate(); }, [this] { onEditProject(); }, [this] { onCreateVideo(); },
                             [this] { onUpscale(); }, ModelManager::shared(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void ProjectsViewHost::onRecreate()
{
    platform::debugLog(QStringLiteral("onRecreate"));
    if (delegate)
        delegate->recreateImage(KestruneUser::shared().lastPrompt);
}

void ProjectsViewHost::onCreateVideo()
{
    if (delegate)
        delegate->createVideo(KestruneUser::shared().tempImage);
}

void ProjectsViewHost::onUpscale()
{
    auto* screen = new KestruneUpscale();
    screen->image = KestruneUser::shared().tempImage;
    screen->imageLoaded = true;
    QPointer<ProjectsViewHost> self(this);
    QPointer<QWidget> shown(screen);
    platform::Dispatch::main([self, shown] {
        if (!self || !shown)
            return;
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::formSheet;
        options.preferredContentSize = kPopupContentSize;
        options.animated = false;
        platform::ui::Presenter::present(shown, self, options);
    });
}

void ProjectsViewHost::onEditProject()
{
    QPointer<ProjectsViewHost> self(this);
    project_opening::openPickedProject(self.data(), [self] {
        platform::ui::Presenter::dismiss(self, false, [self] {
            if (self && self->delegate)
                self->delegate->closeBrowser();
        });
    });
}
