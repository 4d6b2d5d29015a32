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
#include "editor/EditorLayoutFrames.h"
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
#include "widgets/feedback/helpers/DispatchTween.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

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

// The scene icons in toolbar order.
QList<ToolIconButton*> sceneIconsInOrder(const MainViewController& editor)
{
    QList<ToolIconButton*> icons;
    for (ToolIconButton* icon :
         {editor.sceneProIcon.data(), editor.sceneSkiesIcon.data(), editor.sceneElementsIcon.data(),
          editor.sceneOverlaysIcon.data(), editor.sceneWaterIcon.data(), editor.sceneAdjustIcon.data(),
          editor.sceneImportIcon.data(), editor.sceneCropIcon.data(), editor.sceneFiltersIcon.data(),
          editor.sceneLensBlurIcon.data(), editor.sceneTextIcon.data()})
        if (icon)
            icons.append(icon);
    return icons;
}

// A click on an icon's caption is a click on the icon, and the wheel over
// the toolbar scrolls it sideways (it has no vertical extent).
class SceneToolbarInput final : public QObject {
public:
    SceneToolbarInput(QScrollArea* toolbar, QObject* parent) : QObject(parent), toolbar_(toolbar) {}

    void addCaption(QLabel* caption, ToolIconButton* icon)
    {
        caption->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        caption->setCursor(Qt::PointingHandCursor);
        caption->installEventFilter(this);
        icons_.insert(caption, icon);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel && toolbar_ && watched == toolbar_->viewport()) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint delta = wheel->angleDelta();
            const int turn = delta.x() != 0 ? delta.x() : delta.y();
            QScrollBar* bar = toolbar_->horizontalScrollBar();
            if (turn == 0 || bar->maximum() == 0)
                return false;
            bar->setValue(bar->value() - turn * bar->singleStep() / 40);
            return true;
        }
        auto* caption = qobject_cast<QLabel*>(watched);
        if (!caption || !icons_.contains(caption))
            return false;
        if (event->type() == QEvent::MouseButtonPress)
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* release = static_cast<QMouseEvent*>(event);
            const QPointer<ToolIconButton> icon = icons_.value(caption);
            if (release->button() == Qt::LeftButton && caption->rect().contains(release->position().toPoint()) &&
                icon && icon->isEnabled())
                icon->click();
            return true;
        }
        return false;
    }

private:
    QPointer<QScrollArea> toolbar_;
    QHash<QLabel*, QPointer<ToolIconButton>> icons_;
};

// The narrowest place an icon gets, its caption's width aside.
constexpr int kMinimumIconSlot = 72;
constexpr int kCaptionPadding = 14;
constexpr int kIconTop = 40;

} // namespace

void MainViewController::layoutSceneToolbar()
{
    QScrollArea* toolbar = sceneToolbarScrollView;
    if (!toolbar || !sceneToolbarView)
        return;
    const QList<ToolIconButton*> icons = sceneIconsInOrder(*this);
    if (icons.isEmpty())
        return;

    // Each icon gets room for its caption; what is left of the toolbar's
    // width is shared out evenly, and when nothing is left the row scrolls.
    QList<int> slotWidths;
    int needed = 0;
    for (ToolIconButton* icon : icons) {
        const int caption = icon->titleLabel2->sizeHint().width() + kCaptionPadding;
        slotWidths.append(std::max({kMinimumIconSlot, caption, icon->width() + kCaptionPadding}));
        needed += slotWidths.last();
    }
    const int width = std::max(sceneToolbarView->width(), needed);
    const int spare = (width - needed) / int(icons.size());
    sceneToolbarView->resize(width, sceneToolbarView->height());
    int x = (width - needed - spare * int(icons.size())) / 2;
    for (int i = 0; i < icons.size(); ++i) {
        ToolIconButton* icon = icons[i];
        const int slot = slotWidths[i] + spare;
        icon->move(x + (slot - icon->width()) / 2, kIconTop);
        // The caption centred over its icon, as wide as its text.
        QLabel* caption = icon->titleLabel2;
        const int captionWidth = std::max(caption->sizeHint().width(), icon->width());
        const int captionHeight = std::max(caption->height(), caption->sizeHint().height());
        caption->setGeometry(icon->x() + (icon->width() - captionWidth) / 2, icon->y() - 4 - captionHeight,
                             captionWidth, captionHeight);
        x += slot;
    }
    toolbar->horizontalScrollBar()->setSingleStep(kMinimumIconSlot);

    // Shown or hidden, for the editor's height now; a slide under way ends
    // where it was going.
    const auto* slide = findChild<feedback_anim::DispatchTween*>(QLatin1String(editor_layout::sceneToolbarSlideName),
                                                                 Qt::FindDirectChildrenOnly);
    if (!slide || !slide->isRunning()) {
        const QRectF frame(toolbar->geometry());
        toolbar->setGeometry((sceneToolbarOnScreen ? editor_layout::sceneToolbarShown(frame, height())
                                                   : editor_layout::sceneToolbarHidden(frame, height()))
                                 .toRect());
    }
}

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
    const QString inputName = QStringLiteral("sceneToolbarInput");
    if (sceneToolbarScrollView && !sceneToolbarScrollView->findChild<QObject*>(inputName, Qt::FindDirectChildrenOnly)) {
        auto* input = new SceneToolbarInput(sceneToolbarScrollView, sceneToolbarScrollView);
        input->setObjectName(inputName);
        sceneToolbarScrollView->viewport()->installEventFilter(input);
        for (ToolIconButton* icon : sceneIconsInOrder(*this))
            input->addCaption(icon->titleLabel2, icon);
    }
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
    // The captions' new size moves the icons.
    layoutSceneToolbar();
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
    clearUndoHistory();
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
