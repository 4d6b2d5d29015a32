// What the editor's tool slider does with one event, as pure functions of the
// editor's state: the steps a tenth move, a release and the end handler run,
// in order; the point a range snaps to; the text of the value label. The
// editor (EditorToolSlider.cpp) carries the steps out on its own objects.
#pragma once

#include "catalogue/SliderValueRange.h"
#include "editor/MainViewState.h"
#include "editor/panels/FilterToolType.h"

#include <QList>
#include <QString>

#include <optional>

namespace tool_slider {

enum class Step {
    // The element tool manager takes the selected element's properties and
    // stores the value in the active tool's field.
    setElementValue,
    // The element tool manager stores the value (water tools: the base photo).
    setWaterValue,
    // The filter tool manager stores the value in the base photo.
    setFilterValue,
    // The base photo's `blur` becomes the value.
    setLensBlur,
    renderDraft,
    // The full render: the base photo, then the water pass.
    renderImage,
    // The base photo's final render alone.
    renderFinal,
    // The selected element renders itself again.
    applyFilters,
    // The selected element records its state as one element step.
    captureElementState,
    recordImageState,
};

// True in the states whose tools belong to the element tool manager (the
// selected element's tools and the water tools); the filter tool manager
// owns the tools of every other state.
bool elementToolsManage(MainViewState state);

// The value a slider of `range` rests on, when it snaps: 1 for `normalized2`,
// 0 for `normalized0`, none for every other range.
std::optional<float> neutralPoint(SliderValueRange range);

// The steps of every tenth move event while the finger is down.
QList<Step> moveSteps(MainViewState state, FilterToolType activeTool, bool elementSelected);
// The steps of the finger lifting.
QList<Step> releaseSteps(MainViewState state, FilterToolType activeTool, bool elementSelected);
// The steps of the end handler, which every release and cancel reaches.
// After a release whose own steps have already stored, rendered and
// recorded the value (`releaseApplied`), it adds nothing: one release
// records one step.
QList<Step> endSteps(MainViewState state, bool releaseApplied);

// The value label's text: percent for the unit ranges and in the mask
// state, percent around the neutral 1 for every other range.
QString labelText(float value, MainViewState state, SliderValueRange range);

} // namespace tool_slider
