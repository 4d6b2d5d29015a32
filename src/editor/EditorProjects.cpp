// Opening a project in the editor: a package's content record becomes the
// editing state on screen. The photo and its sky mask are installed at once;
// on the next main-queue turn the image properties become live and the layers
// are rebuilt in layer order, an image state of the project winning over the
// stored properties; 0.2 s later the editor returns to its start state with
// an empty undo history. Opening a library entry reads its package on a
// worker and comes back to the main queue with the record.
//
// Before another project takes the canvas, the canvas is written into the
// project it shows; a save that fails is reported and nothing is replaced.
// A record the editor cannot show is refused before anything changes. A
// record whose layers or properties cannot be read is shown as far as it
// goes, and the canvas is detached from its package, so that no later save
// writes the partial canvas over it: the next save makes a new project.
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "model/ElementStore.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "model/SessionManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/LogCategories.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/LocalizedString.h"
#include "render/KestruneCore.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"

#include <QDebug>
#include <QFileInfo>

namespace {

using platform::ui::localizedString;

KestruneCore* renderCore() { return dynamic_cast<KestruneCore*>(RenderCoreInterface::shared()); }

void showErrorAlert(MainViewController* editor, const QString& text)
{
    auto* alert = new PDLAlertController(QStringLiteral("Error"), localizedString(text));
    alert->addAction(new PDLAlertAction(localizedString(QStringLiteral("OK")), PDLAlertActionStyle::normal));
    alert->present(editor, true);
}

enum class CanvasProject { none, saved, isIncoming, failed };

// Writes the canvas into the project it shows before another takes its
// place. The caller has already named the incoming project current, so the
// canvas's own project is the one the session names (a canvas detached from
// its package has none). Afterwards the incoming project is current again,
// unless the save failed: then the canvas's project stays current.
CanvasProject saveCanvasProject(MainViewController& editor, const std::optional<QString> incoming)
{
    const std::optional<QString> shown = SessionManager::shared().projectFilename;
    KestruneCore* core = renderCore();
    if (!shown || editor.projectDetached || !core || !core->image())
        return CanvasProject::none;
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    library.currentDocName = shown;
    if (editor.saveProject() == MainViewController::SaveResult::failed)
        return CanvasProject::failed;
    if (incoming == shown)
        return CanvasProject::isIncoming;
    library.currentDocName = incoming;
    return CanvasProject::saved;
}

} // namespace

void MainViewController::openDocument(const PDLData& data)
{
    SessionManager& session = SessionManager::shared();
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    if (data.photo.isNull()) {
        // Without a photo the project's layers would land on the old canvas,
        // and the next save would write that mixture over the project. The
        // caller has already named the project current; the session still
        // holds the name of the project the canvas shows.
        library.currentDocName = session.projectFilename;
        showErrorAlert(this, QStringLiteral("The project could not be opened."));
        return;
    }
    switch (saveCanvasProject(*this, library.currentDocName)) {
    case CanvasProject::failed:
        // Nothing is replaced: the edits stay on the canvas, unsaved.
        reportSaveFailure();
        return;
    case CanvasProject::isIncoming:
        // The project the canvas shows: the canvas is newer than the record
        // read from its package, and has just been written into it.
        return;
    case CanvasProject::none:
    case CanvasProject::saved:
        break;
    }
    projectDetached = false;

    if (KestruneCore* core = renderCore())
        core->setMaskImage(KestruneCore::blankMaskImage());
    setBaseImage(data.photo, true, false, false);

    session.projectFilename = library.currentDocName;
    session.save();

    if (!data.maskImage.isNull()) {
        if (KestruneCore* core = renderCore())
            core->setMaskImage(data.maskImage);
        session.maskImage = data.maskImage;
        session.saveMask();
    }

    auto record = std::make_shared<PDLData>(data);
    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self, record] {
        if (self)
            self->loadProject(*record);
    });
}

void MainViewController::loadProject(const PDLData& data)
{
    bool unreadable = false;
    KestruneCore* core = renderCore();

    if (data.ipData) {
        QString error;
        std::optional<OEImageProperties> properties = OEImageProperties::fromBinaryPlist(*data.ipData, &error);
        if (!properties) {
            qCInfo(lcEditor).noquote() << "loadProject - Error decoding image properties data";
            unreadable = true;
        } else {
            if (core && core->image()) {
                core->image()->ip = std::make_shared<OEImageProperties>(std::move(*properties));
                // The project's look is drawn with its own preset, and the
                // first image step goes back to these properties.
                core->selectPreset(core->image()->ip->presetID);
                if (imageState)
                    imageState->ip = *core->image()->ip;
            }
            storeImageProperties();
            if (imageView)
                imageView->setHidden(false);
        }
    }

    restoreImageView();

    if (ElementView* selected = _selectedElement) {
        selected->setShowEditingHandlers(false);
        selected->updateEditingHandlers();
        _selectedElement = nullptr;
    }

    if (data.stateData) {
        QString error;
        const std::optional<ElementStateSet> states = decodeElementStateSet(*data.stateData, &error);
        if (!states) {
            qCInfo(lcEditor).noquote() << "loadProject - Error decoding state data";
            unreadable = true;
        } else {
            const QList<ElementState> ordered = statesInIndexOrder(*states);
            for (const ElementState& state : ordered) {
                qCInfo(lcEditor).noquote() << "loadProject - element index " + QString::number(state.index) +
                                         "  e.stateType " + QString::number(int(state.stateType)) + " elementID " +
                                         QString::number(state.elementID);
                if (state.stateType == StateType::element)
                    restoreElement(state);
            }
            // The last image state in layer order sets the properties.
            for (const ElementState& state : ordered) {
                if (state.stateType == StateType::image)
                    restoreImageState(state);
            }
        }
    }

    if (unreadable) {
        // What was read stays on screen, but the package keeps what could
        // not be read: the canvas no longer belongs to it.
        DocumentManager::sharedDocumentManager().currentDocName.reset();
        SessionManager& session = SessionManager::shared();
        session.projectFilename.reset();
        session.save();
        projectDetached = true;
        showErrorAlert(this, QStringLiteral("Some parts of this project could not be read."));
    }

    QPointer<MainViewController> self(this);
    platform::Dispatch::mainAfter(0.2, [self] {
        if (!self)
            return;
        const bool phone = platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone;
        self->setViewState(phone ? MainViewState::sceneMode : MainViewState::adjustMode);
        self->clearUndoHistory();
    });
}

void MainViewController::openDocumentAtURL(const QString& fileURL)
{
    qCInfo(lcEditor).noquote() << "MainViewController :: KestruneEdit2";
    if (fileURL.isEmpty())
        return;
    // The open project is saved once the record is read, just before the
    // canvas is replaced (openDocument).
    readAndOpenDocument(fileURL);
}

void MainViewController::readAndOpenDocument(const QString& fileURL)
{
    QPointer<MainViewController> self(this);
    platform::Dispatch::global([self, fileURL] {
        // The archives are decoded here, off the main thread.
        PDLDocument document(fileURL);
        std::shared_ptr<PDLData> data;
        if (document.open())
            data = document.data();
        document.close();
        platform::Dispatch::main([self, fileURL, data] {
            if (!self || !data)
                return;
            // A record without a photo is refused; the open project stays current.
            if (!data->photo.isNull())
                DocumentManager::sharedDocumentManager().currentDocName = QFileInfo(fileURL).fileName();
            self->openDocument(*data);
        });
    });
}
