// The editor's code-set geometry; see EditorLayoutFrames.h.
#include "editor/EditorLayoutFrames.h"

#include <algorithm>

namespace editor_layout {

using platform::ui::DeviceIdiom;

namespace {

void setY(Frame& frame, double y)
{
    if (frame)
        frame->moveTop(y);
}

void setHeight(Frame& frame, double height)
{
    if (frame)
        frame->setHeight(height);
}

} // namespace

ToolbarFrames layoutToolbars(DeviceIdiom idiom, ToolbarFrames f)
{
    const bool tablet = idiom == DeviceIdiom::pad;
    f.zoomButtonsHidden = !tablet;
    f.toolbarClearBackground = !tablet;
    setY(f.toolbarView, tablet ? -6.0 : 0.0);
    if (f.maskEditButton) {
        const QRectF mask = *f.maskEditButton;
        if (tablet) {
            if (f.undoIcon)
                f.undoIcon->moveTopLeft({mask.x() - 90.0, mask.y() - 6.0});
            if (f.redoIcon)
                f.redoIcon->moveTopLeft({mask.x() + 90.0 + mask.width() - f.redoIcon->width(), mask.y() - 6.0});
        } else {
            if (f.undoIcon)
                f.undoIcon->moveTopLeft({mask.x(), mask.y() + 0.65 * f.undoIcon->height()});
            if (f.redoIcon)
                f.redoIcon->moveTopLeft(
                    {mask.x() + mask.width() - f.redoIcon->width(), mask.y() + 0.65 * f.redoIcon->height()});
        }
    }
    if (tablet) {
        setHeight(f.elementCategoryView, 210.0);
        setHeight(f.filterCategoryView, 210.0);
        if (f.bottomPanel)
            setY(f.filtersView, f.bottomPanel->y());
        setY(f.showElementsIcon, 0.0);
    }
    return f;
}

Arrangement arrangementFor(const QSizeF& viewSize)
{
    return viewSize.height() > viewSize.width() ? Arrangement::portrait : Arrangement::landscape;
}

StripFrames layoutLandscape(StripFrames f)
{
    const double w = f.view.width();
    const double h = f.view.height();
    f.stripsScrollVertically = true;
    f.sliderUpright = true;
    if (f.elementToolsView)
        f.elementToolsView = QRectF(w - 85.0, 90.0, 88.0, h - 273.0);
    if (f.filterToolsView)
        f.filterToolsView = QRectF(w - 85.0, 90.0, 88.0, h - 253.0);
    if (f.slider && f.elementToolsView) {
        const QRectF strip = *f.elementToolsView;
        f.slider = QRectF(strip.left() - 50.0, strip.top() + 15.0, 50.0, strip.height() - 11.0);
    }
    if (f.skyVideoSlider && f.elementCategoryView) {
        f.skyVideoSlider =
            QRectF(f.view.center().x() - 380.0, f.elementCategoryView->top() - 50.0, 760.0, f.skyVideoSlider->height());
        f.skyVideoTrackHeight = 10.0;
    }
    return f;
}

StripFrames layoutPortrait(StripFrames f, MainViewState state)
{
    f.stripsScrollVertically = false;
    f.sliderUpright = false;
    if (f.elementToolsView && f.elementCategoryView) {
        const QRectF bar = *f.elementCategoryView;
        f.elementToolsView = QRectF(bar.left(), bar.top() - 70.0, bar.width(), 70.0);
    }
    if (f.filterToolsView && f.filterCategoryView) {
        const QRectF bar = *f.filterCategoryView;
        f.filterToolsView = QRectF(bar.left(), bar.top() + 20.0, bar.width(), 70.0);
    }
    if (f.slider && f.elementToolsView) {
        const QRectF strip = *f.elementToolsView;
        f.slider = QRectF(80.0, 0.0, strip.width() - 160.0, 50.0);
        f.slider->moveTop(strip.top() - f.slider->height());
    }
    if (f.skyVideoSlider && f.elementCategoryView && f.elementToolsView)
        f.skyVideoSlider = QRectF(80.0, f.elementCategoryView->top() - 175.0, f.elementToolsView->width() - 160.0,
                                  f.skyVideoSlider->height());
    if (f.filterToolsView)
        f.filterToolsView->translate(0.0, -4.0);
    if (f.slider && f.filterToolsView) {
        if (state == MainViewState::adjustMode)
            f.slider->moveTop(f.filterToolsView->top() - f.slider->height() - 20.0);
        else if (state == MainViewState::filters)
            f.slider->moveTop(f.filterToolsView->top() - f.slider->height() - 40.0);
    }
    return f;
}

StripFrames layoutStrips(Arrangement arrangement, StripFrames frames, MainViewState state)
{
    return arrangement == Arrangement::portrait ? layoutPortrait(std::move(frames), state)
                                                : layoutLandscape(std::move(frames));
}

ScrollerFrames layoutScrollers(DeviceIdiom idiom, ScrollerFrames f)
{
    if (idiom != DeviceIdiom::phone) {
        if (f.elementCategoryContentSize)
            f.elementCategoryContentSize->setWidth(f.view.width());
        if (f.elementCategoryScrollView0)
            f.elementCategoryScrollView0->setWidth(f.view.width());
        if (f.sceneToolbarView)
            f.sceneToolbarView->setWidth(std::max(f.view.width(), minimumSceneToolbarWidth));
    } else if (f.elementCategoryContentSize && f.elementCategoryScrollView0) {
        f.elementCategoryContentSize->setWidth(f.elementCategoryScrollView0->width());
    }
    if (f.sceneToolbarContentSize && f.sceneToolbarView)
        f.sceneToolbarContentSize->setWidth(f.sceneToolbarView->width());
    return f;
}

QRectF sceneToolbarShown(const QRectF& toolbar, double viewHeight)
{
    return QRectF(toolbar.x(), viewHeight - toolbar.height() + 2.0, toolbar.width(), toolbar.height());
}

QRectF sceneToolbarHidden(const QRectF& toolbar, double viewHeight)
{
    return QRectF(toolbar.x(), viewHeight, toolbar.width(), toolbar.height());
}

QRectF sceneElementToolsFrame(const QRectF& elementCategoryView)
{
    return QRectF(elementCategoryView.left(), elementCategoryView.top() - 76.0, elementCategoryView.width(), 72.0);
}

QRectF filling(const QRectF& parent)
{
    return QRectF(0.0, 0.0, parent.width(), parent.height());
}

} // namespace editor_layout
