// The editor's handling of the elements on its canvas: which element is
// selected and what selecting it loads, the answers to the element views'
// reports (the editor is every canvas element's ElementDelegate), the layer
// order and its move from the layers panel, the element library's opening,
// the element lists of the current group, and the flip and sky reset tools.
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "canvas/operations/ElementPlacement.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/EditorHost.h"
#include "editor/ViewStateConfiguration.h"
#include "editor/panels/SidebarPanels.h"
#include "editor/tools/ElementToolManager.h"
#include "editor/tools/SliderRange.h"
#include "model/ElementStore.h"
#include "model/OEElementProperties.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/SplitViewController.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QToolButton>

namespace {

// An element of an imported picture: no catalogue record.
constexpr qint64 importElementID = 999999;

bool isElementState(MainViewState state)
{
    return state == MainViewState::elementsMode || state == MainViewState::overlaysMode ||
           state == MainViewState::textMode;
}

bool isSky(const ElementView* element) { return element->ep && element->ep->skyLayer; }

bool takesEdits(const ElementView* element) { return !element->isLocked && element->isEditable; }

void hideHandles(ElementView* element)
{
    element->setShowEditingHandlers(false);
    element->updateEditingHandlers();
    element->editMaskMode = false;
}

void dimMaskButton(MainViewController& editor)
{
    if (!isElementState(editor.viewState) || !editor.maskEditButton)
        return;
    editor.maskEditButton->setEnabled(false);
    ViewHelpers::setAlpha(editor.maskEditButton, 0.5);
    editor.refreshMaskButton();
}

// The type whose tools a selected element loads: its catalogue record, or a
// plain record for the identities that have none.
std::shared_ptr<OEElementType> toolType(qint64 elementID)
{
    if (std::shared_ptr<OEElementType> type = OELoadManager::shared().getElementByType(elementID))
        return type;
    auto type = std::make_shared<OEElementType>();
    switch (elementID) {
    case view_states::TEXT_ELEMENT_ID: return type;
    case view_states::IMPORT_SKY_ID: type->skyLayer = true; return type;
    case importElementID:
        type->hasShadow = true;
        type->hasReflection = true;
        return type;
    default: return nullptr;
    }
}

ElementView* elementWithID(const QList<ElementView*>& elements, const QString& ID)
{
    for (ElementView* element : elements)
        if (element->ID == ID)
            return element;
    return nullptr;
}

} // namespace

// Selection -------------------------------------------------------------------------------

void MainViewController::deselectElements()
{
    ElementView* selected = _selectedElement;
    if (selected && viewState != MainViewState::maskMode) {
        hideHandles(selected);
        _selectedElement = nullptr;
        dimMaskButton(*this);
    }
    showElementTools(false);
    refreshUndoRedoIcons();
    if (isElementState(viewState) && skyVideoSlider)
        skyVideoSlider->hide();
}

void MainViewController::hideAllEditingHandlers()
{
    for (ElementView* element : elementViews())
        hideHandles(element);
    _selectedElement = nullptr;
}

void MainViewController::selectElement(ElementView* element)
{
    if (!element || !takesEdits(element))
        return;
    setSelectedElement(element);
    elementToolManager->ep = element->ep;
    showElementTools(true);
    element->scaleHandles(imageView ? imageView->transform().m11() : 1.0);
    if (const std::shared_ptr<OEElementType> type = toolType(element->elementID)) {
        elementToolManager->loadTools(*type);
        if (elementToolCollectionView)
            elementToolCollectionView->reloadData();
        selectElementTool();
        if (slider)
            slider->setValue(elementToolManager->activeToolValue());
    }
    element->maskEraseMode = true;
    refreshMaskButton();
}

bool MainViewController::elementTakesMask(const ElementView* element)
{
    return element && element->drawView && element->ep && !element->ep->skyLayer &&
           element->ep->groupID != element_placement::flareGroup;
}

void MainViewController::refreshMaskButton()
{
    if (!maskEditButton)
        return;
    const view_states::MaskButtonForSelection button =
        view_states::maskButtonForSelection(viewState, elementTakesMask(_selectedElement.data()));
    if (!button.shown) {
        maskEditButton->hide();
        return;
    }
    if (button.caption)
        maskEditButton->setText(*button.caption);
    maskEditButton->setEnabled(true);
    ViewHelpers::setAlpha(maskEditButton, 1.0);
    maskEditButton->show();
}

// Element events --------------------------------------------------------------------------

void MainViewController::elementDidTap(ElementView* element)
{
    if (!element)
        return;
    if (isSky(element)) {
        if (viewState == MainViewState::skyMode)
            selectElement(element);
        return;
    }
    if (!isElementState(viewState) || !takesEdits(element))
        return;
    selectElement(element);
    refreshUndoRedoIcons();
}

void MainViewController::elementDidBeginMoving(ElementView* element)
{
    if (element && takesEdits(element))
        selectElement(element);
}

void MainViewController::elementDidChangeMoving(ElementView*) {}

void MainViewController::elementDidEndMoving(ElementView* element)
{
    if (element)
        element->captureElementState(false);
    refreshUndoRedoIcons();
    // The water reflects the element where it now stands.
    runWaterPass();
}

void MainViewController::elementDidBeginRotating(ElementView*) { panGestureEnabled = false; }

void MainViewController::elementDidChangeRotating(ElementView*) {}

void MainViewController::elementDidEndRotating(ElementView*)
{
    refreshUndoRedoIcons();
    panGestureEnabled = true;
    runWaterPass();
}

void MainViewController::elementDidBeginShadow(ElementView*) { panGestureEnabled = false; }

void MainViewController::elementDidChangeShadow(ElementView*) {}

void MainViewController::elementDidEndShadow(ElementView*)
{
    refreshUndoRedoIcons();
    panGestureEnabled = true;
}

void MainViewController::elementDidClose(ElementView* element)
{
    if (!element || isSky(element))
        return;
    _selectedElement = nullptr;
    showElementTools(false);
    dimMaskButton(*this);
    refreshUndoRedoIcons();
}

// Layer order -----------------------------------------------------------------------------

void MainViewController::moveLayer(const QString& fromID, const QString& toID)
{
    if (!canvasView)
        return;
    const QList<ElementView*> elements = elementViews();
    ElementView* moved = elementWithID(elements, fromID);
    if (!moved)
        return;
    if (ElementView* other = elementWithID(elements, toID)) {
        const QList<CanvasView*> order = canvasView->subviews();
        canvasView->exchangeSubview(int(order.indexOf(moved)), int(order.indexOf(other)));
    }

    ElementStore& store = ElementStore::shared();
    qint64 index = 0;
    for (ElementView* element : elementViews()) {
        if (element->isDeleted)
            continue;
        std::optional<ElementState> renumbered;
        for (const ElementState& state : std::as_const(store.state)) {
            if (state.ID == element->ID) {
                renumbered = state;
                break;
            }
        }
        if (!renumbered)
            continue;
        renumbered->index = index;
        // The view's own state carries the index too, so that its next
        // capture keeps the new order.
        if (element->elementState)
            element->elementState->index = index;
        ++index;
        store.update(*renumbered, false, StateChangeType::elementData);
    }
    refreshUndoRedoIcons();
}

// The layers panel ------------------------------------------------------------------------

namespace {

MainViewController::LayersPanelFactory& registeredLayersPanel()
{
    static MainViewController::LayersPanelFactory factory;
    return factory;
}

} // namespace

void MainViewController::setLayersPanelFactory(LayersPanelFactory factory)
{
    registeredLayersPanel() = std::move(factory);
}

const MainViewController::LayersPanelFactory& MainViewController::layersPanelFactory()
{
    return registeredLayersPanel();
}

CanvasView* MainViewController::layersCanvasView() const { return imageView.data(); }

void MainViewController::layerLookChanged(const QString&)
{
    // The water reflects the element as it now shows.
    runWaterPass();
}

void MainViewController::onLayers()
{
    deselectElements();
    if (slidersIcon)
        ViewHelpers::setAlpha(slidersIcon, 0.3);
    refreshElementTools(false);

    using platform::ui::Presenter;
    // Dismissing the panel itself also takes whatever it presented, as a
    // dismissal from its presenter does.
    if (vc && Presenter::isPresented(vc)) {
        Presenter::dismiss(vc, false);
        return;
    }
    const LayersPanelFactory& factory = layersPanelFactory();
    if (!factory) {
        platform::debugLog(QStringLiteral("onLayers: no layers panel"));
        return;
    }
    vc = factory(*this, imageView.data());
    if (!vc)
        return;

    const int categoryTop = elementCategoryView ? elementCategoryView->geometry().top() : 0;
    const int toolbarHeight = toolbarView ? toolbarView->height() : 0;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::popover;
    options.preferredContentSize = QSize(244, categoryTop - toolbarHeight + 26);
    options.sourceWidget = layersIcon.data();
    options.animated = true;
    Presenter::present(vc, this, options);
}

// The element library ---------------------------------------------------------------------

void MainViewController::onShowElements()
{
    if (platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad) {
        EditorHost& manager = EditorHost::shared();
        if (manager.splitViewController)
            manager.splitViewController->showColumn(SplitViewController::Column::primary);
        manager.updateSplitView(viewState, groupType);
        sidebarMode = true;
        if (displayModeButton)
            displayModeButton->hide();
        hideAllPanels();
        deselectElements();
        showSceneToolbar(false, true);
        return;
    }
    auto* library = new ElementsViewController;
    library->delegate = this;
    library->viewState = viewState;
    library->groupType = groupType;
    library->sideBarMode = false;
    sidebarMode = false;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::pageSheet;
    options.animated = false;
    platform::ui::Presenter::present(library, this, options);
}

// Element lists ---------------------------------------------------------------------------

void MainViewController::loadElementTypes(GroupType group)
{
    const OELoadManager& catalogue = OELoadManager::shared();
    if (catalogue.elementTypes.isEmpty())
        return;
    QList<std::shared_ptr<OEElementType>> types;
    for (const std::shared_ptr<OEElementType>& type : catalogue.elementTypes)
        if (type && type->groupID == qint64(group))
            types.append(type);
    elementTypeArray = types;
}

void MainViewController::loadAllElementTypes()
{
    for (const std::shared_ptr<OEElementType>& type : OELoadManager::shared().elementTypes)
        if (type)
            elementTypeArray.append(type);
}

void MainViewController::loadElementIcons()
{
    QList<QImage> icons;
    for (const std::shared_ptr<OEElementType>& type : elementTypeArray) {
        if (!type || !type->iconPath)
            continue;
        const QImage icon = platform::Resources::shared().image(*type->iconPath);
        if (!icon.isNull())
            icons.append(icon);
    }
    elementIcons = icons;
    QPointer<CollectionView> collection = elementCollectionView;
    platform::Dispatch::main([collection] {
        if (collection)
            collection->reloadData();
    });
}

void MainViewController::layoutElementsView()
{
    if (sidebarMode || !elementsView)
        return;
    elementsView->resize(width(), elementsView->height());
    // The collection's content follows its width through its layout.
    if (elementCollectionView)
        elementCollectionView->resize(elementsView->width(), elementCollectionView->height());
}

ElementView* MainViewController::skyElementView()
{
    for (ElementView* element : elementViews())
        if (isSky(element))
            return element;
    return nullptr;
}

void MainViewController::removeAllElements()
{
    platform::platformLog(QStringLiteral("remove all elements"));
    _selectedElement = nullptr;
    for (ElementView* element : elementViews()) {
        element->removeFromSuperview();
        element->deleteLater();
    }
}

// Element tools ---------------------------------------------------------------------------

void MainViewController::flipSelectedElement()
{
    ElementView* element = _selectedElement;
    if (!element || viewState == MainViewState::maskMode || !takesEdits(element))
        return;
    // Canvas changes show at once, as the flip handle's do.
    element->isFlipped = !element->isFlipped;
    element->flipContent();
}

void MainViewController::resetSkyElement()
{
    ElementView* sky = skyElementView();
    if (!sky || !sky->contentView || !canvasView)
        return;
    const QSizeF picture = sky->contentView->image().deviceIndependentSize();
    if (picture.isEmpty())
        return;
    const QRectF canvas = canvasView->bounds();
    const QRectF canvasFrame = canvasView->frame();
    QSizeF content;
    if (canvasFrame.height() > canvasFrame.width()) {
        content.setHeight(0.63 * canvas.height());
        content.setWidth(picture.width() / picture.height() * content.height());
    } else {
        content.setWidth(1.05 * canvas.width());
        content.setHeight(picture.height() / picture.width() * content.width());
    }
    sky->contentView->setFrame(QRectF(QPointF(0, 0), content));
    const QRectF frame = sky->frame();
    sky->setFrame(QRectF(QPointF(-20, canvas.height() / 2 - frame.height()), frame.size()));
}

