// Changes of the base photo's properties as undo steps: the editor's image
// state, recording the live properties into it and bringing a recorded step
// back (the grading sidebars and the preset strip then show it); the water
// preset that the element library applies; and the crop of the photograph
// through the crop screen.
#include "editor/MainViewController.h"

#include "catalogue/OEElementType.h"
#include "catalogue/OEPreset.h"
#include "editor/crop/CropViewController.h"
#include "editor/panels/AdjustmentsView.h"
#include "editor/panels/AdjustmentsViewHostViewController.h"
#include "editor/panels/FilterPickerCell.h"
#include "editor/panels/LensBlurView.h"
#include "editor/panels/LensBlurViewHostViewController.h"
#include "model/ElementStore.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/SessionManager.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Presenter.h"
#include "render/KestruneCore.h"
#include "widgets/controls/CollectionView.h"

#include <QBuffer>

namespace {

std::shared_ptr<OEImage> baseImage()
{
    RenderCoreInterface* core = RenderCoreInterface::shared();
    return core ? core->image() : nullptr;
}

// PNG bytes of a resource image; empty when it is missing.
QByteArray resourcePNG(const QString& name)
{
    const QImage image = platform::Resources::shared().image(name);
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        bytes.clear();
    return bytes;
}

// The editor's image state as it starts: a state of type image, identity
// "999", a blank mask and picture, default element and image properties.
ElementState initialImageState()
{
    ElementState state;
    state.id = QUuid::createUuid();
    state.stateType = StateType::image;
    state.ID = QStringLiteral("999");
    state.elementID = 0;
    state.ep = OEElementProperties();
    state.center = QPointF(0, 0);
    state.bounds = QRectF(0, 0, 0, 0);
    state.alpha = 1.f;
    state.isFlipped = false;
    state.shadowWarp = QPointF(0.5, 1.2);
    state.hasMask = false;
    const QByteArray blank = resourcePNG(QStringLiteral("blankMask100x100"));
    state.elementMask = blank;
    state.isDeleted = false;
    state.index = 0;
    state.isVisible = true;
    state.isLocked = false;
    state.image = blank;
    state.ip = OEImageProperties();
    return state;
}

// A deep copy of `ip`, or a record with its defaults when the copy fails.
OEImageProperties copiedProperties(const OEImageProperties& ip)
{
    const std::shared_ptr<OEImageProperties> copy = ip.copy();
    return copy ? *copy : OEImageProperties();
}

} // namespace

void MainViewController::initImageState()
{
    imageState = initialImageState();
    imageState->ip = OEImageProperties();
    ElementStore::shared().update(*imageState, true, StateChangeType::imageData);
    clearUndoHistory();
}

void MainViewController::recordImageState()
{
    const std::shared_ptr<OEImage> image = baseImage();
    if (!image || !image->ip)
        return;
    // Before the first load made the image state, the step starts one.
    if (!imageState)
        imageState = initialImageState();
    ElementStore& store = ElementStore::shared();
    if (!store.state.contains(imageState->id)) {
        // A new photo, a project or the session gave the editor an image
        // state the emptied or rebuilt store does not hold: it goes in as
        // it stands (the properties it was given), so that this step has a
        // state to go back to, and as the store's only image state, so that
        // a saved set never holds an older one beside it.
        for (auto it = store.state.begin(); it != store.state.end();) {
            if (it->stateType == StateType::image)
                it = store.state.erase(it);
            else
                ++it;
        }
        store.update(*imageState, true, StateChangeType::imageData);
    }
    imageState->ip = copiedProperties(*image->ip);
    store.update(*imageState, false, StateChangeType::imageData);
    SessionManager::shared().saveImageProperties();
    refreshUndoRedoIcons();
}

void MainViewController::restoreImageState(const ElementState& state)
{
    imageState = state;
    const std::shared_ptr<OEImage> image = baseImage();
    if (!image)
        return;
    image->ip = std::make_shared<OEImageProperties>(copiedProperties(state.ip));
    if (auto* core = dynamic_cast<KestruneCore*>(RenderCoreInterface::shared()))
        core->selectPreset(image->ip->presetID);
    renderImage();
    selectFilterTool();
    showImageProperties();
    SessionManager::shared().saveImageProperties();
}

void MainViewController::showImageProperties()
{
    if (sidebar_adjustments && sidebar_adjustments->adjustmentsView())
        sidebar_adjustments->adjustmentsView()->panel().syncValuesFromProperties();
    if (sidebar_lensblur && sidebar_lensblur->lensBlurView())
        sidebar_lensblur->lensBlurView()->panel().syncValuesFromProperties();
    CollectionView* strip = filterCollectionView;
    if (!strip)
        return;
    // The current preset's cell has the chosen look and its item is the
    // strip's selection (its caption stands out), as after a tap on it.
    // Cells made later read the current preset themselves.
    const auto* core = dynamic_cast<KestruneCore*>(RenderCoreInterface::shared());
    const OEPreset* current = core ? core->preset.get() : nullptr;
    for (CollectionViewCell* visible : strip->visibleCells())
        if (auto* cell = dynamic_cast<FilterPickerCell*>(visible))
            cell->setActive(current && current->presetID == cell->presetID);
    for (int section = 0; section < strip->numberOfSections(); ++section)
        for (int item = 0; item < strip->numberOfItemsInSection(section); ++item) {
            const IndexPath path{section, item};
            const std::shared_ptr<OEPreset> preset = loadFilterPresets(path);
            if (current && preset && preset->presetID == current->presetID)
                strip->selectItem(path);
            else
                strip->deselectItem(path);
        }
}

void MainViewController::applyReflectionPreset(const OEElementType& type)
{
    const std::shared_ptr<OEImage> image = baseImage();
    if (!image || !image->ip)
        return;
    OEImageProperties& ip = *image->ip;
    ip.reflectionID = type.categoryItem;
    ip.reflectionNormal = type.reflectionNormal.value_or(QStringLiteral("smoothNormal3.png"));
    ip.reflectionOverlay = type.reflectionOverlay.value_or(QStringLiteral("oceanSurface5.png"));
    ip.reflectionBlendMode = type.reflectionBlendMode;
    ip.reflectionOverlayOpacity = type.reflectionOverlayOpacity;
    if (type.groupID == qint64(GroupType::reflections) && type.categoryItem == 0 && type.categoryID == 0)
        ip.reflectionHorizon = 0;
    else if (ip.reflectionHorizon == 0)
        ip.reflectionHorizon = 0.28f;
    recordImageState();
}

// Crop -------------------------------------------------------------------------------------

void MainViewController::onCropButton()
{
    // The history goes before the crop screen opens, also when it is cancelled.
    clearUndoHistory();
    presentCropView();
}

void MainViewController::presentCropView()
{
    const std::shared_ptr<OEImage> image = baseImage();
    if (!image || image->originalImage.isNull())
        return;
    auto* crop = new CropViewController;
    crop->delegate = this;
    crop->image = image->originalImage;
    crop->cropRect = QRectF(QPointF(0, 0), QSizeF(image->originalImage.size()));
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = QSize(1400, 1000);
    options.animated = false;
    // Only Cancel and Done end the crop.
    options.userDismissible = false;
    platform::ui::Presenter::present(crop, this, options);
}

void MainViewController::cropViewControllerDidCrop(CropViewController* controller, const QImage& croppedImage,
                                                   const QImage&)
{
    platform::ui::Presenter::dismiss(controller, false);
    finishCrop(croppedImage);
}

void MainViewController::cropViewControllerDidCancel(CropViewController* controller)
{
    platform::ui::Presenter::dismiss(controller, false);
}

void MainViewController::finishCrop(const QImage& croppedImage)
{
    if (croppedImage.isNull())
        return;
    if (imageView)
        imageView->setImage(croppedImage);
    auto* core = dynamic_cast<KestruneCore*>(RenderCoreInterface::shared());
    const std::shared_ptr<OEImage> old = baseImage();
    if (core) {
        // The photo's derived images (thumbnail, sky colours, stock masks)
        // are made again for the cropped photo; its live properties stay.
        core->setMaskImage(KestruneCore::blankMaskImage());
        auto record = std::make_shared<OEImage>(croppedImage);
        record->delegate = this;
        if (old && old->ip)
            record->ip = old->ip;
        core->setImage(record);
        discardRenders();
    }
    fitImageView();
    SessionManager& session = SessionManager::shared();
    session.maskImage = QImage();
    session.image = core && core->image() ? core->image()->originalImage : croppedImage;
    session.saveImage();
    renderImage();
}
