// The editor's view states applied to its screen: the configuration of a
// state (ViewStateConfiguration) is worked through in a fixed order, after
// the panels have been reset, and ends by asking the coordinator for the
// state's sidebar. Also the scene toolbar's moves, the caption, the sky
// element's selection and tools, and which elements may be touched.
#include "editor/EditorLayoutFrames.h"
#include "editor/MainViewController.h"
#include "editor/ViewStateConfiguration.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/EditorHost.h"
#include "editor/tools/ElementToolManager.h"
#include "editor/tools/SliderRange.h"
#include "model/OEElementProperties.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/feedback/helpers/AnimationCurve.h"
#include "widgets/feedback/helpers/DispatchTween.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QFontDatabase>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace view_states;

namespace {

constexpr double toolbarAnimationDuration = 0.2;

ToolIconButton* sceneIcon(const MainViewController& editor, SceneIcon icon)
{
    switch (icon) {
    case SceneIcon::skies: return editor.sceneSkiesIcon;
    case SceneIcon::elements: return editor.sceneElementsIcon;
    case SceneIcon::overlays: return editor.sceneOverlaysIcon;
    case SceneIcon::filters: return editor.sceneFiltersIcon;
    case SceneIcon::lensBlur: return editor.sceneLensBlurIcon;
    case SceneIcon::water: return editor.sceneWaterIcon;
    case SceneIcon::adjust: return editor.sceneAdjustIcon;
    case SceneIcon::import: return editor.sceneImportIcon;
    case SceneIcon::crop: return editor.sceneCropIcon;
    }
    return nullptr;
}

void activate(const MainViewController& editor, SceneIcon icon)
{
    if (ToolIconButton* button = sceneIcon(editor, icon))
        button->setActive(true);
}

// Shows or hides one of the views a state switches; a missing one is skipped.
void setPanelHidden(MainViewController& editor, Panel panel, bool hidden)
{
    QWidget* widget = nullptr;
    switch (panel) {
    case Panel::elementsView: widget = editor.elementsView; break;
    case Panel::elementCategoryView: widget = editor.elementCategoryView; break;
    case Panel::elementToolsView: widget = editor.elementToolsView; break;
    case Panel::filtersView: widget = editor.filtersView; break;
    case Panel::filterCategoryView: widget = editor.filterCategoryView; break;
    case Panel::filterToolsView: widget = editor.filterToolsView; break;
    case Panel::maskIconView: widget = editor.maskIconView; break;
    case Panel::maskSlider: widget = editor.maskSlider; break;
    case Panel::maskEditButton: widget = editor.maskEditButton; break;
    case Panel::slider: widget = editor.slider; break;
    case Panel::showElementsIcon: widget = editor.showElementsIcon; break;
    case Panel::imageView:
        if (editor.imageView)
            editor.imageView->setHidden(hidden);
        return;
    case Panel::imageView2:
        if (editor.imageView2)
            editor.imageView2->setHidden(hidden);
        return;
    }
    if (widget)
        widget->setHidden(hidden);
}

void setTouches(QWidget* widget, bool touches)
{
    if (widget)
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, !touches);
}

void setAlpha(QWidget* widget, const std::optional<double>& alpha)
{
    if (widget && alpha)
        ViewHelpers::setAlpha(widget, *alpha);
}

void setEnabled(QWidget* widget, const std::optional<bool>& enabled)
{
    if (widget && enabled)
        widget->setEnabled(*enabled);
}

void applyMaskButtonLook(QToolButton* button, MaskButtonLook look)
{
    if (!button || look == MaskButtonLook::unchanged)
        return;
    const bool selected = look == MaskButtonLook::selected;
    QPalette palette = button->palette();
    const QColor background = selected ? QColor(Qt::white) : QColor(Qt::transparent);
    const QColor title = selected ? QColor(Qt::black) : QColor(Qt::white);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::ButtonText, title);
    palette.setColor(QPalette::WindowText, title);
    button->setPalette(palette);
    button->setAutoFillBackground(selected);
    // The icon takes the title's colour, so it stands out on the white ground.
    button->setIcon(platform::ui::systemSymbol(QStringLiteral("square.and.pencil"), title));
    QColor border = Qt::white;
    if (!selected)
        border.setAlphaF(0.7f);
    ViewHelpers::layer(button)->setBorderColor(border);
}

// Moves the scene toolbar to its shown or hidden place, over 0.2 s or at
// once. A move that starts while another runs replaces it.
void moveSceneToolbar(MainViewController& editor, bool shown, bool animated)
{
    QScrollArea* toolbar = editor.sceneToolbarScrollView;
    auto* tween = editor.findChild<feedback_anim::DispatchTween*>(QLatin1String(editor_layout::sceneToolbarSlideName),
                                                                   Qt::FindDirectChildrenOnly);
    if (tween)
        tween->stop();
    editor.sceneToolbarOnScreen = shown;
    if (!toolbar)
        return;
    const QRectF from(toolbar->geometry());
    const double viewHeight = editor.height();
    const QRect to = (shown ? editor_layout::sceneToolbarShown(from, viewHeight)
                            : editor_layout::sceneToolbarHidden(from, viewHeight))
                         .toRect();
    if (!animated || from.toRect() == to) {
        toolbar->setGeometry(to);
        return;
    }
    if (!tween) {
        tween = new feedback_anim::DispatchTween(&editor);
        tween->setObjectName(QLatin1String(editor_layout::sceneToolbarSlideName));
    }
    const double startY = from.y();
    QPointer<QScrollArea> guarded(toolbar);
    tween->start(
        toolbarAnimationDuration,
        [guarded, startY, to](double fraction) {
            if (!guarded)
                return;
            const double eased = feedback_anim::ease(feedback_anim::Curve::easeInOut, fraction);
            guarded->move(to.x(), qRound(feedback_anim::lerp(startY, to.y(), eased)));
        },
        [guarded, to](bool) {
            if (guarded)
                guarded->setGeometry(to);
        });
}

// ---- element tools ----

void reloadElementToolStrip(MainViewController& editor)
{
    if (editor.elementToolCollectionView)
        editor.elementToolCollectionView->reloadData();
}

// The element tool manager loads the tools of a fresh element type (no
// shadow, no reflection).
void loadFreshElementTools(MainViewController& editor, bool skyLayer)
{
    if (!editor.elementToolManager)
        return;
    OEElementType type;
    type.skyLayer = skyLayer;
    editor.elementToolManager->loadTools(type);
}

// The water tools, the horizon tool active with the slider set from it, the
// element tools shown.
void loadWaterElementTools(MainViewController& editor)
{
    if (ElementToolManager* tools = editor.elementToolManager.get()) {
        tools->loadWaterTools();
        reloadElementToolStrip(editor);
        editor.resetElementToolCells();
        const FilterToolItem horizon = tools->toolIndex(FilterToolType::reflectionHorizon);
        tools->activeTool = horizon.type;
        setSliderRange(editor.slider, horizon.slider);
        if (editor.slider)
            editor.slider->setValue(tools->activeToolValue());
    }
    editor.showElementTools(true);
}

void loadCatalogueElementTools(MainViewController& editor, const OEElementType& type)
{
    if (!editor.elementToolManager)
        return;
    editor.elementToolManager->loadTools(type);
    reloadElementToolStrip(editor);
    editor.selectElementTool();
}

// Drops the selection without the selection setter's effects.
void dropSelection(MainViewController& editor)
{
    if (ElementView* selected = editor._selectedElement) {
        selected->setShowEditingHandlers(false);
        selected->updateEditingHandlers();
        selected->editMaskMode = false;
    }
    editor._selectedElement = nullptr;
}

void applyControls(MainViewController& editor, const ViewStateConfiguration& c)
{
    if (editor.maskEditButton && c.maskButtonCaption)
        editor.maskEditButton->setText(*c.maskButtonCaption);
    applyMaskButtonLook(editor.maskEditButton, c.maskButtonLook);
    setAlpha(editor.maskEditButton, c.maskButtonAlpha);
    setEnabled(editor.slidersIcon, c.slidersIconEnabled);
    setAlpha(editor.slidersIcon, c.slidersIconAlpha);
    setEnabled(editor.layersIcon, c.layersIconEnabled);
    setEnabled(editor.slider, c.sliderEnabled);
    setAlpha(editor.slider, c.sliderAlpha);
    if (c.filterToolsTouches)
        setTouches(editor.filterToolsView, *c.filterToolsTouches);
    if (c.filterToolCollectionTouches)
        setTouches(editor.filterToolCollectionView, *c.filterToolCollectionTouches);
    if (editor.showSceneIconsButton && c.showSceneIconsButtonVisible)
        editor.showSceneIconsButton->setVisible(*c.showSceneIconsButtonVisible);
    if (editor.panGestureRecognizer) {
        if (c.panEnabled)
            editor.panGestureRecognizer->setPanEnabled(*c.panEnabled);
        if (c.panTouches)
            editor.panGestureRecognizer->setMinimumNumberOfTouches(*c.panTouches);
    }
}

void placePhoneSlider(MainViewController& editor, MainViewState state)
{
    if (platform::ui::currentIdiom() != platform::ui::DeviceIdiom::phone || !editor.slider)
        return;
    PhoneSliderFrames frames;
    if (editor.elementToolsView)
        frames.elementToolsView = QRectF(editor.elementToolsView->geometry());
    if (editor.filterCategoryView)
        frames.filterCategoryView = QRectF(editor.filterCategoryView->geometry());
    if (editor.filterToolsView)
        frames.filterToolsView = QRectF(editor.filterToolsView->geometry());
    frames.sliderHeight = editor.slider->height();
    if (const std::optional<double> y = phoneSliderY(state, frames))
        editor.slider->move(editor.slider->x(), qRound(*y));
}

void applyViewState(MainViewController& editor, const ViewStateConfiguration& c)
{
    editor.deactivateSceneIcons();
    if (c.hideToolbarFirst)
        editor.hideSceneToolbar(false);
    editor.viewState = c.state;
    editor.groupType = GroupType::skies;
    editor.hideAllPanels();
    if (c.scrollCategoryToStart && editor.elementCategoryScrollView) {
        editor.elementCategoryScrollView->horizontalScrollBar()->setValue(0);
        editor.elementCategoryScrollView->verticalScrollBar()->setValue(0);
    }

    if (c.activeIcon && c.iconFirst)
        activate(editor, *c.activeIcon);
    if (c.sceneElementToolsFrame && editor.elementToolsView && editor.elementCategoryView)
        editor.elementToolsView->setGeometry(
            editor_layout::sceneElementToolsFrame(QRectF(editor.elementCategoryView->geometry())).toRect());
    if (c.elementTools == ElementTools::freshElement)
        loadFreshElementTools(editor, false);
    else if (c.elementTools == ElementTools::freshText)
        loadFreshElementTools(editor, false);
    if (c.hideAllEditingHandlers)
        editor.hideAllEditingHandlers();
    switch (c.selection) {
    case Selection::deselectAll: editor.deselectElements(); break;
    case Selection::selectSky: editor.selectSkyElement(); break;
    case Selection::drop: dropSelection(editor); break;
    case Selection::unchanged: break;
    }
    if (c.activeIcon && !c.iconFirst)
        activate(editor, *c.activeIcon);
    if (c.caption)
        editor.setSceneTitle(c.captionLocalized ? platform::ui::localizedString(*c.caption) : *c.caption);
    if (c.elementTools == ElementTools::water)
        loadWaterElementTools(editor);
    editor.groupType = c.group;
    if (c.libraryGroup) {
        editor.loadElementTypes(*c.libraryGroup);
        editor.loadElementIcons();
    }
    if (c.reloadLibrary && editor.elementCollectionView)
        editor.elementCollectionView->reloadData();
    if (c.toolbar == Toolbar::slideIn) {
        if (c.layout == Layout::compact) {
            editor.showSceneToolbar(true, false);
        } else {
            editor.hideAllPanels();
            moveSceneToolbar(editor, true, true);
        }
    }

    for (Panel panel : c.shown)
        setPanelHidden(editor, panel, false);
    for (Panel panel : c.hidden)
        setPanelHidden(editor, panel, true);
    applyControls(editor, c);
    if (c.sliderFollowsSky) {
        if (ElementView* sky = editor.skyElementView()) {
            const bool video = sky->ep && sky->ep->videoLayer;
            if (editor.skyVideoSlider)
                editor.skyVideoSlider->setHidden(!video);
            if (editor.slider)
                editor.slider->setHidden(video);
        }
    }
    if (c.refreshSkyTools)
        editor.refreshSkyTools();
    if (c.categoryTabs)
        editor.setElementCategoryTabs(*c.categoryTabs);
    placePhoneSlider(editor, c.state);

    if (c.editabilityPass && !c.editabilityAfterSplit)
        editor.updateElementEditability();
    if (c.split)
        EditorHost::shared().updateSplitView(c.split->state, c.split->group);
    if (c.editabilityPass && c.editabilityAfterSplit)
        editor.updateElementEditability();
    if (c.finalIcon)
        activate(editor, *c.finalIcon);
    editor.layoutScreen();
}

} // namespace

void MainViewController::setViewState(MainViewState state)
{
    if (sidebarMode) {
        setSidebarViewState(state);
        return;
    }
    applyViewState(*this, viewStateConfiguration(state, Layout::compact));
}

void MainViewController::setSidebarViewState(MainViewState state)
{
    applyViewState(*this, viewStateConfiguration(state, Layout::sidebar));
}

void MainViewController::hideAllPanels()
{
    const QList<QWidget*> panels = {elementsView,  elementCategoryView, skyVideoSlider, maskIconView,
                                    maskSlider,    maskEditButton,      elementToolsView, filtersView,
                                    filterCategoryView, filterToolsView, slider};
    for (QWidget* panel : panels)
        if (panel)
            panel->hide();
}

void MainViewController::deactivateSceneIcons()
{
    for (SceneIcon icon : {SceneIcon::skies, SceneIcon::elements, SceneIcon::overlays, SceneIcon::filters,
                           SceneIcon::lensBlur, SceneIcon::water, SceneIcon::adjust, SceneIcon::import,
                           SceneIcon::crop})
        if (ToolIconButton* button = sceneIcon(*this, icon))
            button->setActive(false);
}

void MainViewController::hideSceneToolbar(bool animated)
{
    moveSceneToolbar(*this, false, animated);
    if (showSceneIconsButton)
        showSceneIconsButton->show();
}

void MainViewController::showSceneToolbar(bool animated, bool markIcon)
{
    hideAllEditingHandlers();
    hideAllPanels();
    moveSceneToolbar(*this, true, animated);
    if (markIcon)
        activate(*this, sceneIconForState(viewState));
}

void MainViewController::setSceneTitle(const QString& title)
{
    if (!sceneLabel)
        return;
    QFont font = QFontDatabase::hasFamily(platform::ui::fontSubstitute(QStringLiteral("Avenir-Light")).family)
                     ? platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 12)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    sceneLabel->setFont(font);
    QPalette palette = sceneLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    sceneLabel->setPalette(palette);
    sceneLabel->setText(title.toUpper());
}

void MainViewController::selectSkyElement()
{
    ElementView* sky = skyElementView();
    if (!sky)
        return;
    setSelectedElement(sky);
    if (elementToolManager)
        elementToolManager->ep = sky->ep;
    showElementTools(true);
    sky->scaleHandles(imageView ? imageView->transform().m11() : 1.0);
    sky->maskEraseMode = true;
}

void MainViewController::refreshSkyTools()
{
    ElementView* sky = skyElementView();
    if (!sky)
        return;
    const bool video = sky->ep && sky->ep->videoLayer;
    if (skyVideoSlider)
        skyVideoSlider->setHidden(!video);
    if (slider)
        slider->setHidden(video);
    if (sky->elementID == IMPORT_SKY_ID) {
        OEElementType fresh;
        fresh.skyLayer = true;
        loadCatalogueElementTools(*this, fresh);
    }
    if (std::shared_ptr<OEElementType> type = OELoadManager::shared().getElementByType(sky->elementID)) {
        type->videoLayer = video;
        loadCatalogueElementTools(*this, *type);
    }
}

void MainViewController::updateElementEditability()
{
    for (ElementView* element : elementViews()) {
        if (element->isDeleted)
            continue;
        element->isEditable = false;
        element->setUserInteractionEnabled(false);
        const qint64 groupID = element->ep ? element->ep->groupID : -1;
        if (!admitsElement(viewState, groupID, element->elementID))
            continue;
        element->isEditable = true;
        element->setShowEditingHandlers(false);
        element->updateEditingHandlers();
        element->setUserInteractionEnabled(true);
    }
}
