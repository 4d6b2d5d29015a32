// The element-collection operations the view states call: deselecting,
// hiding every element's handles, loading a group's element types and icons,
// finding the sky element, and showing, resetting and selecting the element
// tools. These are their plain forms; the element collection grows them.
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/panels/ToolPickerCell.h"
#include "editor/tools/ElementToolManager.h"
#include "editor/tools/SliderRange.h"
#include "model/OEElementProperties.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QToolButton>

namespace {

bool isElementState(MainViewState state)
{
    return state == MainViewState::elementsMode || state == MainViewState::overlaysMode ||
           state == MainViewState::textMode;
}

// Clearing editMaskMode here means an element that loses its handles also leaves mask editing. The
// flag is set before updateEditingHandlers so that the update works from the new value.
void hideHandles(ElementView* element)
{
    element->setShowEditingHandlers(false);
    element->updateEditingHandlers();
    element->editMaskMode = false;
}

} // namespace

void MainViewController::deselectElements()
{
    ElementView* selected = _selectedElement;
    // In mask mode the selection and its handles survive, so a tap there hides the tools below but
    // keeps the element whose mask is being edited. The mask button is dimmed only when an element
    // was really dropped; with nothing selected it keeps its state.
    if (selected && viewState != MainViewState::maskMode) {
        hideHandles(selected);
        _selectedElement = nullptr;
        if (isElementState(viewState) && maskEditButton) {
            maskEditButton->setEnabled(false);
            ViewHelpers::setAlpha(maskEditButton, 0.5);
        }
    }
    showElementTools(false);
    if (isElementState(viewState) && skyVideoSlider)
        skyVideoSlider->hide();
}

// Unlike deselectElements, this drops the selection in mask mode too, and it leaves the tools and
// the mask button as they are.
void MainViewController::hideAllEditingHandlers()
{
    for (ElementView* element : elementViews())
        hideHandles(element);
    _selectedElement = nullptr;
}

void MainViewController::loadElementTypes(GroupType group)
{
    const OELoadManager& catalogue = OELoadManager::shared();
    // An empty catalogue leaves the previous elementTypeArray in place, whereas a filled one with
    // no type in the group empties it.
    if (catalogue.elementTypes.isEmpty())
        return;
    QList<std::shared_ptr<OEElementType>> types;
    for (const std::shared_ptr<OEElementType>& type : catalogue.elementTypes)
        if (type && type->groupID == qint64(group))
            types.append(type);
    elementTypeArray = types;
}

void MainViewController::loadElementIcons()
{
    QList<QImage> icons;
    for (const std::shared_ptr<OEElementType>& type : elementTypeArray)
        if (type && type->iconPath)
            icons.append(platform::Resources::shared().image(*type->iconPath));
    elementIcons = icons;
    // The collection view may be destroyed before the queued reload runs; the guarded pointer is
    // then null and the reload is skipped.
    QPointer<CollectionView> collection = elementCollectionView;
    platform::Dispatch::main([collection] {
        if (collection)
            collection->reloadData();
    });
}

// The first element with a sky layer wins; the result is null when there is none, so callers must
// check it.
ElementView* MainViewController::skyElementView()
{
    for (ElementView* element : elementViews())
        if (element->ep && element->ep->skyLayer)
            return element;
    return nullptr;
}
