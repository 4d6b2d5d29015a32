// The editor's layout pass: reads the frames of its outlets, runs the pure
// rules of EditorLayoutFrames and puts the results back. Every pass picks the
// portrait arrangement for a window taller than wide, so a tall window keeps
// its rows across resizes.
#include "editor/EditorLayoutFrames.h"
#include "editor/EditorScreenPlacement.h"
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasAreaClip.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/feedback/helpers/DispatchTween.h"
#include "platform/ui/DeviceIdiom.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QLabel>
#include <QEvent>
#include <QPalette>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

using namespace editor_layout;

namespace {

template <typename W>
Frame frameOf(const QPointer<W>& view)
{
    if (!view)
        return std::nullopt;
    return QRectF(view->geometry());
}

template <typename W>
void applyFrame(const QPointer<W>& view, const Frame& frame)
{
    if (view && frame && view->geometry() != frame->toRect())
        view->setGeometry(frame->toRect());
}

void fill(CollectionView* collection, QWidget* parent)
{
    if (collection && parent)
        collection->setGeometry(filling(QRectF(parent->rect())).toRect());
}

void setScrollDirection(CollectionView* collection, Qt::Orientation direction)
{
    if (!collection)
        return;
    if (auto* flow = dynamic_cast<CollectionViewFlowLayout*>(collection->collectionViewLayout())) {
        if (flow->scrollDirection() != direction) {
            flow->setScrollDirection(direction);
            collection->invalidateLayout();
        }
    }
}

} // namespace

void MainViewController::viewDidLayoutSubviews()
{
    const platform::ui::DeviceIdiom idiom = platform::ui::currentIdiom();
    layoutToolbars();
    if (displayModeButton)
        displayModeButton->hide();
    if (showElementsIcon2)
        showElementsIcon2->hide();
    layoutScreen();
    onZoomToFit();
    if (filterCollectionView && filtersView) {
        fill(filterCollectionView, filtersView);
        filterCollectionView->invalidateLayout();
    }

    ScrollerFrames scrollers;
    scrollers.view = QSizeF(size());
    scrollers.elementCategoryScrollView0 = frameOf(elementCategoryScrollView0);
    QWidget* categoryContent = elementCategoryScrollView ? elementCategoryScrollView->widget() : nullptr;
    if (categoryContent)
        scrollers.elementCategoryContentSize = QSizeF(categoryContent->size());
    scrollers.sceneToolbarView = frameOf(sceneToolbarView);
    QWidget* toolbarContent = sceneToolbarScrollView ? sceneToolbarScrollView->widget() : nullptr;
    if (toolbarContent)
        scrollers.sceneToolbarContentSize = QSizeF(toolbarContent->size());
    const ScrollerFrames out = layoutScrollers(idiom, scrollers);
    applyFrame(elementCategoryScrollView0, out.elementCategoryScrollView0);
    if (categoryContent && out.elementCategoryContentSize)
        categoryContent->resize(out.elementCategoryContentSize->toSize());
    applyFrame(sceneToolbarView, out.sceneToolbarView);
    if (toolbarContent && out.sceneToolbarContentSize)
        toolbarContent->resize(out.sceneToolbarContentSize->toSize());
    layoutSceneToolbar();
}

void MainViewController::layoutToolbars()
{
    ToolbarFrames in;
    in.toolbarView = frameOf(toolbarView);
    in.maskEditButton = frameOf(maskEditButton);
    in.undoIcon = frameOf(undoIcon);
    in.redoIcon = frameOf(redoIcon);
    in.elementCategoryView = frameOf(elementCategoryView);
    in.filterCategoryView = frameOf(filterCategoryView);
    in.filtersView = frameOf(filtersView);
    in.bottomPanel = frameOf(bottomPanel);
    in.showElementsIcon = frameOf(showElementsIcon);
    const ToolbarFrames out = editor_layout::layoutToolbars(platform::ui::currentIdiom(), in);
    for (const QPointer<QToolButton>& zoom : {zoomInButton, zoomOneButton, zoomOutButton})
        if (zoom)
            zoom->setHidden(out.zoomButtonsHidden);
    if (toolbarView && out.toolbarClearBackground) {
        toolbarView->setAutoFillBackground(false);
        QPalette palette = toolbarView->palette();
        palette.setColor(QPalette::Window, Qt::transparent);
        toolbarView->setPalette(palette);
    }
    applyFrame(toolbarView, out.toolbarView);
    applyFrame(undoIcon, out.undoIcon);
    applyFrame(redoIcon, out.redoIcon);
    applyFrame(elementCategoryView, out.elementCategoryView);
    applyFrame(filterCategoryView, out.filterCategoryView);
    applyFrame(filtersView, out.filtersView);
    applyFrame(showElementsIcon, out.showElementsIcon);
    // A narrow editor (beside the sidebar) has no room for the zoom buttons
    // right of redo (zooming stays on the keys and the pinch), nor for the
    // title left of undo; they give way.
    if (!out.zoomButtonsHidden && redoIcon && zoomOutButton &&
        redoIcon->geometry().right() + 8 > zoomOutButton->x())
        for (const QPointer<QToolButton>& zoom : {zoomInButton, zoomOneButton, zoomOutButton})
            if (zoom)
                zoom->hide();
    closeUpNarrowTopBar();
    if (appTitle && undoIcon) {
        const int titleEnd = appTitle->x() + std::min(appTitle->width(), appTitle->sizeHint().width());
        appTitle->setVisible(titleEnd + 24 <= undoIcon->x());
    }
}

// Undo, the mask button and redo sit round the middle of the top bar. When the
// editor is too narrow for that, they close up in the room between the folder
// button and the buttons at the right end, so none runs under another. The
// mask button's room is kept while it is hidden: it shows with a selection,
// without a new layout pass.
void MainViewController::closeUpNarrowTopBar()
{
    if (!undoIcon || !redoIcon || !maskEditButton || !toolbarView)
        return;
    const int gap = 8;
    int left = 0;
    int right = toolbarView->width();
    for (const QPointer<QToolButton>& button : {homeButton, displayModeButton})
        if (button && button->parentWidget() == toolbarView && !button->isHidden())
            left = std::max(left, button->geometry().right() + 1);
    for (const QPointer<QToolButton>& button : {layersIcon, slidersIcon, showElementsIcon, showElementsIcon2, saveIcon})
        if (button && button->parentWidget() == toolbarView && !button->isHidden())
            right = std::min(right, button->x());
    const QRect undo = undoIcon->geometry(), mask = maskEditButton->geometry(), redo = redoIcon->geometry();
    const int spanLeft = std::min({undo.left(), mask.left(), redo.left()});
    const int spanRight = std::max({undo.right(), mask.right(), redo.right()}) + 1;
    if (spanLeft >= left + gap && spanRight <= right - gap)
        return;
    const int row = undo.width() + gap + mask.width() + gap + redo.width();
    const int start = left + gap + std::max(0, (right - left - 2 * gap - row) / 2);
    undoIcon->move(start, undo.y());
    maskEditButton->move(start + undo.width() + gap, mask.y());
    redoIcon->move(start + row - redo.width(), redo.y());
}

namespace {

StripFrames stripFramesOf(const MainViewController& editor)
{
    StripFrames f;
    f.view = QRectF(editor.geometry());
    f.elementCategoryView = frameOf(editor.elementCategoryView);
    f.filterCategoryView = frameOf(editor.filterCategoryView);
    f.elementToolsView = frameOf(editor.elementToolsView);
    f.filterToolsView = frameOf(editor.filterToolsView);
    f.slider = frameOf(editor.slider);
    f.skyVideoSlider = frameOf(editor.skyVideoSlider);
    return f;
}

void applyStrips(MainViewController& editor, const StripFrames& f)
{
    const Qt::Orientation scroll = f.stripsScrollVertically ? Qt::Vertical : Qt::Horizontal;
    setScrollDirection(editor.elementToolCollectionView, scroll);
    setScrollDirection(editor.filterToolCollectionView, scroll);
    applyFrame(editor.elementToolsView, f.elementToolsView);
    applyFrame(editor.filterToolsView, f.filterToolsView);
    if (editor.slider) {
        editor.slider->setOrientation(f.sliderUpright ? Qt::Vertical : Qt::Horizontal);
        applyFrame(editor.slider, f.slider);
    }
    fill(editor.elementToolCollectionView, editor.elementToolsView);
    fill(editor.filterToolCollectionView, editor.filterToolsView);
    applyFrame(editor.skyVideoSlider, f.skyVideoSlider);
    if (editor.skyVideoSlider && f.skyVideoTrackHeight) {
        editor.skyVideoSlider->trackHeight = *f.skyVideoTrackHeight;
        editor.skyVideoSlider->update();
    }
    fill(editor.elementCollectionView, editor.elementsView);
}

} // namespace

void MainViewController::layoutLandscape()
{
    applyStrips(*this, editor_layout::layoutLandscape(stripFramesOf(*this)));
}

void MainViewController::layoutPortrait()
{
    platform::platformLog(QStringLiteral("Portrait"));
    applyStrips(*this, editor_layout::layoutPortrait(stripFramesOf(*this), viewState));
}

// ---- the whole screen from the state ----

// Panels shown or hidden outside a state switch (a selection, a sky's video,
// an export's end) ask for the screen to be placed again.
class ScreenPanelWatch : public QObject {
public:
    explicit ScreenPanelWatch(MainViewController* editor) : editor_(editor) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::ShowToParent || type == QEvent::HideToParent) && !editor_->placingScreen_)
            editor_->scheduleScreenLayout();
        return QObject::eventFilter(watched, event);
    }

private:
    MainViewController* editor_;
};

namespace {

constexpr qint64 kTextElementID = 999997;

bool shows(const QWidget* widget) { return widget && !widget->isHidden(); }

void place(QWidget* widget, const Placed& placed)
{
    if (!widget)
        return;
    if (widget->geometry() != placed.frame)
        widget->setGeometry(placed.frame);
    if (widget->isHidden() == placed.visible)
        widget->setVisible(placed.visible);
}

} // namespace

void MainViewController::scheduleScreenLayout()
{
    if (screenLayoutPending_)
        return;
    screenLayoutPending_ = true;
    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self] {
        if (!self)
            return;
        self->screenLayoutPending_ = false;
        self->layoutScreen();
    });
}

void MainViewController::layoutScreen()
{
    if (!viewLoaded_ || placingScreen_)
        return;
    if (!panelWatch_) {
        auto* watch = new ScreenPanelWatch(this);
        panelWatch_.reset(watch);
        for (QWidget* panel : {elementToolsView.data(), filterToolsView.data(), static_cast<QWidget*>(slider.data()),
                               static_cast<QWidget*>(skyVideoSlider.data()), elementCategoryView.data(),
                               elementsView.data(), filterCategoryView.data(), filtersView.data(), maskIconView.data(),
                               static_cast<QWidget*>(maskEditButton.data()),
                               static_cast<QWidget*>(showSceneIconsButton.data())})
            if (panel)
                panel->installEventFilter(watch);
    }
    placingScreen_ = true;

    ScreenInput in;
    in.state = viewState;
    in.maskReturnState = oldViewState;
    in.sidebar = sidebarMode;
    in.idiom = platform::ui::currentIdiom();
    in.view = size();
    if (ElementView* selected = selectedElement())
        in.selected = selected->elementID == kTextElementID ? Selected::text : Selected::element;
    if (ElementView* sky = skyElementView()) {
        in.skyOnCanvas = true;
        in.skyHasVideo = sky->ep && sky->ep->videoLayer;
    }
    in.sceneToolbarOnScreen = sceneToolbarOnScreen;
    in.elementToolsShown = shows(elementToolsView);
    in.filterToolsShown = shows(filterToolsView);
    in.sliderShown = shows(slider);
    in.elementLibraryShown = shows(elementCategoryView) || shows(elementsView);
    in.filterCategoriesShown = shows(filterCategoryView);
    in.filterPresetsShown = shows(filtersView);
    in.maskToolsShown = viewState == MainViewState::maskMode;
    in.maskButtonShown = shows(maskEditButton);
    in.showSceneIconsButtonShown = shows(showSceneIconsButton);
    in.captionShown = sceneLabel && !sceneLabel->text().trimmed().isEmpty();
    if (sceneToolbarScrollView)
        in.sceneToolbarHeight = sceneToolbarScrollView->height();
    if (skyVideoSlider)
        in.skyVideoSliderHeight = skyVideoSlider->height();
    // The close cell takes no action (the mask button leaves the mask
    // tools), so it keeps no place in the row.
    const QList<QPointer<ToolIconButton>> maskTools = {eraseMaskIcon,     restoreMaskIcon, opacityMaskIcon,
                                                       softnessMaskIcon, brushSizeMaskIcon, resetMaskIcon};
    in.maskToolCount = int(maskTools.size());
    const ScreenPlacement out = editor_layout::placeScreen(in);

    const Qt::Orientation scroll = out.stripsScrollVertically ? Qt::Vertical : Qt::Horizontal;
    setScrollDirection(elementToolCollectionView, scroll);
    setScrollDirection(filterToolCollectionView, scroll);
    place(elementToolsView, out.elementToolsView);
    place(filterToolsView, out.filterToolsView);
    // A strip that shows takes its clicks (a state before may have let them through).
    if (filterToolsView && out.filterToolsView.visible)
        filterToolsView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (slider)
        slider->setOrientation(out.sliderUpright ? Qt::Vertical : Qt::Horizontal);
    place(slider, out.slider);
    fill(elementToolCollectionView, elementToolsView);
    fill(filterToolCollectionView, filterToolsView);
    place(elementCategoryView, out.elementCategoryView);
    place(elementsView, out.elementsView);
    fill(elementCollectionView, elementsView);
    place(filterCategoryView, out.filterCategoryView);
    place(filtersView, out.filtersView);
    place(maskIconView, out.maskIconView);
    if (maskSlider)
        maskSlider->setGeometry(out.maskSlider);
    if (maskSliderLabel)
        maskSliderLabel->setGeometry(out.maskSliderLabel);
    for (int i = 0; i < maskTools.size() && i < out.maskTools.size(); ++i)
        if (maskTools[i])
            maskTools[i]->setGeometry(out.maskTools[i]);
    if (maskEditButton && !out.maskButtonVisible)
        maskEditButton->hide();
    place(skyVideoSlider, out.skyVideoSlider);
    place(sceneLabel, out.sceneLabel);
    place(showSceneIconsButton, out.showSceneIconsButton);
    if (QScrollArea* toolbar = sceneToolbarScrollView) {
        const auto* slide = findChild<feedback_anim::DispatchTween*>(
            QLatin1String(editor_layout::sceneToolbarSlideName), Qt::FindDirectChildrenOnly);
        if (slide && slide->isRunning())
            toolbar->setGeometry(out.sceneToolbarShown.x(), toolbar->y(), out.sceneToolbarShown.width(),
                                 out.sceneToolbarShown.height());
        else
            toolbar->setGeometry(sceneToolbarOnScreen ? out.sceneToolbarShown : out.sceneToolbarHidden);
    }
    placingScreen_ = false;

    if (out.freeArea != photoArea_) {
        photoArea_ = out.freeArea;
        onZoomToFit();
    }
}
