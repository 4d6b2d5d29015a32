/*
 * Connects the image view's buttons to work that needs a document, the save flow or the presenting
 * screen. The view is built once, on first showing, from copies of the public fields, so those
 * must be set before then. Its actions mostly pass no arguments: the view first puts the picture
 * or project URL into `KestruneUser`, and the methods here read it back.
 */
#include "ai/image/OrvineImageHost.h"

#include "ai/edit/KestruneUpscale.h"
#include "ai/edit/UpscaleView.h"
#include "ai/image/KestruneImageDelegate.h"
#include "ai/image/KestruneUser.h"
#include "ai/image/OrvineImageView.h"
#include "common/Coordinator.h"
#include "platform/ui/Presenter.h"
#include "storage/DocumentManager.h"
#include "storage/PDLDocument.h"
#include "storage/PDLEntry.h"

#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

OrvineImageHost::OrvineImageHost(QWidget* parent) : QWidget(parent), saving(this)
{
    setObjectName(QStringLiteral("OrvineImageHost"));
}

void OrvineImageHost::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void OrvineImageHost::loadViewIfNeeded()
{
    if (!view_)
        viewDidLoad();
}

void OrvineImageHost::viewDidLoad()
{
    // The view stores these callbacks, so each checks a guarded pointer to the host before using
    // it.
    QPointer<OrvineImageHost> self(this);
    OrvineImageView::Actions actions;
    actions.onEditProject = [self] {
        if (self)
            self->editProject();
    };
    actions.onCreateVideo = [self] {
        if (self)
            self->createVideo();
    };
    actions.onSaveMac = [self] {
        if (self)
            self->saveImageToMac(KestruneUser::shared().tempImage);
    };
    actions.dismiss = [self] {
        if (self)
            platform::ui::Presenter::dismiss(self, true);
    };
    actions.presentUpscale = [self](std::function<void()> closed) {
        KestruneUpscale* upscale = self ? UpscaleView::present(self) : nullptr;
        if (!upscale) {
            // `closed` has to run on this path too, because the view refuses another upscale until
            // it is called.
            closed();
            return;
        }
        // Connected without a context object, so the host's own destruction does not cut the link.
        QObject::connect(upscale, &QObject::destroyed, [closed] { closed(); });
    };
    view_ = new OrvineImageView(image, prompt, fileURL, std::move(actions), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Built while the host is being shown, so it is shown by hand.
    view_->show();
}

void OrvineImageHost::editProject()
{
    const std::optional<QUrl> url = KestruneUser::shared().tempFileURL;
    if (!url || !url->isLocalFile())
        return;
    const QString path = url->toLocalFile();
    // The package is opened only to read its records.
    PDLDocument document(path);
    const bool opened = document.open();
    // The records are fetched while the document is open; the shared pointers keep them usable
    // after `close`. Missing data ends the edit with the viewer still up.
    const std::shared_ptr<PDLData> data = opened ? document.data() : nullptr;
    const std::shared_ptr<PDLMetadata> metadata = data ? document.metadata() : nullptr;
    document.close();
    if (!data)
        return;
    // Only the last path component is kept: "/a/b/c" gives "c".
    DocumentManager::sharedDocumentManager().currentDocName = QFileInfo(path).fileName();
    auto entry = std::make_shared<PDLEntry>(path, metadata, PDLDocument::closed, PDLFileVersion::current(path));
    // The delegate is copied out because the host may be gone when the completion runs; the
    // completion therefore uses nothing of `this`.
    KestruneImageDelegate* const reportTo = delegate;
    platform::ui::Presenter::dismiss(this, true, [reportTo, entry] {
        if (reportTo)
            reportTo->openProject(entry);
    });
}

void OrvineImageHost::createVideo()
{
    // The picture is taken before dismissal, so a later change to `tempImage` does not affect what
    // is handed on.
    const QImage picture = KestruneUser::shared().tempImage;
    KestruneImageDelegate* const reportTo = delegate;
    platform::ui::Presenter::dismiss(this, false, [reportTo, picture] {
        if (reportTo)
            reportTo->createVideo(picture);
    });
}

void OrvineImageHost::updatePromptPath() { prompt_path = resultFileStem(prompt); }

void OrvineImageHost::saveImageToMac(const QImage& picture)
{
    Coordinator::shared().setMenuState(MenuState::popupMode);
    // The stem is refreshed first because the save on the next line takes its file name from it.
    updatePromptPath();
    saving.saveImageToFile(picture, prompt_path);
}
