// The editor's mask tools: the mask button that enters and leaves mask
// editing, the erase and restore brushes, the reset, the three slider modes
// (brush size, opacity, softness) and the mask slider that sets them on the
// selected element. The painting itself happens on the selected element's
// own drawing view (ElementViewMask.cpp).
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OEElementType.h"
#include "editor/tools/ElementToolManager.h"
#include "model/ElementStore.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/LocalizedString.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QLabel>
#include <QToolButton>

namespace {

QString localized(const char* key) { return platform::ui::localizedString(QString::fromLatin1(key)); }

// A missing label is tolerated, so callers pass maskSliderLabel without testing it first.
void setCaption(QLabel* label, const char* key)
{
    if (label)
        label->setText(localized(key));
}

} // namespace

// Call this once per controller. Each call adds another set of lambda connections, and with two
// sets a single click on the mask button would run onMaskEdit twice, entering mask editing and
// leaving it again at once.
void MainViewController::setupMaskTools()
{
    if (maskEditButton)
        connect(maskEditButton, &QToolButton::clicked, this, [this] { onMaskEdit(); });
    const std::pair<QPointer<ToolIconButton>, void (MainViewController::*)()> icons[] = {
        {eraseMaskIcon, &MainViewController::onMaskErase},     {restoreMaskIcon, &MainViewController::onMaskRestore},
        {opacityMaskIcon, &MainViewController::onMaskOpacity}, {softnessMaskIcon, &MainViewController::onMaskSoftness},
        {brushSizeMaskIcon, &MainViewController::onMaskSize},  {resetMaskIcon, &MainViewController::onMaskReset},
    };
    // Icons that are absent are skipped. The member pointer is copied into each lambda because the
    // array is gone once setup returns.
    for (const auto& [icon, action] : icons)
        if (icon)
            connect(icon, &QAbstractButton::clicked, this, [this, action = action] { (this->*action)(); });
    if (PDLSlider* bar = maskSlider) {
        // A press on the handle begins the touch; the value follows the drag.
        connect(bar, &QSlider::sliderPressed, this, [this] { maskSliderDidChange(TouchPhase::began); });
        // valueChanged also fires when the code calls setValue, as the mode buttons do to show a
        // stored value. The isSliderDown test lets only a user's drag through, so showing a value
        // is not taken for a move and written back to the element.
        connect(bar, &QSlider::valueChanged, this, [this, bar] {
            if (bar->isSliderDown())
                maskSliderDidChange(TouchPhase::moved);
        });
        connect(bar, &QSlider::sliderReleased, this, [this] { maskSliderDidChange(TouchPhase::ended); });
    }
}

// The mask button ----------------------------------------------------------------------------

void MainViewController::onMaskEdit()
{
    // Strokes can be undone only while mask editing lasts.
    clearUndoHistory();
    // Sky mode ends the call here, after the undo history has already been cleared; oldViewState
    // and the elements stay as they were.
    if (viewState == MainViewState::skyMode)
        return;

    if (viewState != MainViewState::maskMode) {
        // Must be read before setViewState overwrites it. The branch runs only outside mask mode,
        // so the state kept here for the way back is never mask mode itself.
        oldViewState = viewState;
        setViewState(MainViewState::maskMode);
        // Every element is blocked first and the selected one is released afterwards, so touches
        // during mask editing can reach no element but the selected one. Swapping the two steps
        // would block that one as well.
        for (ElementView* element : elementViews())
            element->setUserInteractionEnabled(false);
        if (ElementView* selected = selectedElement()) {
            selected->setMaskEditMode(true);
            selected->setUserInteractionEnabled(true);
        }
        deselectMaskIcons();
        if (eraseMaskIcon)
            eraseMaskIcon->setActive(true);
        setCaption(maskSliderLabel, "BRUSH SIZE");
        maskSliderMode = MaskSliderMode::maskSliderSize;
        if (ElementView* selected = selectedElement(); selected && maskSlider)
            maskSlider->setValue(selected->maskSize);
        return;
    }

    // From here on the button leaves mask editing. The tools are loaded for a newly made type with
    // skyLayer off, not for the selected element's own type, before the earlier view state comes
    // back.
    OEElementType fresh;
    fresh.skyLayer = false;
    elementToolManager->loadTools(fresh);
    setViewState(oldViewState);
    if (ElementView* selected = selectedElement()) {
        selected->setUserInteractionEnabled(false);
        selected->setMaskEditMode(false);
    }
}

// Brushes and slider modes ----------------------------------------------------------------------

void MainViewController::deselectMaskIcons()
{
    // The reset icon is not in this list: reset acts once and, unlike the others, is not made
    // active by its handler.
    for (ToolIconButton* icon : {eraseMaskIcon.data(), restoreMaskIcon.data(), opacityMaskIcon.data(),
                                 softnessMaskIcon.data(), brushSizeMaskIcon.data()})
        if (icon)
            icon->setActive(false);
}

void MainViewController::updateMaskTools()
{
    const std::pair<ToolIconButton*, const char*> icons[] = {
        {eraseMaskIcon, "ERASE"},       {restoreMaskIcon, "RESTORE"}, {opacityMaskIcon, "OPACITY"},
        {softnessMaskIcon, "SOFTNESS"}, {brushSizeMaskIcon, "SIZE"},  {resetMaskIcon, "RESET"},
    };
    for (const auto& [icon, key] : icons) {
        if (!icon)
            continue;
        // Upper case is applied to the translated text, not to the key, so the lookup still uses
        // the key as written.
        icon->titleLabel2->setText(localized(key).toUpper());
        icon->setActive(false);
    }
}

void MainViewController::selectMaskBrush(ToolIconButton* icon, bool erase)
{
    deselectMaskIcons();
    if (icon)
        icon->setActive(true);
    maskSliderMode = MaskSliderMode::maskSliderSize;
    // The brush choice is stored on the selected element. With nothing selected the icon and
    // slider mode still change, but no element receives the choice.
    if (ElementView* selected = selectedElement())
        selected->maskEraseMode = erase;
}

void MainViewController::onMaskErase() { selectMaskBrush(eraseMaskIcon, true); }

void MainViewController::onMaskRestore() { selectMaskBrush(restoreMaskIcon, false); }

void MainViewController::onMaskOpacity()
{
    deselectMaskIcons();
    if (opacityMaskIcon)
        opacityMaskIcon->setActive(true);
    setCaption(maskSliderLabel, "BRUSH OPACITY");
    maskSliderMode = MaskSliderMode::maskSliderOpacity;
    // The handle moves to the element's own stored opacity, so the next drag starts from there.
    // With no selection it stays where it was.
    if (ElementView* selected = selectedElement(); selected && maskSlider)
        maskSlider->setValue(selected->maskOpacity);
}

void MainViewController::onMaskSoftness()
{
    deselectMaskIcons();
    if (softnessMaskIcon)
        softnessMaskIcon->setActive(true);
    setCaption(maskSliderLabel, "BRUSH SOFTNESS");
    maskSliderMode = MaskSliderMode::maskSliderSoftness;
    if (ElementView* selected = selectedElement(); selected && maskSlider)
        maskSlider->setValue(selected->maskSoftness);
}

void MainViewController::onMaskSize()
{
    deselectMaskIcons();
    if (brushSizeMaskIcon)
        brushSizeMaskIcon->setActive(true);
    setCaption(maskSliderLabel, "BRUSH SIZE");
    maskSliderMode = MaskSliderMode::maskSliderSize;
    if (ElementView* selected = selectedElement(); selected && maskSlider)
        maskSlider->setValue(selected->maskSize);
}

void MainViewController::onMaskReset()
{
    ElementView* selected = selectedElement();
    if (!selected)
        return;
    if (selected->elementMaskView)
        selected->elementMaskView->setImage(
            platform::Resources::shared().image(QStringLiteral("blankMask100x100")));
    // Cleared before applyFilters and captureElementState, so that both run on an element already
    // marked as having no mask.
    selected->hasMask = false;
    selected->applyFilters();
    selected->captureElementState(false);
    selected->maskEraseMode = true;
    // Comes after the capture, so the icons are refreshed with the new state already recorded.
    refreshUndoRedoIcons();
}

// The mask slider --------------------------------------------------------------------------------

void MainViewController::maskSliderDidChange(TouchPhase phase)
{
    if (!maskSlider)
        return;
    const float v = maskSlider->value();
    ElementView* selected = selectedElement();
    // Opacity and softness take effect with the next stroke.
    auto setOpacityOrSoftness = [&] {
        // In size mode neither branch below matches, so each phase can call this lambda without
        // checking the mode.
        if (!selected)
            return;
        if (maskSliderMode == MaskSliderMode::maskSliderOpacity) {
            selected->maskOpacity = v;
            // The element keeps the value even when it has no drawView yet; an existing view's
            // brush gets it as well.
            if (selected->drawView)
                selected->drawView->brush().opacity = v;
        } else if (maskSliderMode == MaskSliderMode::maskSliderSoftness) {
            selected->maskSoftness = v;
        }
    };
    switch (phase) {
    case TouchPhase::began:
        maskSlider->didVibrate = false;
        if (selected && maskSliderMode == MaskSliderMode::maskSliderSize)
            selected->setMaskSize(v);
        setOpacityOrSoftness();
        break;
    // sliderCount is not set back between drags here: a drag that starts with the count at 7 first
    // updates on its third move. Values skipped in between are made good by the ended phase, which
    // applies the final one.
    case TouchPhase::moved:
        // Only every tenth move updates the label and the brush.
        if (++sliderCount % 10 != 0)
            break;
        if (sliderLabel)
            sliderLabel->show();
        updateSliderLabel(v);
        if (selected && maskSliderMode == MaskSliderMode::maskSliderSize) {
            selected->setMaskSize(v);
            // The circle gets half the slider value, so 60 gives 30. The flag is false while
            // dragging and true on release.
            selected->showBrushCircle(false, v * 0.5f);
        }
        setOpacityOrSoftness();
        break;
    case TouchPhase::ended: {
        maskSlider->didVibrate = false;
        updateSliderLabel(v);
        if (selected && maskSliderMode == MaskSliderMode::maskSliderSize) {
            selected->setMaskSize(v);
            selected->showBrushCircle(true, v * 0.5f);
        }
        setOpacityOrSoftness();
        // The controller may be destroyed during the one-second wait; the guarded pointer then
        // turns the delayed call into a no-op.
        QPointer<MainViewController> self(this);
        platform::Dispatch::mainAfter(1.0, [self] {
            if (self)
                self->hideSliderLabel();
        });
        break;
    }
    // Nothing is rolled back here: values applied by earlier phases stay on the element.
    case TouchPhase::stationary:
    case TouchPhase::cancelled:
        break;
    }
}
