// Every road by which a layer comes onto the canvas: a catalogue element
// chosen in the library or dropped on the canvas, a sky (which replaces the
// skies there), a water preset, an imported picture or sky, a rendered text,
// a duplicate, a new lens flare, and an element rebuilt from a saved state
// when a project or the last session opens. A new element is selected, shows
// the element tools and gets its first state in the shared element store;
// catalogue additions record one addition step, imports one data step, and
// rebuilding records nothing. The geometry (sky size and baseline, centres,
// fits) comes from canvas/operations/ElementPlacement.
#include "editor/MainViewController.h"

#include "canvas/element/ElementDelegate.h"
#include "canvas/element/ElementHandleView.h"
#include "canvas/element/ElementView.h"
#include "canvas/operations/ElementPlacement.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "common/ImageHelpers.h"
#include "common/PngEncoding.h"
#include "editor/tools/ElementToolManager.h"
#include "model/ElementStore.h"
#include "model/OEElementProperties.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "model/SessionManager.h"
#include "platform/log/Log.h"
#include "platform/log/LogCategories.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"
#include "render/KestruneCore.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QDebug>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace ep_ = element_placement;

namespace {

QString sizeText(const QSizeF& size)
{
    return QStringLiteral("(%1, %2)").arg(size.width(), 0, 'f', 1).arg(size.height(), 0, 'f', 1);
}

// The size of an image in points (pixels over its scale).
QSizeF points(const QImage& image) { return image.deviceIndependentSize(); }

// The picture a saved state carries, when it decodes.
QImage statePicture(const ElementState& state)
{
    return platform::decodeImageData(state.image, platform::ImageDecodeLimits()).image;
}

// An aspect-fit image view of `size` at the origin showing `picture`.
CanvasImageView* pictureView(const QImage& picture, const QSizeF& size)
{
    auto* view = new CanvasImageView(picture);
    view->setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
    view->setFrame(QRectF(QPointF(0, 0), size));
    return view;
}

void switchShadowOff(ElementView* element)
{
    element->setEnableShadow(false);
    if (ElementHandleView* handle = element->handleView(ElementHandler::shadow))
        handle->setHidden(true);
}

KestruneCore* renderCore() { return dynamic_cast<KestruneCore*>(RenderCoreInterface::shared()); }

// The part of `picture` that holds anything not transparent, with `margin`
// pixels more on each side; the picture itself when it is all transparent.
QImage inkOnly(const QImage& picture, int margin)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRect ink;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 0)
                ink |= QRect(x, y, 1, 1);
    }
    if (ink.isEmpty())
        return picture;
    return picture.copy(ink.adjusted(-margin, -margin, margin, margin).intersected(picture.rect()));
}

// Gives the render core the reduced copy of a sky picture its sky colour reads.
void setSkyHistogram(const QImage& sky)
{
    KestruneCore* core = renderCore();
    if (!core || sky.isNull())
        return;
    const QSize reduced = (QSizeF(sky.size()) * 0.2).toSize().expandedTo(QSize(1, 1));
    core->skyHistogram = sky.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Helpers ---------------------------------------------------------------------------------

ElementDelegate* MainViewController::elementDelegate()
{
    return this;
}

std::optional<qint64> MainViewController::elementGroup(qint64 elementID) const
{
    for (const std::shared_ptr<OEElementType>& type : OELoadManager::shared().elementTypes)
        if (type && type->elementID == elementID)
            return type->groupID;
    if (!elementTypeArray.isEmpty() && elementTypeArray.first())
        return elementTypeArray.first()->groupID;
    return std::nullopt;
}

void MainViewController::loadElementToolsFor(const OEElementType& type)
{
    elementToolManager->loadTools(type);
    if (elementToolCollectionView)
        elementToolCollectionView->reloadData();
    selectElementTool();
    if (slider)
        slider->setValue(elementToolManager->activeToolValue());
}

std::optional<QRectF> MainViewController::existingSkyFrame() const
{
    for (ElementView* element : elementViews())
        if (ep_::isExistingSky(element->ep->skyLayer, element->frame()))
            return element->frame();
    return std::nullopt;
}

double MainViewController::replaceSkies()
{
    const QSizeF canvas = canvasView ? canvasView->bounds().size() : QSizeF();
    const double baseline = ep_::skyBaseline(canvas.height(), existingSkyFrame());
    removeSkyElements();
    return baseline;
}

QSizeF MainViewController::skyPictureSize(const QImage& picture) const
{
    if (!canvasView)
        return {};
    return ep_::skySize(canvasView->frame().size(), canvasView->bounds().size(), points(picture));
}

void MainViewController::placeSky(ElementView* sky, double baseline, const QImage& picture)
{
    sky->setFrame(ep_::placedSkyFrame(sky->frame().size(), baseline));
    setSkyHistogram(picture);
    renderImage();
}

void MainViewController::selectNewElement(ElementView* element)
{
    setSelectedElement(element);
    elementToolManager->ep = element->ep;
    showElementTools(true);
    refreshMaskButton();
}

void MainViewController::recordImport(ElementView* element)
{
    // An import is recorded as an addition, as a catalogue element is: its
    // first state is the picture as placed, so a plain data step would make
    // Undo a step that changes nothing; as an addition, Undo takes it away.
    element->updateElementState();
    ElementStore::shared().update(*element->elementState, false, StateChangeType::elementAdd);
    refreshUndoRedoIcons();
}

void MainViewController::moveSceneToolbarAway()
{
    if (sidebarMode)
        return;
    if (sceneToolbarScrollView) {
        QRect frame = sceneToolbarScrollView->geometry();
        frame.moveTop(height());
        sceneToolbarScrollView->setGeometry(frame);
    }
    if (showSceneIconsButton)
        showSceneIconsButton->show();
}

// Catalogue elements ------------------------------------------------------------------------

ElementView* MainViewController::addElement(qint64 elementID, const std::optional<ElementState>& state, double x,
                                            double y)
{
    OELoadManager& catalogue = OELoadManager::shared();
    const std::shared_ptr<OEElementType> found = catalogue.getElementByType(elementID);
    if (found && elementGroup(elementID) == ep_::flareGroup) {
        if (state)
            return placeFlare(elementID, state, x, y);
        addElementView(elementID, x, y);
        loadElementToolsFor(*found);
        return nullptr;
    }

    if (ep_::isSpecialIdentity(elementID)) {
        qCInfo(lcEditor).noquote()
            << "can't duplicate  TEXT_ELEMENT_ID  ||  elementID == IMPORT_SKY_ID  ||  elementID == IMPORT_ELEMENT_ID";
        return nullptr;
    }
    const std::shared_ptr<OEElementType> type = catalogue.getElementByType(elementID);
    if (!type) {
        qCInfo(lcEditor).noquote() << "Error OELoadManager.shared().getElementByType " + QString::number(elementID);
        return nullptr;
    }
    if (!type->imagePath || !canvasView)
        return nullptr;
    // Loaded before any sky is replaced: a missing picture leaves the canvas as it was.
    const QImage picture = platform::Resources::shared().image(*type->imagePath);
    if (picture.isNull())
        return nullptr;

    double baseline = canvasView->bounds().height() / 2;
    if (type->skyLayer)
        baseline = replaceSkies();

    const QSizeF size = type->skyLayer ? skyPictureSize(picture) : QSizeF(ep_::elementSide, ep_::elementSide);
    if (size.isEmpty())
        return nullptr;
    CanvasImageView* content = pictureView(picture, size);
    auto* element = new ElementView(content, elementID);
    element->delegate = elementDelegate();

    if (type->hasReflection) {
        element->addReflection(element->contentView);
        element->hasReflection = true;
    }
    element->setShadow(type->hasShadow);

    element->ep->presetID = elementID;
    element->ep->groupID = type->groupID;
    element->ep->videoLayer = type->videoLayer;
    element->ep->skyLayer = type->skyLayer;
    element->elementSource = type->videoPath ? ElementSource::video : ElementSource::image;
    element->setEnableClose(!type->skyLayer);
    element->ep->reflectionMode = type->reflectionMode;
    element->ep->enableRotate = type->enableRotate;

    if (type->skyLayer)
        canvasView->insertSubview(element, 0);
    else
        canvasView->addSubview(element);
    element->setCenter(ep_::elementCentre(canvasView->bounds().size(), x, y));

    selectNewElement(element);
    element->applyBlendMode(type->blendMode);

    ElementStore& store = ElementStore::shared();
    if (!state) {
        element->initElementState();
        if (type->aspectFill && element->contentView) {
            const double factor = ep_::aspectFillFactor(canvasView->bounds().width(),
                                                         element->contentView->frame().width(), element->defaultInset);
            const QRectF bounds = element->bounds();
            element->setBounds(QRectF(bounds.topLeft(), bounds.size() * factor));
            element->elementScale = factor;
            element->layoutReflection();
            element->layoutShadow();
            element->absoluteScale = element->bounds().width() / element->initialWidth;
        }
        element->updateBrushWidth();
    } else {
        element->elementState = *state;
        element->ID = state->ID;
        const QImage saved = statePicture(*state);
        if (!saved.isNull() && ep_::isRebuildablePicture(points(saved)) && element->contentView) {
            element->contentView->setImage(saved);
            element->contentCIImage();
        }
        element->updateElementState();
        store.update(*state, true, StateChangeType::elementData);
    }

    if (type->videoLayer && type->videoPath) {
        setupSkyVideo(element, *type->videoPath);
        if (skyVideoSlider)
            skyVideoSlider->show();
        if (slider)
            slider->hide();
    } else if (skyVideoSlider) {
        skyVideoSlider->hide();
    }

    if (type->skyLayer) {
        RenderCoreInterface* core = RenderCoreInterface::shared();
        const std::shared_ptr<OEImage> image = core ? core->image() : nullptr;
        if (image && image->ip)
            image->ip->skyColorIntensity = type->skyColor;
        placeSky(element, baseline, picture);
    }
    // A new element is recorded where it ends up, a sky on its baseline, so
    // that undo, a saved project and the session bring it back there.
    if (!state) {
        element->updateElementState();
        store.update(*element->elementState, false, StateChangeType::elementAdd);
        if (type->skyLayer)
            replacedSkiesReplacedBy(element->elementState->id);
    }
    refreshUndoRedoIcons();
    return element;
}

void MainViewController::addElementByType(qint64 elementID, double x, double y)
{
    const std::shared_ptr<OEElementType> type = OELoadManager::shared().getElementByType(elementID);
    if (!type)
        return;
    if (elementGroup(elementID) == ep_::flareGroup)
        addElementView(elementID, x, y);
    else
        addElement(elementID, std::nullopt, x, y);
    loadElementToolsFor(*type);
}

void MainViewController::selectCatalogueElement(qint64 elementID)
{
    const std::shared_ptr<OEElementType> type = OELoadManager::shared().getElementByType(elementID);
    if (!type)
        return;
    const std::optional<qint64> group = elementGroup(elementID);
    if (group == ep_::waterGroup) {
        applyReflectionPreset(*type);
        elementToolManager->loadWaterTools();
        if (elementToolCollectionView)
            elementToolCollectionView->reloadData();
        if (slider)
            slider->setValue(elementToolManager->activeToolValue());
        // The preset itself does not render; the choice shows at once.
        renderImage();
        return;
    }
    if (group == ep_::flareGroup)
        addElementView(elementID, 0, 0);
    else
        addElement(elementID, std::nullopt, 0, 0);
    loadElementToolsFor(*type);
    // The arrow keys step a sky's video: they come to the editor, wherever
    // the sky was chosen from.
    if (type->skyLayer)
        setFocus(Qt::OtherFocusReason);
}

// Lens flares --------------------------------------------------------------------------------

void MainViewController::addElementView(qint64 elementType, double x, double y)
{
    placeFlare(elementType, std::nullopt, x, y);
}

ElementView* MainViewController::placeFlare(qint64 elementType, const std::optional<ElementState>& state, double x,
                                            double y)
{
    if (!canvasView)
        return nullptr;
    auto* element = new ElementView(elementType);
    // A rebuilt flare is built under its saved identity, so that whatever
    // the preset draws from it comes out as it did before.
    if (state)
        element->ID = state->ID;
    element->delegate = elementDelegate();
    canvasView->addSubview(element);
    const QSizeF canvas = canvasView->bounds().size();
    element->setCenter(QPointF(canvas.width() * 0.5, canvas.height() * 0.5));
    element->parentSize = canvas * 2;
    element->parentCenter = QPointF(canvas.width(), canvas.height());

    const std::shared_ptr<OEElementType> type = OELoadManager::shared().getElementByType(elementType);
    const QString preset = type && type->name ? *type->name : QStringLiteral("ORVINE1");
    if (!element->buildFlarePreset(preset)) {
        // Nothing is stored for a flare no preset draws: a saved state stays
        // in the store as it was.
        qCInfo(lcEditor).noquote() << "no lens-flare preset named " + preset;
        element->removeFromSuperview();
        delete element;
        return nullptr;
    }

    element->centerElement(ep_::flareCentre(canvas, x, y));

    // A flare has no picture to mask: selecting it hides the mask button.
    selectNewElement(element);
    if (maskEditButton) {
        maskEditButton->setEnabled(false);
        ViewHelpers::setAlpha(maskEditButton, 0.5);
    }
    element->applyBlendMode(1);

    ElementStore& store = ElementStore::shared();
    if (!state) {
        element->initElementState();
        element->updateElementState();
        store.update(*element->elementState, false, StateChangeType::elementAdd);
    } else {
        element->elementState = *state;
        element->updateElementState();
        store.update(*state, true, StateChangeType::elementData);
    }
    if (skyVideoSlider)
        skyVideoSlider->hide();
    refreshUndoRedoIcons();
    return element;
}

// Imported pictures, skies and texts ---------------------------------------------------------------

ElementView* MainViewController::buildImportedElement(const QImage& picture, bool isText, bool restoring)
{
    if (!canvasView)
        return nullptr;
    const qint64 identity = isText && !restoring ? ep_::TEXT_ELEMENT_ID : ep_::IMPORT_ELEMENT_ID;
    CanvasImageView* content = pictureView(picture, QSizeF(ep_::elementSide, ep_::elementSide));
    auto* element = new ElementView(content, identity);
    element->delegate = elementDelegate();
    element->ep->presetID = identity;
    element->ep->groupID = 1;
    element->ep->skyLayer = false;
    if (isText) {
        element->ep->groupID = 3;
        if (!restoring)
            element->reflectionBottomAligned = true;
        switchShadowOff(element);
    } else {
        // Rebuilt from a project exactly as it was imported: a reopened picture
        // gains no reflection or shadow of its own.
        element->setShadow(true);
        element->hasShadow = false;
        element->addReflection(element->contentView);
        element->hasReflection = false;
    }
    return element;
}

void MainViewController::addImportedElement(const QImage& image, bool isText)
{
    qCInfo(lcEditor).noquote() << "imported element size = " + sizeText(points(image));
    const QImage fitted = aspectFitted(image, ep_::importElementBox);
    const QImage picture = fitted.isNull() ? QImage() : resized(fitted, ep_::importElementBox, true);
    if (picture.isNull())
        return;
    qCInfo(lcEditor).noquote() << "resized imported element to " + sizeText(points(picture));

    ElementView* element = buildImportedElement(picture, isText, false);
    if (!element)
        return;
    canvasView->addSubview(element);
    if (isText) {
        // A text lands about half as wide as the photo, as a resize by hand
        // would leave it; a layer of a hundred points reads as a caption.
        const double wanted = 0.45 * canvasView->bounds().width();
        if (element->bounds().width() > 0 && wanted > element->bounds().width()) {
            element->setScale(0, 1);
            element->setScale(2, float(wanted / element->bounds().width()));
        }
    }
    element->setCenter(ep_::elementCentre(canvasView->bounds().size(), 0, 0));
    selectNewElement(element);

    element->initElementState();
    element->applyBlendMode(0);
    element->elementState->image = pngBytes(picture);
    recordImport(element);

    OEElementType plain;
    plain.skyLayer = false;
    elementToolManager->loadTools(plain);

    moveSceneToolbarAway();
    setViewState(isText ? MainViewState::textMode : MainViewState::elementsMode);
}

ElementView* MainViewController::buildImportedSky(const QImage& picture)
{
    if (!canvasView)
        return nullptr;
    const QSizeF size = skyPictureSize(picture);
    if (size.isEmpty())
        return nullptr;
    auto* element = new ElementView(pictureView(picture, size), ep_::IMPORT_SKY_ID);
    element->delegate = elementDelegate();
    // A rebuilt sky is built as the import built it: without a reflection or
    // a shadow of its own, so that reopening it leaves the canvas unchanged.
    switchShadowOff(element);
    element->ep->groupID = 0;
    element->ep->presetID = ep_::IMPORT_SKY_ID;
    element->ep->skyLayer = true;
    return element;
}

void MainViewController::addImportedSky(const QImage& image)
{
    qCInfo(lcEditor).noquote() << "imported element size = " + sizeText(points(image));
    const QImage picture = aspectFitted(image, ep_::importSkyBox);
    if (picture.isNull() || !canvasView)
        return;
    qCInfo(lcEditor).noquote() << "resized imported element to " + sizeText(points(picture));

    if (skyPictureSize(picture).isEmpty())
        return;
    const double baseline = replaceSkies();
    ElementView* element = buildImportedSky(picture);
    if (!element)
        return;
    canvasView->insertSubview(element, 0);
    element->setCenter(ep_::elementCentre(canvasView->bounds().size(), 0, 0));
    selectNewElement(element);
    element->initElementState();
    element->applyBlendMode(0);

    placeSky(element, baseline, picture);

    element->elementState->image = pngBytes(picture);
    recordImport(element);
    replacedSkiesReplacedBy(element->elementState->id);

    moveSceneToolbarAway();
    setViewState(MainViewState::skyMode);
}

QImage MainViewController::textPicture(const QString& text, const QString& fontName, const QColor& color)
{
    if (text.isEmpty() || !color.isValid())
        return {};
    QFont font = platform::ui::fontNamed(fontName, ep_::textFontSize);
    // A face that is not installed gives way to the system's own sans face:
    // the user's text is drawn in a stand-in rather than dropped.
    if (!QFontDatabase::hasFamily(platform::ui::fontSubstitute(fontName).family))
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(int(ep_::textFontSize));
    const QSizeF measured = QFontMetricsF(font).size(Qt::TextExpandTabs, text);
    const ep_::TextLayout layout = ep_::textLayout(measured);

    QImage picture(int(ep_::textCanvasSide), int(ep_::textCanvasSide), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont drawn = font;
    drawn.setPixelSize(std::max(1, int(std::floor(layout.fontSize))));
    painter.setFont(drawn);
    painter.setPen(color);
    painter.drawText(layout.rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs, text);
    painter.end();
    return picture;
}

void MainViewController::addTextImageElement(const QString& text, const QString& fontName, const QColor& color)
{
    const QImage picture = textPicture(text, fontName, color);
    if (picture.isNull())
        return;
    // The text is drawn low in a square of its own; the layer takes only the
    // ink (and a little room around it), so that the words fill the layer's
    // width and land at a readable size rather than as a strip of it.
    addImportedElement(inkOnly(picture, 8), true);
}

// Duplicates ----------------------------------------------------------------------------------

void MainViewController::duplicateElement(const QString& ID)
{
    ElementView* source = nullptr;
    for (ElementView* element : elementViews())
        if (element->ID == ID) {
            source = element;
            break;
        }
    if (!source || source->ep->skyLayer || !source->elementState)
        return;
    const ElementState sourceState = *source->elementState;
    // A lens flare is placed as a new flare of its type; every other element
    // through the catalogue (the special identities refuse).
    ElementView* copy = source->ep->groupID == ep_::flareGroup
                            ? placeFlare(source->elementID, std::nullopt, 0, 0)
                            : addElement(source->elementID, std::nullopt, 0, 0);
    if (!copy)
        return;
    copy->restoreElementStateAnimated(sourceState);
    if (copy->ep->groupID == ep_::flareGroup)
        copy->layoutFlarePieces();
    copy->captureElementState(false);
    clearUndoHistory();
}

// Rebuilding saved elements ----------------------------------------------------------------------

void MainViewController::restoreElement(const ElementState& state)
{
    const auto rebuildPicture = [&](const char* line, auto build) {
        const QImage picture = statePicture(state);
        if (picture.isNull() || !ep_::isRebuildablePicture(points(picture)))
            return;
        ElementView* element = build(picture);
        if (!element)
            return;
        element->restoreElementState(state);
        element->captureElementState(true);
        qCInfo(lcEditor).noquote() << QString::fromLatin1(line) + QString::number(state.elementID);
    };

    switch (state.elementID) {
    case ep_::TEXT_ELEMENT_ID:
        rebuildPicture("restore IMPORTED element elementID ", [&](const QImage& picture) {
            ElementView* element = restoreImportedElement(picture, state, true);
            if (element)
                element->elementID = ep_::TEXT_ELEMENT_ID;
            return element;
        });
        return;
    case ep_::IMPORT_SKY_ID:
        rebuildPicture("restore IMPORTED SKY elementID ",
                       [&](const QImage& picture) { return restoreImportedSky(picture, state); });
        return;
    case ep_::IMPORT_ELEMENT_ID:
        rebuildPicture("restore IMPORTED element elementID ",
                       [&](const QImage& picture) { return restoreImportedElement(picture, state, false); });
        return;
    default:
        break;
    }
    ElementView* element = addElement(state.elementID, state, state.center.x(), state.center.y());
    if (!element)
        return;
    element->restoreElementState(state);
    element->captureElementState(true);
    qCInfo(lcEditor).noquote() << "restore element elementID " + QString::number(state.elementID) + "  index " +
                                      QString::number(state.index);
}

void MainViewController::finishRestoredImport(ElementView* element, const std::optional<ElementState>& state)
{
    selectNewElement(element);
    if (!state) {
        element->initElementState();
        element->applyBlendMode(0);
        return;
    }
    element->elementState = *state;
    element->ID = state->ID;
    element->applyBlendMode(state->ep.blendMode);
    const QPointF centre = state->center == QPointF(0, 0) ? ep_::elementCentre(canvasView->bounds().size(), 0, 0)
                                                          : state->center;
    element->setCenter(centre);
    ElementStore::shared().update(*state, true, StateChangeType::elementData);
}

ElementView* MainViewController::restoreImportedElement(const QImage& image, const std::optional<ElementState>& state,
                                                        bool isText)
{
    ElementView* element = buildImportedElement(image, isText, true);
    if (!element)
        return nullptr;
    canvasView->addSubview(element);
    finishRestoredImport(element, state);
    return element;
}

ElementView* MainViewController::restoreImportedSky(const QImage& image, const std::optional<ElementState>& state)
{
    ElementView* element = buildImportedSky(image);
    if (!element)
        return nullptr;
    canvasView->insertSubview(element, 0);
    finishRestoredImport(element, state);
    return element;
}

// Removing the skies ---------------------------------------------------------------------------

void MainViewController::removeSkyElements()
{
    if (skyVideoSlider)
        skyVideoSlider->hide();
    _selectedElement = nullptr;
    ElementStore& store = ElementStore::shared();
    SessionManager& session = SessionManager::shared();
    pendingAsideSkies_.clear();
    for (ElementView* element : elementViews()) {
        if (!element->ep->skyLayer)
            continue;
        element->isDeleted = true;
        std::optional<ElementState> state = element->elementState;
        if (state)
            store.state.remove(state->id);
        session.elements = store.state;
        session.save();
        element->removeFromSuperview();
        element->setHidden(true);
        // Kept off the canvas, so that undoing the sky that replaces it can bring it back.
        pendingAsideSkies_.push_back(AsideSky{std::unique_ptr<ElementView>(element), state, nullptr});
    }
}

void MainViewController::replacedSkiesReplacedBy(const QUuid& additionID)
{
    pruneAsideSkies();
    if (pendingAsideSkies_.empty())
        return;
    SkyReplacement replacement;
    replacement.additionID = additionID;
    replacement.skies = std::move(pendingAsideSkies_);
    pendingAsideSkies_.clear();
    skyReplacements_.push_back(std::move(replacement));
}

void MainViewController::pruneAsideSkies()
{
    // Only an addition still on one of the stacks can be undone or redone.
    const ElementStore& store = ElementStore::shared();
    const auto onStacks = [&store](const QUuid& id) {
        for (const QList<ElementStore::Step>* stack : {&store.undoStack, &store.redoStack})
            for (const ElementStore::Step& step : *stack)
                if ((step.newValue && step.newValue->id == id) || (step.oldValue && step.oldValue->id == id))
                    return true;
        return false;
    };
    std::erase_if(skyReplacements_,
                  [&](const SkyReplacement& replacement) { return !onStacks(replacement.additionID); });
}

bool MainViewController::skyAdditionUndone(const QUuid& additionID)
{
    for (SkyReplacement& replacement : skyReplacements_) {
        if (replacement.additionID != additionID || replacement.onCanvas)
            continue;
        if (!canvasView)
            return false;
        ElementStore& store = ElementStore::shared();
        for (AsideSky& sky : replacement.skies) {
            ElementView* element = sky.view.release();
            element->isDeleted = false;
            element->setHidden(false);
            canvasView->insertSubview(element, 0);
            sky.view.reset();
            sky.onCanvas = element;
            if (sky.state) {
                ElementState state = *sky.state;
                state.isDeleted = false;
                state.isVisible = true;
                element->elementState = state;
                store.update(state, true, StateChangeType::elementData);
            }
        }
        replacement.onCanvas = true;
        return true;
    }
    return false;
}

bool MainViewController::skyAdditionRedone(const QUuid& additionID)
{
    for (SkyReplacement& replacement : skyReplacements_) {
        if (replacement.additionID != additionID || !replacement.onCanvas)
            continue;
        ElementStore& store = ElementStore::shared();
        for (AsideSky& sky : replacement.skies) {
            ElementView* element = sky.onCanvas.data();
            if (!element)
                continue;
            if (_selectedElement == element)
                _selectedElement = nullptr;
            element->isDeleted = true;
            if (element->elementState)
                store.state.remove(element->elementState->id);
            element->removeFromSuperview();
            element->setHidden(true);
            sky.view.reset(element);
            sky.onCanvas = nullptr;
        }
        SessionManager& session = SessionManager::shared();
        session.elements = store.state;
        session.save();
        replacement.onCanvas = false;
        return true;
    }
    return false;
}
