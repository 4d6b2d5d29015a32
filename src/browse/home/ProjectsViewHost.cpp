/*
 * Embeds the browser and routes its four callbacks: recreate and create video go to the delegate,
 * upscale to a tool screen, edit through the project opener. Picture and prompt are not passed as
 * arguments but read from the shared KestruneUser at the moment of the call, so they must be set
 * there before a callback fires.
 */
#include "browse/home/ProjectsViewHost.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/ProjectDelegate.h"
#include "ai/launcher/ToolLauncher.h"
#include "ai/video/ModelManager.h"
#include "browse/home/ProjectOpening.h"
#include "browse/home/ProjectsView.h"
#include "editor/MainViewController.h"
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
    ToolLauncher::present(GenerativeTool::upscale, KestruneUser::shared().tempImage, this, nullptr,
                          {.nextTurn = true});
}

void ProjectsViewHost::onEditProject()
{
    // The guarded pointer turns null when the host is destroyed. Both lambdas may run after that,
    // so the inner one tests it again before it reads the delegate.
    QPointer<ProjectsViewHost> self(this);
    project_opening::openPickedProject(self.data(), [self] {
        platform::ui::Presenter::dismiss(self, false, [self] {
            if (self && self->delegate)
                self->delegate->closeBrowser();
        });
    });
}
