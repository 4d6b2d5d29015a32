// A new base photograph for the editor: installing it in the render core and
// on the canvas (whose bounds take the photograph's aspect ratio), what that
// resets, the delayed steps that follow (canvas shown at 0.2 s, the project
// saved at 0.3 s, "reset_image_properties" at 0.5 s, the adjustments at
// 0.77 s), the photo pickers' entry points and answers, the image metadata
// kept for saving, and the canvas snapshots for thumbnails and copies.
//
// A new photograph always starts a new project: its elements, undo history
// and session picture go with the old one, so saving it never writes the old
// photograph's layers. The session picture is encoded and written off the
// main thread, one write after another; the session's flags are set when the
// write has landed.
#include "editor/MainViewController.h"

#include "media/photogrid/PDLCustomImagePicker.h"

#include "canvas/element/ElementView.h"
#include "common/Coordinator.h"
#include "editor/EditorCanvasGeometry.h"
#include "model/ElementStore.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "model/SessionManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/KestruneCore.h"
#include "storage/DocumentManager.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QScreen>
#include <QGuiApplication>

namespace {

bool tabletIdiom() { return platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad; }

QString rectText(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

double screenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Session pictures are written one after another, so the newest lands last.
platform::SerialQueue& sessionImageWrites()
{
    static platform::SerialQueue queue(QStringLiteral("session image"));
    return queue;
}

} // namespace

// Installing -----------------------------------------------------------------------------

void MainViewController::setBaseImage(const QImage& image, bool resetCanvas, bool saveAfter, bool asNewProject)
{
    if (image.isNull())
        return;
    Coordinator::shared().setMenuState(MenuState::editMode);

    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self] {
        if (!self)
            return;
        if (self->imageView)
            self->imageView->setHidden(true);
        if (self->imageView2)
            self->imageView2->setHidden(true);
        if (self->filtersView)
            self->filtersView->setHidden(true);
        if (self->elementCategoryView)
            self->elementCategoryView->setHidden(true);
        if (self->slider)
            self->slider->setHidden(true);
    });

    faceDetected = false;
    // The record reduces a photograph larger than 8000 points on a side and
    // starts with default image properties.
    auto record = std::make_shared<OEImage>(image);
    record->delegate = this;
    if (auto* core = dynamic_cast<KestruneCore*>(RenderCoreInterface::shared())) {
        core->setImage(record);
        // The new photo's default properties draw with their own preset, not
        // with the look the previous photo had chosen.
        if (record->ip)
            core->selectPreset(record->ip->presetID);
    }
    // The session holds the new photo's own properties from now on: kept
    // back, a restart would dress the new photo (or the project it becomes)
    // in the previous one's grading and prompt. A project being opened
    // stores its own properties once it has read them.
    if (resetCanvas)
        SessionManager::shared().saveImageProperties();
    // Renders of the old photograph still on their way must not reach the canvas.
    discardRenders();
    const QImage photo = record->originalImage;

    platform::Dispatch::main([self, photo, resetCanvas] {
        if (!self)
            return;
        if (self->backgroundImage)
            self->backgroundImage->setBackgroundColor(QColor(0, 0, 0, int(0.1 * 255)));
        if (self->imageView) {
            self->imageView->setBounds(QRectF(0, 0, 400, 400));
            self->imageView->setImage(QImage());
            self->imageView->setImage(photo);
        }
        // The previous photo's water goes with it; the new photo's water
        // pass fills the layer again when its water line asks for one.
        if (self->imageView3) {
            self->imageView3->setImage(QImage());
            self->imageView3->setHidden(true);
        }
        if (self->imageView2 && self->imageView) {
            self->imageView2->setImage(QImage());
            self->imageView2->setImage(photo);
            const QRectF bounds = self->imageView->bounds();
            self->imageView2->setFrame(QRectF(0, 0, bounds.width(), bounds.height()));
            self->imageView2->setAlpha(0);
        }
        self->fitImageView();
        if (resetCanvas) {
            self->removeAllElements();
            ElementStore::shared().reset();
            self->refreshUndoRedoIcons();
            // The editor's image state takes the new photo's properties: the
            // first image step goes back to them (recordImageState).
            if (self->imageState) {
                const RenderCoreInterface* core = RenderCoreInterface::shared();
                const std::shared_ptr<OEImage> shown = core ? core->image() : nullptr;
                self->imageState->ip = shown && shown->ip ? *shown->ip : OEImageProperties();
            }
        }
    });

    if (resetCanvas)
        storeSessionPhoto(photo);

    platform::Dispatch::mainAfter(0.2, [self] {
        if (!self)
            return;
        self->refreshFilterThumbnails();
        if (self->imageView)
            self->imageView->setHidden(false);
        if (self->imageView2)
            self->imageView2->setHidden(false);
    });
    // Saved only while the canvas still shows this photo: a project opened
    // in the meantime is not written again under a new name.
    const std::function<bool()> stillShown = photoStillShown();
    platform::Dispatch::mainAfter(0.3, [self, saveAfter, asNewProject, stillShown] {
        if (!self || (!asNewProject && !saveAfter) || !stillShown())
            return;
        self->settleRender([self, asNewProject, stillShown] {
            if (!self || !stillShown())
                return;
            if (asNewProject)
                self->saveNewProject(); // reports its own failure
            else if (self->saveProject() == SaveResult::failed)
                self->reportSaveFailure();
        });
    });
    platform::Dispatch::mainAfter(0.5, [] {
        platform::NotificationCenter::shared().post(QStringLiteral("reset_image_properties"));
    });
    platform::Dispatch::mainAfter(0.77, [self] {
        if (self)
            self->setViewState(MainViewState::adjustMode);
    });
}

void MainViewController::storeSessionPhoto(const QImage& photo)
{
    SessionManager& session = SessionManager::shared();
    session.image = photo;
    const std::function<bool()> write = session.imageWriteTask();
    sessionImageWrites().async([write] {
        const bool written = write();
        platform::Dispatch::main([written] { SessionManager::shared().imageWriteLanded(written); });
    });
}

std::function<bool()> MainViewController::photoStillShown() const
{
    const RenderCoreInterface* core = RenderCoreInterface::shared();
    const std::weak_ptr<OEImage> installed = core ? core->image() : nullptr;
    return [installed] {
        auto* shown = dynamic_cast<KestruneCore*>(RenderCoreInterface::shared());
        return !shown || (shown->image() && shown->image() == installed.lock());
    };
}

void MainViewController::detachFromOpenProject()
{
    // The canvas no longer shows the project that was open: until the new
    // one is written, nothing may save over that one, nor take the session's
    // name of it for the canvas's project.
    DocumentManager::sharedDocumentManager().currentDocName.reset();
    SessionManager& session = SessionManager::shared();
    session.projectFilename.reset();
    session.save();
}

void MainViewController::startNewProject(const QImage& image)
{
    detachFromOpenProject();
    setBaseImage(image, true, true, true);
}

void MainViewController::fitImageView()
{
    if (!imageView)
        return;
    const QRectF bounds = imageView->bounds();
    const QSizeF fitted = editor_canvas::fittedBounds(bounds.size(), imageView->image().deviceIndependentSize());
    imageView->setAutoresizesSubviews(false);
    if (fitted != bounds.size())
        imageView->setBounds(QRectF(QPointF(0, 0), fitted));
    imageView->setAutoresizesSubviews(true);
    onZoomToFit();
}

// Picker entry points ----------------------------------------------------------------------

void MainViewController::singleImageSelectedNew(const QImage& image, const QVariantMap&, bool)
{
    loadViewIfNeeded();
    QPointer<MainViewController> self(this);
    replaceCanvasAfterSaving([self, image] {
        if (self)
            self->startNewProject(image);
    });
}

void MainViewController::singleImageSelected(const QImage& image, const QVariantMap&, bool)
{
    // Saved as a new project too: saving the new photograph over the open
    // project would replace that project's photograph and layers unasked.
    loadViewIfNeeded();
    QPointer<MainViewController> self(this);
    replaceCanvasAfterSaving([self, image] {
        if (self)
            self->startNewProject(image);
    });
}

void MainViewController::setNewImageMetaData(const QVariantMap& metadata)
{
    // An empty dictionary counts as none.
    if (metadata.isEmpty())
        imageMetaData = QVariantMap{{QStringLiteral("Orientation"), 0}};
    else
        imageMetaData = metadata;
}

void MainViewController::imageSelectionCancelled() {}

void MainViewController::setNewImage(const QImage& image, const QImage&, QPointF, float, const QImage&)
{
    // Ignoring the photo would leave a depth photo chosen in a picker without
    // any effect at all.
    singleImageSelected(image, QVariantMap(), true);
}

void MainViewController::presentCustomImagePicker() { PDLCustomImagePicker::presentOver(this, this); }

void MainViewController::setIsFavorite(bool) {}

void MainViewController::updatePhotoAsset(const QString&) {}

void MainViewController::setDepthMetadata(const QVariantMap&) {}

void MainViewController::setMatteImage(const QImage&) {}

// Snapshots of the canvas ------------------------------------------------------------------

QRectF MainViewController::contentClippingRect(const CanvasImageView& view)
{
    return editor_canvas::contentClippingRect(view.bounds(), view.image().deviceIndependentSize(),
                                              view.contentMode() == CanvasImageView::ContentMode::scaleAspectFit);
}

// The photo's part of the canvas at `factor` times its size in points, cut
// 4 points in on each side when `inset`; a picture of pixels (device pixel
// ratio 1) for files and icons.
static QImage canvasPicture(CanvasImageView& view, double factor, bool inset)
{
    const QRectF rect = MainViewController::contentClippingRect(view);
    platform::debugLog(QStringLiteral("screenScale %1 scale %2  contentClippingRect %3")
                           .arg(screenScale())
                           .arg(factor)
                           .arg(rectText(rect)));
    if (!(factor > 0))
        return {};
    QImage picture = view.snapshotImageInset(factor, inset, rect);
    picture.setDevicePixelRatio(1);
    return picture;
}

QImage MainViewController::thumbnailSize()
{
    if (!imageView || imageView->image().isNull())
        return {};
    const double factor = editor_canvas::thumbnailScale(imageView->image().deviceIndependentSize(),
                                                        imageView->bounds().size(), tabletIdiom());
    const QImage thumbnail = canvasPicture(*imageView, factor, true);
    platform::debugLog(QStringLiteral("thumbnail size %1 x %2").arg(thumbnail.width()).arg(thumbnail.height()));
    return thumbnail;
}

QImage MainViewController::contentPixelSize()
{
    if (!imageView || imageView->image().isNull())
        return {};
    const double factor =
        editor_canvas::fullResolutionScale(imageView->image().deviceIndependentSize(), imageView->bounds().size());
    return canvasPicture(*imageView, factor, false);
}
