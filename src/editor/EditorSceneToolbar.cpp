// The scene toolbar along the bottom of the editor, from which the user picks
// what to work on (skies, elements, lens flares, water, filters, adjustments,
// lens blur, import, crop, text and the home screen), the button that brings the
// toolbar back, and how the editor follows its sidebar in the split view:
// a sidebar that hides or collapses returns the editor to the scene state.
// Also the editor's answers to the photo holder (import a file, show the
// projects).
//
// A scene action hides the toolbar with its 0.2 s slide, except in sidebar
// mode, where the toolbar stays for every action but filters and mask.
#include "editor/MainViewController.h"

#include "catalogue/OEElementType.h"
#include "editor/EditorHost.h"
#include "editor/panels/TextViewController.h"
#include "editor/tools/ElementToolManager.h"
#include "editor/tools/FilterToolManager.h"
#include "model/ElementStore.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/ToolIconButton.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace {

constexpr double kCaptionPointSize = 14;

// The tools of a fresh element type: no sky, no shadow, no reflection.
OEElementType freshElementType()
{
    OEElementType type;
    type.skyLayer = false;
    type.hasShadow = false;
    type.hasReflection = false;
    return type;
}

} // namespace

void MainViewController::connectSceneToolbar()
{
    const QList<QPair<ToolIconButton*, void (MainViewController::*)()>> actions = {
        {sceneProIcon, &MainViewController::onScenePro},
        {sceneSkiesIcon, &MainViewController::onSceneSkies},
        {sceneElementsIcon, &MainViewController::onSceneElements},
        {sceneOverlaysIcon, &MainViewController::onSceneOverlays},
        {sceneWaterIcon, &MainViewController::onSceneWater},
        {sceneAdjustIcon, &MainViewController::onSceneAdjust},
        {sceneImportIcon, &MainViewController::onSceneImport},
        {sceneCropIcon, &MainViewController::onSceneCrop},
        {sceneFiltersIcon, &MainViewController::onSceneFilters},
        {sceneLensBlurIcon, &MainViewController::onSceneLensBlur},
        {sceneTextIcon, &MainViewController::onSceneText},
    };
    for (const auto& [icon, action] : actions)
        if (icon)
            connect(icon, &QAbstractButton::clicked, this, action, Qt::UniqueConnection);
    if (showSceneIconsButton)
        connect(showSceneIconsButton, &QAbstractButton::clicked, this, &MainViewController::onShowSceneIcons,
                Qt::UniqueConnection);
}

void MainViewController::setupSceneToolbar()
{
    struct Icon {
        ToolIconButton* button;
        const char* caption;
        bool asTemplate;
    };
    const Icon icons[] = {
        {sceneElementsIcon, "Elements", true}, {sceneOverlaysIcon, "LensFlares", true},
        {sceneFiltersIcon, "Filters", false},  {sceneLensBlurIcon, "Lens Blur", true},
        {sceneAdjustIcon, "Adjust", true},     {sceneCropIcon, "Crop", false},
    };
    for (const Icon& icon : icons)
        if (icon.button)
            icon.button->setup(platform::ui::localizedString(QString::fromLatin1(icon.caption)), icon.asTemplate);
    if (sceneToolbarScrollView)
        sceneToolbarScrollView->setVisible(true);
    // The captions take the icon's own font at 14 points instead of the
    // set-up's 11.
    for (const Icon& icon : icons)
        if (icon.button)
            icon.button->titleLabel2->setFont(platform::ui::fontNamed(icon.button->fontName, kCaptionPointSize));
}

// Scene actions -----------------------------------------------------------------------------

void MainViewController::onSceneSkies()
{
    setViewState(MainViewState::skyMode);
    hideAllEditingHandlers();
    selectSkyElement();
    if (sidebarMode)
        return;
    if (elementCollectionView)
        elementCollectionView->layoutIfNeeded();
    // Also brings the library back to its first item.
    selectFirstElementCategory();
    hideSceneToolbar(true);
}

void MainViewController::showElementGroup(MainViewState state)
{
    elementToolManager->loadTools(freshElementType());
    setViewState(state);
    hideAllEditingHandlers();
    if (sidebarMode)
        return;
    loadElementIcons();
    if (elementCollectionView)
        elementCollectionView->layoutIfNeeded();
    selectFirstElementCategory();
    hideSceneToolbar(true);
}

void MainViewController::onSceneElements() { showElementGroup(MainViewState::elementsMode); }

void MainViewController::onSceneOverlays() { showElementGroup(MainViewState::overlaysMode); }

void MainViewController::onSceneWater()
{
    if (!sidebarMode) {
        hideSceneToolbar(true);
        selectFirstElementCategory();
    }
    setViewState(MainViewState::reflectionMode);
    deactivateSceneIcons();
    if (sceneWaterIcon)
        sceneWaterIcon->setActive(true);
}

void MainViewController::loadAdjustmentTools()
{
    filterToolManager->loadTools();
    if (filterToolCollectionView)
        filterToolCollectionView->reloadData();
    selectFilterTool();
}

void MainViewController::onSceneFilters()
{
    hideSceneToolbar(true);
    loadAdjustmentTools();
    setViewState(MainViewState::filters);
    selectFirstElementCategory();
}

void MainViewController::onSceneAdjust()
{
    if (!sidebarMode)
        hideSceneToolbar(true);
    loadAdjustmentTools();
    setViewState(MainViewState::adjustMode);
}

void MainViewController::onSceneLensBlur()
{
    elementToolManager->loadTools(freshElementType());
    setViewState(MainViewState::lensBlurMode);
    hideAllEditingHandlers();
    if (!sidebarMode)
        hideSceneToolbar(true);
}

void MainViewController::onSceneMask()
{
    hideAllEditingHandlers();
    hideSceneToolbar(true);
    selectFirstElementCategory();
}

void MainViewController::onSceneImport() { showImportLayerMenu(); }

void MainViewController::onSceneCrop() { onCropButton(); }

void MainViewController::onShowSceneIcons()
{
    ElementStore& store = ElementStore::shared();
    store.undoStack.clear();
    store.redoStack.clear();
    setViewState(MainViewState::sceneMode);
}

void MainViewController::onScenePro() { EditorHost::shared().presentTabBar(this); }

void MainViewController::onSceneText()
{
    setViewState(MainViewState::textMode);
    hideAllEditingHandlers();
    if (!sidebarMode)
        hideSceneToolbar(true);
    TextViewController::presentOver(this);
}

// The sidebar -------------------------------------------------------------------------------

void MainViewController::returnToSceneFromSidebar()
{
    sidebarMode = false;
    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->setViewState(MainViewState::sceneMode);
    });
}

void MainViewController::willHideColumn(SplitViewController&, SplitViewController::Column)
{
    platform::debugLog(QStringLiteral("sidebar willHide"));
    returnToSceneFromSidebar();
}

void MainViewController::didCollapse(SplitViewController&)
{
    platform::debugLog(QStringLiteral("sidebar didCollapse"));
    returnToSceneFromSidebar();
}

void MainViewController::interactivePresentationGestureDidEnd(SplitViewController&)
{
    platform::debugLog(QStringLiteral("splitViewControllerInteractivePresentationGestureDidEnd"));
}

// The photo holder ---------------------------------------------------------------------------

void MainViewController::importFile()
{
    // The Open command's picker, but the undo history stays.
    presentImagePicker(false);
}

void MainViewController::showProjects() {}
