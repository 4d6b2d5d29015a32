// The editor's file, edit, export and view commands: saving the canvas over
// the current project or as a new one, the image picker, exporting the
// project package, copy and paste, duplicate, the save dialog with its image
// exports (file, photo library, clipboard), zoom and the settings screen.
// Failures are reported to the user: a save that did not write says so and
// stops the command, and "Photo Saved" or "Project Saved" appear only after
// a successful write. Every output (save, copy, export, thumbnails) first
// waits for the final render of the current state, never a draft.
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "canvas/view/CanvasView.h"
#include "common/Coordinator.h"
#include "common/ImageHelpers.h"
#include "editor/EditorCanvasGeometry.h"
#include "media/DocumentPickerViewController.h"
#include "media/DocumentSaveViewController.h"
#include "media/ExportFileNames.h"
#include "model/ElementStore.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "platform/ui/TypeIdentifiers.h"
#include "render/KestruneCore.h"
#include "settings/SettingsViewController.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"
#include "widgets/feedback/alerts/PDLShareAction.h"
#include "widgets/feedback/alerts/PDLShareController.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>

namespace {

using platform::ui::localizedString;

std::shared_ptr<OEImage> baseImage()
{
    RenderCoreInterface* core = RenderCoreInterface::shared();
    return core ? core->image() : nullptr;
}

QImage statusSymbol(const QString& name)
{
    return platform::ui::systemSymbolImage(name, 24, Qt::white, platform::ui::SymbolWeight::thin);
}

QByteArray encodeImage(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, format, quality))
        return {};
    return bytes;
}

void setMenuState(MenuState state) { Coordinator::shared().setMenuState(state); }

// Once the final render has settled, saves the open project and, when that did
// not fail, runs `then`; a failed save is reported and ends the command.
void afterProjectSaved(MainViewController* editor, std::function<void(MainViewController&)> then)
{
    QPointer<MainViewController> self(editor);
    editor->settleRender([self, then = std::move(then)] {
        if (!self)
            return;
        if (self->saveProject() == MainViewController::SaveResult::failed) {
            self->reportSaveFailure();
            return;
        }
        then(*self);
    });
}

// The same, handing `then` the flattened canvas (nothing runs without one).
void withSavedFlatImage(MainViewController* editor, std::function<void(MainViewController&, const QImage&)> then)
{
    afterProjectSaved(editor, [then = std::move(then)](MainViewController& saved) {
        if (const std::optional<QImage> image = saved.flattenedImage())
            then(saved, *image);
    });
}

} // namespace

// Canvas -------------------------------------------------------------------------------

QList<ElementView*> MainViewController::elementViews() const
{
    QList<ElementView*> elements;
    if (!canvasView)
        return elements;
    for (CanvasView* view : canvasView->subviews()) {
        if (view->tag() != ElementView::elementTag)
            continue;
        if (auto* element = qobject_cast<ElementView*>(view))
            elements.append(element);
    }
    return elements;
}

void MainViewController::hideSelectedHandles()
{
    if (_selectedElement)
        _selectedElement->setShowEditingHandlers(false);
}

std::optional<QImage> MainViewController::flattenedImage()
{
    const std::shared_ptr<OEImage> image = baseImage();
    const bool reflection = image && image->ip && editor_canvas::waterPassRuns(image->ip->reflectionHorizon);
    if (elementViews().isEmpty() && !reflection && imageView)
        return imageView->image();
    hideSelectedHandles();
    const QImage flat = contentPixelSize();
    if (flat.isNull())
        return std::nullopt;
    return flat;
}

// Saving ----------------------------------------------------------------------------------

namespace {

// The data and thumbnail steps shared by both saves; null without a base photo.
std::shared_ptr<PDLData> projectData(const std::shared_ptr<OEImage>& image)
{
    auto data = std::make_shared<PDLData>();
    data->photo = image->originalImage;
    if (RenderCoreInterface* core = RenderCoreInterface::shared()) {
        const QImage mask = core->maskImage();
        if (!mask.isNull())
            data->maskImage = mask;
    }
    ElementStore& store = ElementStore::shared();
    if (!store.state.isEmpty()) {
        QString error;
        const QByteArray states = encodeElementStateSet(store.state, &error);
        if (states.isEmpty())
            platform::debugLog(QStringLiteral("saveProject Error encoding stateData"));
        else
            data->stateData = states;
    }
    if (image->ip) {
        QString error;
        const QByteArray properties = image->ip->toBinaryPlist(&error);
        if (properties.isEmpty())
            platform::debugLog(QStringLiteral("saveProject Error encoding imageProperties"));
        else
            data->ipData = properties;
    }
    return data;
}

} // namespace

QImage MainViewController::projectThumbnailSnapshot(int cornerRadius)
{
    QImage thumbnail = platform::Resources::shared().image(QStringLiteral("documentIcon.png"));
    hideSelectedHandles();
    if (imageView) {
        const QImage snap = thumbnailSize();
        if (!snap.isNull())
            thumbnail = projectThumbnail(snap, cornerRadius);
    }
    return thumbnail;
}

MainViewController::SaveResult MainViewController::saveProject()
{
    clearUndoHistory();
    const std::shared_ptr<OEImage> image = baseImage();
    if (!image)
        return SaveResult::nothingToSave;
    std::shared_ptr<PDLData> data = projectData(image);

    const QImage thumbnail = projectThumbnailSnapshot(0);
    auto metadata = std::make_shared<PDLMetadata>(thumbnail, image->ip ? image->ip->prompt : QString());

    DocumentManager& library = DocumentManager::sharedDocumentManager();
    if (!library.currentDocName)
        // A canvas detached from a package it could only partly read goes to a
        // new one, as does work on the opening picture.
        return projectDetached || holdsWorkOfNoProject() ? writeNewProject() : SaveResult::nothingToSave;
    SessionManager& session = SessionManager::shared();
    session.projectFilename = library.currentDocName;
    session.save();
    return library.updateObject(*library.currentDocName, data, metadata) ? SaveResult::saved : SaveResult::failed;
}

MainViewController::SaveResult MainViewController::saveNewProject()
{
    const SaveResult result = writeNewProject();
    if (result == SaveResult::failed)
        reportSaveFailure();
    return result;
}

MainViewController::SaveResult MainViewController::writeNewProject()
{
    clearUndoHistory();
    const std::shared_ptr<OEImage> image = baseImage();
    if (!image)
        return SaveResult::nothingToSave;
    std::shared_ptr<PDLData> data = projectData(image);

    const QImage thumbnail = projectThumbnailSnapshot(5);
    auto metadata = std::make_shared<PDLMetadata>(thumbnail, QString());

    DocumentManager& library = DocumentManager::sharedDocumentManager();
    const QString name = library.getDocFilename2();
    const QString url = library.getDocURL(name);
    // The name becomes current only once its package exists.
    if (!library.createNewObjectWithData2(data, metadata, url, name))
        return SaveResult::failed;
    SessionManager& session = SessionManager::shared();
    session.projectFilename = name;
    session.save();
    // The opening picture was never the session's: without it a restart would
    // show the opening picture again instead of the project it became.
    if (session.image.isNull())
        storeSessionPhoto(image->originalImage);
    platform::debugLog(QStringLiteral("+++++++++++++++ NEW PROJECT CREATED ") + name);
    return SaveResult::saved;
}

void MainViewController::reportSaveFailure()
{
    auto* alert = new PDLAlertController(QStringLiteral("Error"),
                                         localizedString(QStringLiteral("The project could not be saved.")));
    alert->addAction(new PDLAlertAction(localizedString(QStringLiteral("OK")), PDLAlertActionStyle::normal));
    alert->present(this, true);
}

void MainViewController::onSave()
{
    clearUndoHistory();
    if (!imageView || imageView->image().isNull())
        return;
    recordImageState();
    withSavedFlatImage(this, [](MainViewController& editor, const QImage& image) {
        editor.showSaveMenu(image, editor.imageMetaData);
    });
}

bool MainViewController::holdsWorkOfNoProject() const
{
    const std::shared_ptr<OEImage> image = baseImage();
    if (!image || DocumentManager::sharedDocumentManager().currentDocName || projectDetached)
        return false;
    if (!elementViews().isEmpty())
        return true;
    // The core starts every photo with the blank mask; a painted one is work.
    const RenderCoreInterface* core = RenderCoreInterface::shared();
    if (core && !core->maskImage().isNull() && core->maskImage() != KestruneCore::blankMaskImage())
        return true;
    return image->ip && *image->ip != OEImageProperties();
}

void MainViewController::replaceCanvasAfterSaving(std::function<void()> replace)
{
    // Saved at once with what the canvas holds now, so the replacement keeps
    // its own timing; the live properties are the edit, whatever a render
    // still on its way will show. Work that belongs to no project yet
    // becomes one first.
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    if ((library.currentDocName || projectDetached || holdsWorkOfNoProject()) && baseImage()) {
        if (saveProject() == SaveResult::failed) {
            reportSaveFailure();
            return;
        }
    }
    replace();
}

void MainViewController::onOpen()
{
    recordImageState();
    afterProjectSaved(this, [](MainViewController& editor) { editor.onScenePro(); });
}

// The image picker -------------------------------------------------------------------------

QStringList MainViewController::imagePickerTypes()
{
    return {QStringLiteral("public.image"), QStringLiteral("png"),  QStringLiteral("jpg"),
            QStringLiteral("jpeg"),         QStringLiteral("tiff"), QStringLiteral("tif"),
            QStringLiteral("bmp"),          QStringLiteral("pdl"),  QStringLiteral("vlm"),
            QString::fromLatin1(platform::ui::kProjectPackageType), QStringLiteral("public.png"),
            QStringLiteral("public.jpeg")};
}

void MainViewController::onFileNew() { presentImagePicker(true); }

void MainViewController::onFileOpen() { presentImagePicker(true); }

void MainViewController::presentImagePicker(bool emptyUndo)
{
    if (emptyUndo)
        clearUndoHistory();
    QPointer<MainViewController> self(this);
    auto* picker = new DocumentPickerViewController(
        imagePickerTypes(),
        [self](const QString& path) {
            if (self)
                self->openImageFile(path);
        },
        [] {
            setMenuState(MenuState::editMode);
            platform::debugLog(QStringLiteral("dismiss"));
        },
        this);
    picker->present(this, false);
}

void MainViewController::openImageFile(const QString& path)
{
    platform::debugLog(QStringLiteral("url : ") + path);
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("vlm"), Qt::CaseInsensitive) == 0)
        return;
    if (info.exists()) {
        const platform::DecodedImage decoded =
            platform::readImageFile(path, platform::ImageDecodeLimits::forPhoto(OEImage::maximumPhotoSide));
        if (decoded.ok()) {
            DocumentManager::sharedDocumentManager().imageName = info.fileName();
            singleImageSelectedNew(decoded.image, QVariantMap(), true);
        } else {
            platform::debugLog(QStringLiteral("ERROR loading image ") + path);
            platform::platformLog(QStringLiteral("Cannot open the image: ") + decoded.error);
        }
        setMenuState(MenuState::editMode);
    }
}

// Exporting the project package ----------------------------------------------------------------

void MainViewController::onSaveAs()
{
    clearUndoHistory();
    exportProject();
}

void MainViewController::onExportProject() { exportProject(); }

void MainViewController::exportProject()
{
    clearUndoHistory();
    const std::optional<QString> url = DocumentManager::sharedDocumentManager().getCurrentDocumentURL();
    if (!url)
        return;
    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->showSavingHUD();
    });
    auto* picker = new DocumentSaveViewController(*url, this);
    picker->onPick = [self](const QString& destination) {
        platform::debugLog(QStringLiteral("project export complete! : ") + destination);
        platform::Dispatch::main([self] {
            if (!self)
                return;
            if (self->hud2)
                self->hud2->showStatus(localizedString(QStringLiteral("Project Saved")),
                                       statusSymbol(QStringLiteral("checkmark.circle")));
            platform::Dispatch::mainAfter(1.75, [self] {
                if (self && self->hud2)
                    self->hud2->hide(true);
                setMenuState(MenuState::editMode);
            });
        });
    };
    picker->onDismiss = [self] {
        if (self && self->hud2)
            self->hud2->hide(true);
        setMenuState(MenuState::editMode);
        platform::debugLog(QStringLiteral("project export cancled"));
    };
    picker->onFailure = [self](const QString&, const QString& error) {
        platform::debugLog(QStringLiteral("project export failed: ") + error);
        setMenuState(MenuState::editMode);
        if (self)
            self->showFailureToast(localizedString(QStringLiteral("Export Failed")));
    };
    picker->present(this, false);
}

// Toasts ---------------------------------------------------------------------------------------

void MainViewController::showSavingHUD()
{
    auto* hud = new PDLProgressHUD(rect(), this);
    hud->removeFromSuperViewOnHide = true;
    hud->label->setText(localizedString(QStringLiteral("Saving...")));
    hud->show(true);
    hud2 = hud;
}

void MainViewController::showPhotoSavedToast(std::function<void()> hide, const QString& text)
{
    if (!hud2)
        showSavingHUD();
    hud2->showStatus(text.isEmpty() ? localizedString(QStringLiteral("Photo Saved")) : text,
                     statusSymbol(QStringLiteral("checkmark.circle")));
    platform::Dispatch::mainAfter(1.5, std::move(hide));
}

void MainViewController::showFailureToast(const QString& text)
{
    if (!hud2)
        showSavingHUD();
    hud2->showStatus(text, statusSymbol(QStringLiteral("xmark.circle")));
    QPointer<MainViewController> self(this);
    platform::Dispatch::mainAfter(1.75, [self] {
        if (self && self->hud2)
            self->hud2->hide(true);
    });
}

namespace {

void showShortToast(MainViewController* editor, const QString& text, const QString& symbol)
{
    PDLProgressHUD::present(editor, true, text,
                            platform::ui::systemSymbolImage(symbol, 30, Qt::white));
    QPointer<MainViewController> self(editor);
    platform::Dispatch::mainAfter(1.75, [self] {
        if (!self)
            return;
        if (PDLProgressHUD* hud = PDLProgressHUD::hudForView(self))
            hud->hide(false);
    });
}

} // namespace

void MainViewController::showCopiedToast()
{
    showShortToast(this, localizedString(QStringLiteral("Copied to Clipboard")), QStringLiteral("doc.on.doc"));
}

void MainViewController::showNewProjectToast()
{
    showShortToast(this, localizedString(QStringLiteral("New Project Created")), QStringLiteral("doc.on.doc"));
}

// Edit menu ------------------------------------------------------------------------------------

void MainViewController::onEditCopy()
{
    clearUndoHistory();
    if (!imageView || imageView->image().isNull())
        return;
    recordImageState();
    withSavedFlatImage(this, [](MainViewController& editor, const QImage& image) { editor.copyImageToPasteboard(image); });
}

void MainViewController::copyImageToPasteboard(const QImage& image)
{
    const QByteArray png = encodeImage(image, "PNG", -1);
    if (png.isEmpty()) {
        platform::ui::Pasteboard::general().setImage(image);
        return;
    }
    platform::ui::Pasteboard::general().setData(png, QStringLiteral("public.png"));
    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->showCopiedToast();
    });
}

void MainViewController::onEditPaste()
{
    clearUndoHistory();
    const QImage image = pasteboardPicture();
    if (image.isNull())
        return;
    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self, image] {
        if (self)
            self->confirmPasteAsNewProject(image);
    });
}

void MainViewController::confirmPasteAsNewProject(const QImage& image)
{
    auto* alert = new PDLAlertController(QStringLiteral("PASTE"), QStringLiteral("Create New Project?"));
    alert->dismissWithBackgroudTouch = true;
    QPointer<MainViewController> self(this);
    alert->addAction(new PDLAlertAction(QStringLiteral("Continue"), PDLAlertActionStyle::normal, [self, image] {
        // Only a paste that goes ahead renames the image.
        DocumentManager::sharedDocumentManager().imageName = QStringLiteral("Untitled");
        platform::Dispatch::mainAfter(0.2, [self, image] {
            if (self)
                self->pasteAsNewProject(image);
        });
    }));
    alert->addAction(new PDLAlertAction(localizedString(QStringLiteral("Cancel")), PDLAlertActionStyle::cancel));
    alert->present(this, true);
}

void MainViewController::pasteAsNewProject(const QImage& image)
{
    showNewProjectToast();
    singleImageSelectedNew(image, QVariantMap(), false);
}

void MainViewController::onDuplicate()
{
    if (ElementView* selected = _selectedElement)
        duplicateElement(selected->ID);
}

// The save dialog and image exports ----------------------------------------------------------------

void MainViewController::showSaveMenu(const QImage& image, const QVariantMap&)
{
    clearUndoHistory();
    auto* dialog = new PDLShareController(QString(), QString(), QImage());
    dialog->dismissWithBackgroudTouch = true;
    QPointer<MainViewController> self(this);

    dialog->addAction(new PDLShareAction(localizedString(QStringLiteral("EXPORT PHOTO")), PDLShareActionStyle::save,
                                         [self, image] {
                                             platform::Dispatch::mainAfter(0.3, [self, image] {
                                                 if (!self)
                                                     return;
                                                 self->saveImageCopy(image);
                                                 setMenuState(MenuState::editMode);
                                             });
                                         }));
    bool videoSky = false;
    for (ElementView* element : elementViews()) {
        if (element->ep->skyLayer) {
            videoSky = element->ep->videoLayer;
            break;
        }
    }
    if (videoSky) {
        dialog->addAction(new PDLShareAction(localizedString(QStringLiteral("EXPORT TIMELAPSE")),
                                             PDLShareActionStyle::video, [self] {
                                                 platform::Dispatch::mainAfter(0.2, [self] {
                                                     if (self)
                                                         self->presentExportOptions();
                                                 });
                                             }));
    }
    dialog->addAction(new PDLShareAction(localizedString(QStringLiteral("SAVE TO PHOTOS APP")),
                                         PDLShareActionStyle::save, [self, image] {
                                             if (self)
                                                 self->savePhotoToLibrary(image);
                                         }));
    dialog->addAction(new PDLShareAction(localizedString(QStringLiteral("COPY TO CLIPBOARD")),
                                         PDLShareActionStyle::copy, [self, image] {
                                             if (self)
                                                 self->copyImageToPasteboard(image);
                                         }));
    dialog->addAction(new PDLShareAction(localizedString(QStringLiteral("CANCEL")), PDLShareActionStyle::done,
                                         [] { setMenuState(MenuState::editMode); }));
    dialog->present(this, false);
}

void MainViewController::onExportImage()
{
    clearUndoHistory();
    if (!imageView || imageView->image().isNull())
        return;
    withSavedFlatImage(this, [](MainViewController& editor, const QImage& image) { editor.saveImageCopy(image); });
}

void MainViewController::saveImageCopy(const QImage& image)
{
    clearUndoHistory();
    setMenuState(MenuState::popupMode);
    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->showSavingHUD();
    });
    const auto stop = [self](const QString& failure) {
        platform::Dispatch::main([self, failure] {
            if (!self)
                return;
            if (failure.isEmpty()) {
                if (self->hud2)
                    self->hud2->hide(true);
            } else {
                self->showFailureToast(failure);
            }
        });
        setMenuState(MenuState::editMode);
    };

    const bool png = SessionManager::shared().defaultImageFormat == 2;
    const QByteArray bytes = png ? encodeImage(image, "PNG", -1) : encodeImage(image, "JPEG", 100);
    if (bytes.isEmpty()) {
        stop(QString());
        return;
    }
    // The picked file's name, reduced to one plain component, without its extension.
    QString stem = QStringLiteral("Untitled");
    const std::optional<QString> imageName = DocumentManager::sharedDocumentManager().imageName;
    if (imageName) {
        const QString plain = platform::plainFileName(*imageName);
        const int dot = plain.lastIndexOf(QLatin1Char('.'));
        const QString base = dot > 0 ? plain.left(dot) : plain;
        if (!base.isEmpty())
            stem = base + QStringLiteral("_copy");
    }
    const QString fileName = stem + (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));

    const QString documents = platform::Services::current().folders().documents();
    if (documents.isEmpty() || !QDir().mkpath(documents)) {
        stop(QString());
        return;
    }
    const QString path = QDir(documents).filePath(fileName);
    QString error;
    if (!platform::writeFileAtomically(path, bytes, &error)) {
        platform::debugLog(QStringLiteral("image export failed: ") + error);
        stop(localizedString(QStringLiteral("Export Failed")));
        return;
    }

    auto* picker = new DocumentSaveViewController(path, this);
    picker->onPick = [self, path](const QString& destination) {
        platform::debugLog(QStringLiteral("image saved url : ") + destination);
        QFile::remove(path);
        platform::Dispatch::main([self] {
            if (!self)
                return;
            self->showPhotoSavedToast([self] {
                if (self && self->hud2)
                    self->hud2->hide(true);
                setMenuState(MenuState::editMode);
            });
        });
    };
    picker->onDismiss = [self] {
        setMenuState(MenuState::editMode);
        if (self && self->hud2)
            self->hud2->hide(true);
        platform::debugLog(QStringLiteral("image save dismiss"));
    };
    // The copy to the chosen place failed: say so; the written file stays in
    // the Documents folder, as after a cancel.
    picker->onFailure = [stop](const QString&, const QString& error) {
        platform::debugLog(QStringLiteral("image export failed: ") + error);
        stop(localizedString(QStringLiteral("Export Failed")));
    };
    picker->present(this, false);
}

void MainViewController::savePhotoToLibrary(const QImage& image)
{
    QPointer<MainViewController> self(this);
    platform::PhotoLibrary& library = platform::PhotoLibrary::shared();
    library.requestAuthorization(platform::PhotoAccessLevel::readWrite, [self, image, &library](
                                                                             platform::PhotoAuthorizationStatus status) {
        if (status != platform::PhotoAuthorizationStatus::authorized) {
            platform::Dispatch::main([self] {
                if (self)
                    self->showPhotoPermissionAlert();
            });
            return;
        }
        platform::Dispatch::main([self] {
            if (self)
                self->showSavingHUD();
        });
        library.performChangesCreatingAsset(image, [self](std::optional<platform::PhotoAsset> asset,
                                                          const QString& error) {
            platform::Dispatch::main([self, asset, error] {
                if (!self)
                    return;
                if (!asset) {
                    platform::debugLog(QStringLiteral("Error occurred while saving photo to photo library: ") + error);
                    self->showFailureToast(localizedString(QStringLiteral("Export Failed")));
                    return;
                }
                // Says where the picture went: the program's picture folder.
                const QString saved =
                    localizedString(QStringLiteral("Photo saved to %1"))
                        .arg(export_names::shownFolder(platform::PhotoLibrary::shared().folder()));
                self->showPhotoSavedToast(
                    [self] {
                        if (self) {
                            if (PDLProgressHUD* hud = PDLProgressHUD::hudForView(self)) {
                                hud->removeFromSuperViewOnHide = true;
                                hud->hide(true);
                            }
                        }
                        setMenuState(MenuState::editMode);
                    },
                    saved);
            });
        });
    });
}

void MainViewController::showPhotoPermissionAlert()
{
    if (PDLProgressHUD* hud = PDLProgressHUD::hudForView(this)) {
        hud->removeFromSuperViewOnHide = true;
        hud->hide(true);
    }
    // The application's photo-library usage text titles the alert.
    auto* alert = new PDLAlertController(
        localizedString(QStringLiteral("Vistaloom saves your pictures to your photo library.")),
        QStringLiteral("To give permissions tap on 'Change Settings' button"));
    alert->addAction(new PDLAlertAction(localizedString(QStringLiteral("Cancel")), PDLAlertActionStyle::cancel));
    alert->addAction(new PDLAlertAction(QStringLiteral("Change Settings"), PDLAlertActionStyle::normal, [] {
        // The desktop has no per-application settings page to open.
        platform::debugLog(QStringLiteral("Change Settings"));
    }));
    alert->present(this, true);
}

// View and settings ---------------------------------------------------------------------------

void MainViewController::onIncreaseSize()
{
    if (imageView) {
        const double zoom = clampCanvasZoom(imageView->transform().m11() * 1.1);
        imageView->setTransform(QTransform::fromScale(zoom, zoom));
    }
}

void MainViewController::onDecreaseSize()
{
    if (imageView) {
        const double zoom = clampCanvasZoom(imageView->transform().m11() * 0.9);
        imageView->setTransform(QTransform::fromScale(zoom, zoom));
    }
}

void MainViewController::onZoomToFit()
{
    if (!imageView || !imageContainerView)
        return;
    const QSizeF canvas = imageView->bounds().size();
    if (canvas.height() <= 0 || canvas.width() <= 0)
        return;
    // The photo fits the area the bars leave; before the first placement,
    // the whole container.
    const QRectF container = photoArea_.isEmpty() ? QRectF(QPointF(0, 0), QSizeF(imageContainerView->size()))
                                                  : QRectF(imageContainerView->mapFrom(this, photoArea_.topLeft()),
                                                           QSizeF(photoArea_.size()));
    const double s =
        clampCanvasZoom(0.8 * std::min(container.height() / canvas.height(), container.width() / canvas.width()));
    imageView->setTransform(QTransform::fromScale(s, s));
    imageView->setCenter(container.center());
}

void MainViewController::onAppSettings()
{
    clearUndoHistory();
    auto* settings = new SettingsViewController();
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = QSize(700, 890);
    options.animated = true;
    platform::ui::Presenter::present(settings, this, options);
}
