// The editor's tool slider: one slider under the tool strips that edits the
// active tool of the selected element, of the water, of the whole picture,
// or the lens blur amount.
//
// The mouse works the slider as a finger works a touch slider: a press on
// the handle begins, moves drag the handle, the release ends; a press on the
// track beside the handle (or the wheel) moves nothing. While the finger
// moves, every tenth move event stores the value and shows a draft; the
// release stores the value, renders the final picture and records one undo
// step. The value label beside the slider hides 1.0 s after each release.
#include "editor/EditorToolSlider.h"
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "editor/tools/ElementToolManager.h"
#include "editor/tools/FilterToolManager.h"
#include "editor/tools/LiveImageProperties.h"
#include "model/OEImageProperties.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace tool_slider {

bool elementToolsManage(MainViewState state)
{
    switch (state) {
    case MainViewState::skyMode:
    case MainViewState::elementsMode:
    case MainViewState::overlaysMode:
    case MainViewState::textMode:
    case MainViewState::reflectionMode: return true;
    default: return false;
    }
}

std::optional<float> neutralPoint(SliderValueRange range)
{
    switch (range) {
    case SliderValueRange::normalized2: return 1.0f;
    case SliderValueRange::normalized0: return 0.0f;
    default: return std::nullopt;
    }
}

namespace {

bool selectedElementState(MainViewState state)
{
    return state == MainViewState::skyMode || state == MainViewState::elementsMode ||
           state == MainViewState::overlaysMode || state == MainViewState::textMode;
}

// The sky tools that only store their value.
bool storesOnly(FilterToolType tool)
{
    return tool == FilterToolType::horizonFade || tool == FilterToolType::skyColorIntensity;
}

} // namespace

QList<Step> moveSteps(MainViewState state, FilterToolType activeTool, bool elementSelected)
{
    if (selectedElementState(state)) {
        if (!elementSelected)
            return {};
        if (storesOnly(activeTool))
            return {Step::setElementValue};
        if (activeTool == FilterToolType::topGradient)
            return {Step::setElementValue, Step::renderImage};
        return {Step::setElementValue, Step::applyFilters};
    }
    switch (state) {
    case MainViewState::reflectionMode: return {Step::setWaterValue};
    case MainViewState::filters:
    case MainViewState::adjustMode: return {Step::setFilterValue, Step::renderDraft};
    case MainViewState::lensBlurMode: return {Step::setLensBlur, Step::renderDraft};
    default: return {};
    }
}

QList<Step> releaseSteps(MainViewState state, FilterToolType activeTool, bool elementSelected)
{
    if (selectedElementState(state)) {
        if (!elementSelected)
            return {};
        if (storesOnly(activeTool))
            return {Step::setElementValue};
        if (activeTool == FilterToolType::topGradient)
            return {Step::setElementValue, Step::renderImage, Step::recordImageState};
        return {Step::setElementValue, Step::applyFilters, Step::captureElementState};
    }
    switch (state) {
    // The water records before it renders; the water pass reads the canvas.
    case MainViewState::reflectionMode: return {Step::setWaterValue, Step::recordImageState, Step::renderImage};
    case MainViewState::filters:
    case MainViewState::adjustMode: return {Step::setFilterValue, Step::renderImage, Step::recordImageState};
    case MainViewState::lensBlurMode: return {Step::setLensBlur, Step::renderFinal, Step::recordImageState};
    default: return {};
    }
}

QList<Step> endSteps(MainViewState state, bool afterRelease)
{
    if (afterRelease)
        return {};
    switch (state) {
    case MainViewState::filters:
    case MainViewState::adjustMode: return {Step::setFilterValue, Step::renderImage, Step::recordImageState};
    case MainViewState::lensBlurMode: return {Step::setLensBlur, Step::renderFinal, Step::recordImageState};
    default: return {};
    }
}

QString labelText(float value, MainViewState state, SliderValueRange range)
{
    const bool percent = state == MainViewState::maskMode || range == SliderValueRange::normalized ||
                         range == SliderValueRange::normalized0;
    const double x = percent ? double(value) * 100.0 : double(value) * 100.0 - 100.0;
    return QString::asprintf("%.0f", x);
}

} // namespace tool_slider

namespace {

using tool_slider::Step;

// Turns the mouse on the slider into the phases of a touch on it. It takes
// every mouse and wheel event of the slider, so the slider's own stepping
// on a press beside the handle never happens.
class SliderTouches : public QObject {
public:
    SliderTouches(MainViewController& editor, PDLSlider& slider) : QObject(&slider), editor_(&editor), slider_(&slider)
    {
        setObjectName(QStringLiteral("sliderTouches"));
        slider.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != slider_)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || tracking_)
                return true;
            const QPointF point = mouse->position();
            const QRectF thumb = slider_->thumbRect();
            if (!thumb.contains(point))
                return true;
            tracking_ = true;
            grabOffset_ = point - thumb.center();
            send(TouchPhase::began);
            return true;
        }
        case QEvent::MouseMove:
            if (tracking_) {
                follow(static_cast<QMouseEvent*>(event)->position());
                send(TouchPhase::moved);
            }
            return true;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!tracking_ || mouse->button() != Qt::LeftButton)
                return true;
            follow(mouse->position());
            tracking_ = false;
            send(TouchPhase::ended);
            if (editor_)
                editor_->sliderEnded();
            return true;
        }
        case QEvent::Wheel: return true;
        case QEvent::Hide:
        case QEvent::EnabledChange:
            // The slider was hidden or disabled under the finger: the touch
            // is cancelled. A window closing around it cancels nothing.
            if (tracking_ && (slider_->isHidden() || !slider_->isEnabled())) {
                tracking_ = false;
                send(TouchPhase::cancelled);
                if (editor_)
                    editor_->sliderEnded();
            }
            return false;
        default: return false;
        }
    }

private:
    void follow(const QPointF& point)
    {
        slider_->setValue(slider_->valueAtPoint(point - grabOffset_));
    }

    void send(TouchPhase phase)
    {
        if (!editor_)
            return;
        editor_->sliderDidChange(phase);
        editor_->sliderChanged(phase);
    }

    QPointer<MainViewController> editor_;
    QPointer<PDLSlider> slider_;
    bool tracking_ = false;
    QPointF grabOffset_;
};

} // namespace

void MainViewController::setupToolSlider()
{
    if (!slider || slider->findChild<QObject*>(QStringLiteral("sliderTouches"), Qt::FindDirectChildrenOnly))
        return;
    new SliderTouches(*this, *slider);
}

SliderValueRange MainViewController::activeSliderRange() const
{
    const bool elementTools = tool_slider::elementToolsManage(viewState);
    const QList<FilterToolItem>& tools = elementTools ? elementToolManager->allTools : filterToolManager->allTools;
    const FilterToolType active = elementTools ? elementToolManager->activeTool : filterToolManager->activeTool;
    for (const FilterToolItem& item : tools)
        if (item.type == active)
            return item.slider;
    return tools.isEmpty() ? SliderValueRange::none : tools.first().slider;
}

float MainViewController::sliderEventValue()
{
    if (!slider)
        return 0.0f;
    const float value = slider->value();
    if (const std::optional<float> neutral = tool_slider::neutralPoint(activeSliderRange()))
        return slider->playHaptic(*neutral, value, slider->maximumValue() - slider->minimumValue());
    return value;
}

void MainViewController::sliderDidChange(std::optional<TouchPhase> phase)
{
    if (!phase)
        return;
    if (*phase == TouchPhase::began || *phase == TouchPhase::moved)
        handleSliderPhase(phase);
    switch (*phase) {
    case TouchPhase::began:
        if (slider)
            slider->didVibrate = false;
        break;
    case TouchPhase::moved: sliderMoved(); break;
    case TouchPhase::ended: sliderReleased(); break;
    case TouchPhase::stationary:
    case TouchPhase::cancelled: break;
    }
}

void MainViewController::sliderChanged(std::optional<TouchPhase> phase)
{
    if (phase == TouchPhase::began)
        platform::debugLog(QStringLiteral("began"));
    else if (phase == TouchPhase::moved)
        platform::debugLog(QStringLiteral("moved"));
}

void MainViewController::sliderEnded() { handleSliderPhase(TouchPhase::ended); }

void MainViewController::sliderCancelled() { handleSliderPhase(TouchPhase::cancelled); }

void MainViewController::onSlider()
{
    if (slider)
        platform::debugLog(QStringLiteral("slider value: %1").arg(slider->value()));
}

void MainViewController::handleSliderPhase(std::optional<TouchPhase> phase)
{
    if (!phase)
        return;
    switch (*phase) {
    case TouchPhase::began: platform::debugLog(QStringLiteral("began")); break;
    case TouchPhase::moved: platform::debugLog(QStringLiteral("moved")); break;
    case TouchPhase::cancelled: platform::debugLog(QStringLiteral("cancelled")); break;
    case TouchPhase::stationary: break;
    case TouchPhase::ended: sliderEndHandler(); break;
    }
}

void MainViewController::sliderMoved()
{
    ++sliderCount;
    if (sliderCount % 10 != 0)
        return;
    if (sliderLabel)
        sliderLabel->show();
    const float value = sliderEventValue();
    updateSliderLabel(value);
    runSliderSteps(tool_slider::moveSteps(viewState, elementToolManager->activeTool, selectedElement() != nullptr),
                   value, TouchPhase::moved);
}

void MainViewController::sliderReleased()
{
    const float value = sliderEventValue();
    if (slider)
        slider->didVibrate = false;
    updateSliderLabel(value);
    runSliderSteps(tool_slider::releaseSteps(viewState, elementToolManager->activeTool, selectedElement() != nullptr),
                   value, TouchPhase::ended);
    sliderReleaseValue = value;
    sliderFinished();
}

void MainViewController::sliderEndHandler()
{
    platform::debugLog(QStringLiteral("ended"));
    // After a release the end handler shows what the release stored; only
    // a cancelled touch leaves it to store, render and record the value.
    const std::optional<float> released = std::exchange(sliderReleaseValue, std::nullopt);
    const float value = released ? *released : sliderEventValue();
    updateSliderLabel(value);
    runSliderSteps(tool_slider::endSteps(viewState, released.has_value()), value, TouchPhase::ended);
    sliderFinished();
}

void MainViewController::sliderFinished()
{
    refreshUndoRedoIcons();
    QPointer<MainViewController> self(this);
    platform::Dispatch::mainAfter(1.0, [self] {
        if (self)
            self->hideSliderLabel();
    });
}

void MainViewController::runSliderSteps(const QList<tool_slider::Step>& steps, float value, TouchPhase phase)
{
    ElementView* selected = selectedElement();
    for (Step step : steps) {
        switch (step) {
        case Step::setElementValue:
            if (!selected)
                return;
            elementToolManager->ep = selected->ep;
            elementToolManager->setActiveToolValue(value, phase);
            break;
        case Step::setWaterValue: elementToolManager->setActiveToolValue(value, phase); break;
        case Step::setFilterValue: filterToolManager->setActiveToolValue(value); break;
        case Step::setLensBlur:
            if (const std::shared_ptr<OEImageProperties> ip = liveImageProperties())
                ip->blur = value;
            break;
        case Step::renderDraft: renderDraft(); break;
        case Step::renderImage: renderImage(); break;
        case Step::renderFinal: restoreImageView(); break;
        case Step::applyFilters:
            if (selected)
                selected->applyFilters();
            break;
        case Step::captureElementState:
            if (selected)
                selected->captureElementState(false);
            break;
        case Step::recordImageState: recordImageState(); break;
        }
    }
}

void MainViewController::updateSliderLabel(float value)
{
    if (sliderLabel)
        sliderLabel->setText(tool_slider::labelText(value, viewState, activeSliderRange()));
}

void MainViewController::hideSliderLabel()
{
    if (sliderLabel)
        sliderLabel->hide();
}
