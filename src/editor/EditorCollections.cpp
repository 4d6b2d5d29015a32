// The editor's four collections: the element library, the preset picker and
// the two tool strips, and the operations that show the element tools and
// select a strip's first tool.
#include "editor/MainViewController.h"

#include "editor/panels/ToolPickerCell.h"
#include "editor/tools/ElementToolManager.h"
#include "editor/tools/SliderRange.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

void MainViewController::showElementTools(bool show)
{
    if (elementToolsView)
        elementToolsView->setHidden(!show);
    if (!show && slider)
        slider->hide();
    const double alpha = show ? 1.0 : 0.3;
    if (elementToolCollectionView) {
        elementToolCollectionView->setAttribute(Qt::WA_TransparentForMouseEvents, !show);
        ViewHelpers::setAlpha(elementToolCollectionView, alpha);
    }
    if (slider) {
        slider->setEnabled(show);
        ViewHelpers::setAlpha(slider, alpha);
    }
}

void MainViewController::resetElementToolCells()
{
    if (!elementToolCollectionView)
        return;
    for (CollectionViewCell* cell : elementToolCollectionView->visibleCells())
        if (auto* tool = dynamic_cast<ToolPickerCell*>(cell))
            tool->setActive(false);
}

void MainViewController::selectElementTool()
{
    resetElementToolCells();
    if (elementToolManager && !elementToolManager->allTools.isEmpty()) {
        const FilterToolItem& first = elementToolManager->allTools.first();
        elementToolManager->activeTool = first.type;
        setSliderRange(slider, first.slider);
        if (slider)
            slider->setValue(elementToolManager->activeToolValue());
    }
    if (!elementToolCollectionView)
        return;
    const IndexPath first{0, 0};
    elementToolCollectionView->scrollToItem(first);
    if (auto* tool = dynamic_cast<ToolPickerCell*>(elementToolCollectionView->cellForItemAtIndexPath(first)))
        tool->setActive(true);
}
